/*
 * Creates payment obligations through a database function, for one enrolment or for all that lack
 * them in a school and year. The full run first reads the keys of such enrolments, then calls the
 * single-enrolment function for each, counting results and asking the progress callback whether to
 * go on.
 */
#include "payments/obligations.h"

#include "data/statements.h"

#include <QSqlQuery>

namespace lumbara {

int generateObligations(qint64 kodesekolah, qint64 kodethnpelajaran, qint64 kodeperiode,
                        const QSqlDatabase &db)
{
    return scalar(QStringLiteral("select func_buat_kewajiban(:sekolah, :thn, :periode)"),
                  {{QStringLiteral("sekolah"), kodesekolah},
                   {QStringLiteral("thn"), kodethnpelajaran},
                   {QStringLiteral("periode"), kodeperiode}},
                  db)
        .toInt();
}

QVector<qint64> enrolmentsWithoutObligations(qint64 kodesekolah, qint64 kodethnpelajaran,
                                             const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // The d.kode returned here is what generateObligations takes as kodeperiode. Key 0 is left
    // out.
    runStatement(
        query,
        QStringLiteral("select d.kode from qrdaftarsiswa d "
                       "where d.kodesekolah=:sekolah and d.kodethnpelajaran=:thn "
                       "and d.kode<>0 and not exists (select 1 from tspembayaranpersiswa t "
                       "where t.kodeperiode=d.kode and t.kodesekolah=:sekolah "
                       "and t.kodethnpelajaran=:thn) order by d.kode"),
        {{QStringLiteral("sekolah"), kodesekolah}, {QStringLiteral("thn"), kodethnpelajaran}});
    QVector<qint64> keys;
    while (query.next())
        keys << query.value(0).toLongLong();
    return keys;
}

GenerationRun generateAllObligations(qint64 kodesekolah, qint64 kodethnpelajaran,
                                     const GenerationProgress &progress, const QSqlDatabase &db)
{
    GenerationRun run;
    const QVector<qint64> keys = enrolmentsWithoutObligations(kodesekolah, kodethnpelajaran, db);
    run.enrolments = int(keys.size());
    for (qint64 key : keys) {
        if (progress && !progress(run.done, run.enrolments)) {
            run.cancelled = true;
            return run;
        }
        // One statement: the enrolment's rows commit, or none of them is written.
        const int rows = generateObligations(kodesekolah, kodethnpelajaran, key, db);
        // An enrolment filled elsewhere since the list was read answers -1 and counts as done
        // only. Answers of 12, 0 and -1 give done 3, students 1 and rows 12.
        if (rows > 0) {
            ++run.students;
            run.rows += rows;
        }
        ++run.done;
    }
    // The answer to this last call is ignored, as nothing is left to stop.
    if (progress)
        progress(run.done, run.enrolments);
    return run;
}

} // namespace lumbara
