/*
 * Reopens a given class list for one school. Both queries bind :sekolah; they differ only in
 * whether the kode 0 row is admitted, whatever its school, or excluded.
 */
#include "context/sharedlists.h"

#include "data/statements.h"

namespace lumbara {

void openSchoolClasses(Dataset &list, qint64 kodesekolah, ClassRows rows)
{
    openQuery(list,
              rows == ClassRows::WithNone
                  ? QStringLiteral("select * from qrkelas where kode=0 or kodesekolah=:sekolah "
                                   "order by kode")
                  : QStringLiteral("select * from qrkelas where kode<>0 and kodesekolah=:sekolah "
                                   "order by kode"),
              {{QStringLiteral("sekolah"), kodesekolah}});
}

} // namespace lumbara
