// Generating obligations on the scale database. A class group of its own in school 3, year 3
// carries three monthly and five other settings (41 rows per student); its enrolments have no
// obligations. One student's generation through the database function is set against the bare
// insert of the same 41 rows in one statement, each in a transaction rolled back afterwards;
// the whole-school run over 5,000 such enrolments against the bare inserts, student by student.
#include "benchdb.h"
#include "data/statements.h"
#include "payments/obligations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace lumbara;

// School and year of the scale data; another database names its own.
const qint64 kSchool = lumbara::bench::benchSchool();
// Set by a function call before main() runs, so neither school nor year can depend on the command
// line or on the open database.
const qint64 kYear = lumbara::bench::benchYear();
// Counts only when prepare() makes the data. Once the class group exists, a changed number has no
// effect on its enrolments.
constexpr int kStudents = 5000;
// prepare() looks the group up by this name alone, so the name decides whether the data is made or
// reused.
const QString kClassName = QStringLiteral("BENCH-KEWAJIBAN");

// Key of the class group in tskelas, 0 until prepare() has run. clearObligations() and
// rowsOfGroup() select by it.
qint64 g_group = 0;
// Keys of the group's enrolments in tperiode, ascending. The one-student benchmarks index it
// modulo its size, so it must not be empty when they run.
QVector<qint64> g_enrolments;

void sql(const QString &text, const Params &params = {})
{
    execSql(text, params);
}

// The class group, its settings and its enrolments, made once and kept in the database.
void prepare()
{
    QVariant group = scalar(QStringLiteral("select s.kode from tskelas s join tmkelas k on "
                                           "k.kode=s.kodekelas where k.kelas=:n"),
                            {{QStringLiteral("n"), kClassName}});
    // No valid value means the group is not there yet. Everything is then made in one transaction,
    // so a failure halfway leaves no group behind that a later run would take for complete.
    if (!group.isValid()) {
        Transaction t;
        const qint64 kelas
            = scalar(QStringLiteral("insert into tmkelas (kodesekolah, kelas) "
                                    "values (:s, :n) returning kode"),
                     {{QStringLiteral("s"), kSchool}, {QStringLiteral("n"), kClassName}})
                  .toLongLong();
        group = scalar(QStringLiteral("insert into tskelas (kode, kodesekolah, kodekelas) values "
                                      "((select max(kode)+1 from tskelas), :s, :k) returning kode"),
                       {{QStringLiteral("s"), kSchool}, {QStringLiteral("k"), kelas}});
        // Three monthly and five other types of the school, any items.
        sql(QStringLiteral(
                "insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, "
                "kodejenispembayaran, kodeuraianpembayaran, besar) "
                "(select :s::bigint, :y::bigint, :k::bigint, 0, kode, 0, 100000 + kode from "
                "tmjenispembayaran "
                " where kodesekolah=:s and isbulanan order by kode limit 3) union all "
                "(select :s::bigint, :y::bigint, :k::bigint, 0, kode, 0, 500000 + kode from "
                "tmjenispembayaran "
                " where kodesekolah=:s and not isbulanan and kode<>0 order by kode limit 5)"),
            {{QStringLiteral("s"), kSchool},
             {QStringLiteral("y"), kYear},
             {QStringLiteral("k"), kelas}});
        // Gives the barcodes BK1 to BK5000. The next statement finds the new students by that
        // prefix, as their generated keys are not returned here.
        sql(QStringLiteral("insert into tsiswa (kodesekolah, barcode, noinduk, nama) "
                           "select :s::bigint, 'BK' || g, 'BK' || g, 'Bench ' || g "
                           "from generate_series(1, :n::int) g"),
            {{QStringLiteral("s"), kSchool}, {QStringLiteral("n"), kStudents}});
        sql(QStringLiteral(
                "insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, "
                "kodeskelas) select :y::bigint, :s::bigint, kode, :g::bigint from tsiswa "
                "where kodesekolah=:s and barcode like 'BK%' order by kode"),
            {{QStringLiteral("s"), kSchool},
             {QStringLiteral("y"), kYear},
             {QStringLiteral("g"), group}});
        t.commit();
    }
    // Holds the tskelas key on both paths: the one found above, or the one the insert returned.
    g_group = group.toLongLong();
    QSqlQuery q;
    runStatement(q, QStringLiteral("select kode from tperiode where kodeskelas=:g order by kode"),
                 {{QStringLiteral("g"), g_group}});
    while (q.next())
        g_enrolments << q.value(0).toLongLong();
    // Printed as a check only. The limits of 3 and 5 above are upper bounds, so a school with
    // fewer types gets fewer than 8 settings and its students fewer than 41 rows.
    const qint64 rows = scalar(QStringLiteral("select count(*) from tspembayaran s join "
                                              "tmjenispembayaran j on j.kode=s.kodejenispembayaran "
                                              "where s.kodekelas=(select kodekelas from tskelas "
                                              "where kode=:g) and s.kodesekolah=:s"),
                               {{QStringLiteral("g"), g_group}, {QStringLiteral("s"), kSchool}})
                            .toLongLong();
    std::printf("class group %lld: %lld settings, %lld enrolments\n", g_group, rows,
                qint64(g_enrolments.size()));
}

