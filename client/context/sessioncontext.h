#pragma once

#include <QtGlobal>

namespace lumbara {

// The school, academic year and user a login binds the workstation to. All 0 before the
// first login; kept after a logout until the next login. kodeuser is 0 after a super-user
// login. Codes are the low 32 bits of the keys.
struct SessionContext
{
    qint32 kodesekolah = 0;
    qint32 kodethnpelajaran = 0;
    qint32 kodeuser = 0;
};

} // namespace lumbara
