#include "data/allocatorsetting.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumbara {

void setUpAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, kAllocatorTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kAllocatorMmapThreshold);
#endif
}

} // namespace lumbara