// Removes what a run wrote, without its audit records (the rows never existed for anyone).
void clearObligations()
{
    Transaction t;
    // With this role PostgreSQL fires no ordinary triggers, which includes its foreign key checks.
    // "local" ends it with the transaction, so the delete must stay in the same one, and the timed
    // inserts that follow on the connection run with their triggers on.
    sql(QStringLiteral("set local session_replication_role = replica"));
    sql(QStringLiteral("delete from tspembayaranpersiswa where kodeperiode in "
                       "(select kode from tperiode where kodeskelas=:g)"),
        {{QStringLiteral("g"), g_group}});
    t.commit();
}

// The same rows as the generator writes, as one bare multi-row insert.
QString bareInsert()
{
    // The lists arrive as array literals in text form and are cast here. unnest walks the four
    // arrays in parallel: {1,2}, {7,7}, {0,0} and {100007,100007} become the rows (1,7,0,100007)
    // and (2,7,0,100007). A shorter array would be padded with nulls, so all four need the same
    // length and order. The discount is 0, hence total equals besar.
    return QStringLiteral(
        "insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, "
        "kodejenispembayaran, kodeuraianpembayaran, besar, potongan, total) "
        "select :s::bigint, :y::bigint, :p::bigint, r.kodebulan, r.kodejenispembayaran, "
        "r.kodeuraianpembayaran, r.besar, "
        "0, r.besar from unnest(:bulan::bigint[], :jenis::bigint[], :uraian::bigint[], "
        ":besar::float8[]) as r(kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar)");
}

// Four PostgreSQL array literals, one per column. Element n of each belongs to the same
// obligation.
struct Rows
{
    QString bulan, jenis, uraian, besar;
};

// Monthly settings are crossed with every month except code 0, the others come once with month 0:
// 3 x 12 + 5 = 41 rows. All four aggregates share one sort order (u, k, b), which keeps their
// elements aligned for bareInsert().
Rows rowsOfGroup()
{
    QSqlQuery q;
    runStatement(
        q,
        QStringLiteral(
            "select '{' || string_agg(b::text, ',' order by u, k, b) || '}', "
            "'{' || string_agg(j::text, ',' order by u, k, b) || '}', "
            "'{' || string_agg(i::text, ',' order by u, k, b) || '}', "
            "'{' || string_agg(v::text, ',' order by u, k, b) || '}' from ("
            "select 0 u, s.kode k, m.kode b, s.kodejenispembayaran j, "
            "s.kodeuraianpembayaran i, s.besar v from tspembayaran s join tmjenispembayaran "
            "t on t.kode=s.kodejenispembayaran cross join tmbulan m where t.isbulanan and "
            "m.kode<>0 and s.kodekelas=(select kodekelas from tskelas where kode=:g) and "
            "s.kodesekolah=:s and s.kodethnpelajaran=:y union all "
            "select 1, s.kode, 0, s.kodejenispembayaran, s.kodeuraianpembayaran, s.besar "
            "from tspembayaran s join tmjenispembayaran t on t.kode=s.kodejenispembayaran "
            "where not t.isbulanan and s.kodekelas=(select kodekelas from tskelas where "
            "kode=:g) and s.kodesekolah=:s and s.kodethnpelajaran=:y) x"),
        {{QStringLiteral("g"), g_group},
         {QStringLiteral("s"), kSchool},
         {QStringLiteral("y"), kYear}});
    // An aggregate without GROUP BY returns exactly one row, so the result is not tested. Without
    // settings its columns are null and the strings come out empty.
    q.next();
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString()};
}

void BM_GenerateOneStudent(benchmark::State &state)
{
    // Moves to the next enrolment with each iteration and wraps round: with 5,000 enrolments,
    // iteration 5,000 takes index 0 again.
    int i = 0;
    for (auto _ : state) {
        Transaction t; // rolled back: every iteration meets an enrolment without rows
        benchmark::DoNotOptimize(
            generateObligations(kSchool, kYear, g_enrolments[i++ % g_enrolments.size()]));
    }
}

void BM_BareInsertOneStudent(benchmark::State &state)
{
    // Read before the loop, so looking up the settings is not part of the bare time.
    const Rows r = rowsOfGroup();
    int i = 0;
    for (auto _ : state) {
        // Ends without a commit as in BM_GenerateOneStudent, so both times include the same begin
        // and rollback.
        Transaction t;
        execSql(bareInsert(),
                {{QStringLiteral("s"), kSchool},
                 {QStringLiteral("y"), kYear},
                 {QStringLiteral("p"), g_enrolments[i++ % g_enrolments.size()]},
                 {QStringLiteral("bulan"), r.bulan},
                 {QStringLiteral("jenis"), r.jenis},
                 {QStringLiteral("uraian"), r.uraian},
                 {QStringLiteral("besar"), r.besar}});
    }
}

// The whole class group (5,000 enrolments), one transaction per student, against the bare
// inserts of the same rows, one autocommitted statement per student; run alternately.
void BM_WholeSchoolRatio(benchmark::State &state)
{
    const Rows r = rowsOfGroup();
    double run = 0, bare = 0;
    for (auto _ : state) {
        // Both halves commit their rows, so each needs the enrolments emptied first. The clearing
        // stays outside the timed stretches.
        clearObligations();
        QElapsedTimer timer;
        timer.start();
        for (qint64 p : g_enrolments)
            generateObligations(kSchool, kYear, p);
        run += timer.nsecsElapsed() / 1e9;
        clearObligations();
        // Starts again from zero, leaving out the clearing just done.
        timer.restart();
        for (qint64 p : g_enrolments)
            execSql(bareInsert(),
                    {{QStringLiteral("s"), kSchool},
                     {QStringLiteral("y"), kYear},
                     {QStringLiteral("p"), p},
                     {QStringLiteral("bulan"), r.bulan},
                     {QStringLiteral("jenis"), r.jenis},
                     {QStringLiteral("uraian"), r.uraian},
                     {QStringLiteral("besar"), r.besar}});
        bare += timer.nsecsElapsed() / 1e9;
    }
    // Takes out the last bare rows, so that the one-student benchmarks of a later run meet empty
    // enrolments again.
    clearObligations();
    // Seconds per pass. The library's own time for this benchmark covers both halves and the
    // clearing, so the counters are the figures to read.
    state.counters["run_s"] = run / state.iterations();
    state.counters["bare_s"] = bare / state.iterations();
    // A ratio of the sums, in which the iteration count cancels out: 12 s against 8 s gives 1.5.
    state.counters["ratio"] = run / bare;
}

BENCHMARK(BM_GenerateOneStudent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareInsertOneStudent)->Unit(benchmark::kMicrosecond);
// Fixed at two passes, since each one writes the whole group twice; the library would otherwise
// choose the count itself.
BENCHMARK(BM_WholeSchoolRatio)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before it loads a database driver.
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    // Needs the open connection, and must come before the benchmarks, which read g_group and
    // g_enrolments.
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
