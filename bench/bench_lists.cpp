// The lists a clerk opens most, each as its window sends it against the best SQL written by
// hand for the same rows (over the base tables, with the indexes they have), read alternately
// in one loop so that a machine whose speed drifts hits both alike:
//   arrears_class  one class's monthly arrears over the whole year (qrtunggakanbulanan);
//   recap_class    one class's monthly recap (qrrekapbulanan);
//   bill_student   what one student still owes per type and month (qrsisapembayaranbulanan);
//   picker         the student picker's list of the school's year (qrdaftarsiswa);
//   student_list   "Daftar Siswa" of the school's year (qrdaftarsiswalengkap).
// For each: rows, wall time of both, their ratio, and the server's share (wall less this
// process's CPU time spent on the statement). The database is LUMBARA_BENCH_DB (default
// lumbara_scale), the school and year LUMBARA_BENCH_SCHOOL and LUMBARA_BENCH_YEAR (3 and 3 by
// default; the school's first class group and that class's first enrolment). Run the payments
// in first (bench_cashbook).
//   bench_lists                 Google Benchmark, one benchmark per list
//   bench_lists --once[=N]      N alternating rounds (default 5), one line per list with the
//                               medians: what bench/versus --lists reads
//   bench_lists --vs=DB [--rounds=N]
//                               the window's statements here and on DB alternately in one
//                               loop (N rounds, default 9), each on the clerk's own login
#include "benchdb.h"
#include "data/statements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace {

using namespace lumbara;

// Times pairs of SQL statements that should return the same rows, one through a database view and
// one over the base tables. prepare() looks up the codes to filter on and fills g_lists; after
// that round() runs both statements of an entry through run() and compares their row counts. Both
// ways of reporting, BM_List under Google Benchmark and once() with its medians, draw their
// timings from round(). The database must be open before prepare(), and g_lists must be full
// before anything reads it or keeps pointers into it.
struct Statement
{
    QString sql;
    // Bound by position, so the order and number must match the question marks in sql; a value
    // used twice in the statement stands here twice.
    QVariantList values;
};

// Filled by brace initialisation in prepare(), so the order of the fields matters: swapping view
// and bare would still compile and turn the ratio upside down.
struct List
{
    const char *name;
    Statement view;
    Statement bare;
};

struct Timing
{
    qint64 rows = 0;
    double wallMs = 0;
    double serverMs = 0;
};

// Counts user and system time of all threads of this process. The database server runs as another
// process, so its work is not in it. For example 2 s and 500,000,000 ns give 2500 ms.
double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the statement and reads every value of every row, as a list window does (on db, by
// default the benchmark's connection).
Timing run(const Statement &s, const QSqlDatabase &db = QSqlDatabase::database())
{
    QElapsedTimer wall;
    const double cpu0 = processCpuMs();
    wall.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(s.sql);
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    const int n = q.record().count();
    Timing t;
    QVariant value;
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            value = q.value(i);
        ++t.rows;
    }
    t.wallMs = double(wall.nsecsElapsed()) / 1e6;
    t.serverMs = std::max(0.0, t.wallMs - (processCpuMs() - cpu0));
    return t;
}

// The class label as qrkelas forms it.
const char *const kLabel = "concat_ws(' ', nullif(c.kelas, '-'), nullif(j.jurusan, '-'), "
                           "nullif(r.ruang, '-'))";
// Supplies the aliases c, j and r that kLabel uses, and itself needs an enrolment under the alias
// e. The first join drops an enrolment without a class group, while the left joins keep a group
// that lacks one of the three parts. The space at the end matters, since the next join is appended
// directly.
const char *const kClassJoins = "join tskelas k on k.kode = e.kodeskelas "
                                "left join tmkelas c on c.kode = k.kodekelas "
                                "left join tmjurusan j on j.kode = k.kodejurusan "
                                "left join tmruang r on r.kode = k.koderuang ";

// BM_List receives pointers to these elements, so nothing may be added after the benchmarks are
// registered: a reallocation would leave the pointers dangling.
std::vector<List> g_lists;

void prepare()
{
    const qint64 school = lumbara::bench::benchSchool();
    const qint64 year = lumbara::bench::benchYear();
    // min() over no rows yields null, which toLongLong() turns into 0; the check below relies on
    // that for all three codes.
    const qint64 type = scalar(QStringLiteral("select min(kode) from tmjenispembayaran where "
                                              "kodesekolah=:s and isbulanan and not isdapur"),
                               {{QStringLiteral("s"), school}})
                            .toLongLong();
    const qint64 group = scalar(QStringLiteral("select min(kode) from tskelas where kodesekolah=:s "
                                               "and kode<>0"),
                                {{QStringLiteral("s"), school}})
                             .toLongLong();
    // The windows' statements filter a class by this text, the hand-written ones by its code. The
    // two agree on the rows only while no other class of the same school and year bears the same
    // label.
    const QString label = scalar(QStringLiteral("select skelas from qrkelas where kode=:k"),
                                 {{QStringLiteral("k"), group}})
                              .toString();
    const qint64 student = scalar(QStringLiteral("select min(kode) from tperiode where "
                                                 "kodesekolah=:s and kodethnpelajaran=:y and "
                                                 "kodeskelas=:k"),
                                  {{QStringLiteral("s"), school},
                                   {QStringLiteral("y"), year},
                                   {QStringLiteral("k"), group}})
                               .toLongLong();
    if (type == 0 || group == 0 || student == 0)
        throw std::runtime_error("the benchmark database has no such school, class or student");
    const QString classJoins = QLatin1String(kClassJoins);
    const QString labelSql = QLatin1String(kLabel);

    // Bills and payments are summed per enrolment and month in separate steps before they are
    // joined; joined line by line, two bills and three payments would give six rows and inflate
    // both sums. The left join keeps months without a payment: 150000 owed and 100000 paid leaves
    // 50000, and a month paid in full drops out. For an inactive student with kodebulanmutasi 5,
    // months 1 to 5 stay and later ones go.
    g_lists.push_back(
        {"arrears_class",
         {QStringLiteral("select * from qrtunggakanbulanan where kodethnpelajaran=? and skelas=? "
                         "and kodesekolah=? and kodejenispembayaran=? and tunggakan>0 and "
                         "kodebulan>=? and kodebulan<=? order by noinduk, kodeperiode, kodebulan"),
          {year, label, school, type, 1, 12}},
         {QStringLiteral(
              "with e as materialized (select p.kode, p.kodesiswa, p.kodeskelas, p.isaktif, "
              "p.kodebulanmutasi from tperiode p where p.kodesekolah=? and "
              "p.kodethnpelajaran=? and p.kodeskelas=? and p.kode<>0 and not p.isalumni), "
              "o as (select t.kodeperiode, t.kodebulan, sum(t.total) as owed from e join "
              "tspembayaranpersiswa t on t.kodeperiode=e.kode where t.kodejenispembayaran=? "
              "and t.kodebulan between ? and ? group by 1, 2), "
              "x as (select m.kodeperiode, d.kodebulan, sum(d.total) as paid from e join "
              "tmtransaksi m on m.kodeperiode=e.kode join tdtransaksi d on "
              "d.kodemtransaksi=m.kode where d.kodejenispembayaran=? and d.ispembayaran "
              "group by 1, 2) "
              "select e.kode, o.kodebulan, s.noinduk, s.nama, %1 as skelas, o.owed, "
              "o.owed - coalesce(x.paid, 0) as tunggakan, b.bulan, coalesce(x.paid, 0) "
              "from e join o on o.kodeperiode=e.kode left join x on x.kodeperiode=o.kodeperiode "
              "and x.kodebulan=o.kodebulan join tsiswa s on s.kode=e.kodesiswa %2"
              "join tmbulan b on b.kode=o.kodebulan "
              "where (e.isaktif or e.kodebulanmutasi=0 or o.kodebulan<=e.kodebulanmutasi) "
              "and o.owed - coalesce(x.paid, 0) > 0 order by s.noinduk, e.kode, o.kodebulan")
              .arg(labelSql, classJoins),
          {school, year, group, type, 1, 12, type}}});

    // Gives one row per payment line, not per month, so a month paid in three parts shows the same
    // billed sum three times. The kitchen comes from the line when its kodedapur is not 0,
    // otherwise from the enrolment.
    g_lists.push_back(
        {"recap_class",
         {QStringLiteral("select * from qrrekapbulanan where kodethnpelajaran=? and "
                         "kodesekolah=? and kodejenispembayaran=? and skelas=? order by noinduk, "
                         "kodeperiode, kodebulan, tgl, kodedtransaksi"),
          {year, school, type, label}},
         {QStringLiteral(
              "select e.kode, d.kodebulan, s.noinduk, s.nama, %1 as skelas, b.bulan, "
              "d.kodejenispembayaran, coalesce((select sum(t.total) from tspembayaranpersiswa t "
              "where t.kodeperiode=e.kode and t.kodejenispembayaran=d.kodejenispembayaran and "
              "t.kodebulan=d.kodebulan), 0), m.tgl, d.total, dk.dapur, d.kode "
              "from tperiode e join tsiswa s on s.kode=e.kodesiswa %2"
              "join tmtransaksi m on m.kodeperiode=e.kode "
              "join tdtransaksi d on d.kodemtransaksi=m.kode "
              "join tmbulan b on b.kode=d.kodebulan "
              "join tmdapur dk on dk.kode = case when d.kodedapur<>0 then d.kodedapur else "
              "e.kodedapur end "
              "where e.kodesekolah=? and e.kodethnpelajaran=? and e.kodeskelas=? and e.kode<>0 "
              "and not e.isalumni and d.kodejenispembayaran=? and d.ispembayaran and "
              "d.kodebulan<>0 order by s.noinduk, e.kode, d.kodebulan, m.tgl, d.kode")
              .arg(labelSql, classJoins),
          {school, year, group, type}}});

    // Again each side is grouped before the join. Nothing filters on the remainder, so a bill paid
    // in full stays in the list with 0, and a payment without a matching bill does not appear.
    g_lists.push_back(
        {"bill_student",
         {QStringLiteral("select * from qrsisapembayaranbulanan where kodeperiode=? "
                         "order by kodejenispembayaran, kodebulan"),
          {student}},
         {QStringLiteral(
              "select o.kodejenispembayaran, o.kodebulan, o.tagihan - coalesce(b.bayar, 0), "
              "o.tagihan, coalesce(b.bayar, 0) from (select t.kodejenispembayaran, t.kodebulan, "
              "sum(t.total) as tagihan from tspembayaranpersiswa t join tmjenispembayaran j on "
              "j.kode=t.kodejenispembayaran where t.kodeperiode=? and (j.isbulanan or "
              "j.isangsuran) group by 1, 2) o left join (select d.kodejenispembayaran, "
              "d.kodebulan, sum(d.total) as bayar from tmtransaksi m join tdtransaksi d on "
              "d.kodemtransaksi=m.kode where m.kodeperiode=? group by 1, 2) b on "
              "b.kodejenispembayaran=o.kodejenispembayaran and b.kodebulan=o.kodebulan "
              "order by 1, 2"),
          {student, student}}});

    // A template for the two lists below: %1 is the label, %2 the class joins, %3 further columns
    // and %4 further joins. As %3 and %4 follow the preceding word directly, their text must begin
    // with a comma and a space respectively.
    const QString pickerBare = QStringLiteral(
        "select e.kode, e.kodethnpelajaran, e.kodesekolah, e.kodesiswa, e.kodeskelas, s.barcode, "
        "s.noinduk, s.nisn, s.nama, k.kodekelas, k.kodejurusan, k.kodeguru, %1 as skelas, "
        "sk.sekolah, e.isaktif, e.ispilih, e.ispost, e.kodedapur%3 "
        "from tperiode e join tsiswa s on s.kode=e.kodesiswa %2"
        "join tmsekolah sk on sk.kode=e.kodesekolah%4 "
        "where e.kode<>0 and e.kodesekolah=? and e.kodethnpelajaran=? and not e.isalumni");
    g_lists.push_back(
        {"picker",
         {QStringLiteral("select * from qrdaftarsiswa where kode<>0 and "
                         "kodesekolah=? and kodethnpelajaran=?"),
          {school, year}},
         {pickerBare.arg(labelSql, classJoins, QString(), QString()), {school, year}}});
    // The added tables are left joined, so a student without a status, room or kitchen keeps his
    // row. In the last column a null month makes the inner concatenation null and coalesce
    // replaces it with nothing: month '-' gives 'Mutasi', month 'Mei' gives 'Mutasi Mei'.
    g_lists.push_back(
        {"student_list",
         {QStringLiteral("select * from qrdaftarsiswalengkap where kode<>0 and kodesekolah=? "
                         "and kodethnpelajaran=?"),
          {school, year}},
         {pickerBare.arg(
              labelSql, classJoins,
              QStringLiteral(
                  ", s.alamat, s.wali, s.nohpwali, s.kodestatus, s.kodekamar, st.status, "
                  "km.kamar, dp.dapur, s.tmp_lahir, s.tgl_lahir, s.notelp, s.asal, "
                  "s.konsulat, s.ketmutasi, case when not e.isaktif then 'Mutasi' || "
                  "coalesce(' ' || nullif(b.bulan, '-'), '') else st.status end"),
              QStringLiteral(" left join tmstatus st on st.kode=s.kodestatus left join tmkamar km "
                             "on km.kode=s.kodekamar left join tmdapur dp on dp.kode=e.kodedapur "
                             "left join tmbulan b on b.kode=e.kodebulanmutasi")),
          {school, year}}});
}

// One round: the hand-written statement, then the window's; the rows must agree.
std::pair<Timing, Timing> round(const List &list)
{
    const Timing bare = run(list.bare);
    const Timing view = run(list.view);
    // Only the number of rows is compared, not their contents. A difference means the two timings
    // measure different work, so the run stops.
    if (bare.rows != view.rows)
        throw std::runtime_error(std::string(list.name)
                                 + ": the view and the hand-written "
                                   "statement disagree on the rows");
    // The pair holds the view first, the reverse of the order in which they ran; callers unpack it
    // as view, then bare.
    return {view, bare};
}

void BM_List(benchmark::State &state, const List *list)
{
    Timing view, bare;
    try {
        for (auto _ : state) {
            const auto [v, b] = round(*list);
            // Assigned rather than added up, unlike the times, because it is the size of one
            // result.
            view.rows = v.rows;
            view.wallMs += v.wallMs;
            view.serverMs += v.serverMs;
            bare.wallMs += b.wallMs;
            bare.serverMs += b.serverMs;
        }
    } catch (const std::exception &e) {
        // The error is reported to the library instead of escaping through it, and returning here
        // keeps counters from being computed out of a partial run.
        state.SkipWithError(e.what());
        return;
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(view.rows);
    state.counters["view_ms"] = view.wallMs / n;
    state.counters["bare_ms"] = bare.wallMs / n;
    state.counters["view_server_ms"] = view.serverMs / n;
    state.counters["bare_server_ms"] = bare.serverMs / n;
    // A ratio of the summed times, so long rounds weigh more than in an average of ratios. 60 ms
    // against 40 ms gives 1.5: the view takes half as long again.
    state.counters["ratio"] = view.wallMs / bare.wallMs;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. 3, 9, 5
// gives 5; 3, 9, 5, 7 gives 6, the mean of the middle two.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of N alternating rounds per list, after one round that warms the caches.
int once(int rounds)
{
    for (const List &list : g_lists) {
        round(list);
        std::vector<double> view, bare, viewServer, bareServer;
        qint64 rows = 0;
        for (int i = 0; i < rounds; ++i) {
            const auto [v, b] = round(list);
            rows = v.rows;
            view.push_back(v.wallMs);
            bare.push_back(b.wallMs);
            viewServer.push_back(v.serverMs);
            bareServer.push_back(b.serverMs);
        }
        // Each median is taken on its own, so the figures on one line may stem from different
        // rounds. The line is read by another program, so its keys and layout are part of an
        // interface.
        std::printf("list %s rows %lld view_ms %.2f bare_ms %.2f view_server_ms %.2f "
                    "bare_server_ms %.2f\n",
                    list.name, static_cast<long long>(rows), median(view), median(bare),
                    median(viewServer), median(bareServer));
    }
    return 0;
}

// The window's statement of each list on this database and on another (a copy at another
// schema version, say), alternately in one loop, each on the clerk's own login there: the
// same statement, prepared and planned per execution on both, the rows must agree. Prints the
// medians of N rounds and their ratio (this database over the other).
int versus(const QString &other, int rounds)
{
    const QString admin = QStringLiteral("vs_admin");
    if (!lumbara::bench::openBenchConnection(qEnvironmentVariable("PGUSER"),
                                             qEnvironmentVariable("PGPASSWORD"), admin, other))
        return 1;
    const QStringList person
        = lumbara::bench::benchPerson(QStringLiteral("bench_tu"), QSqlDatabase::database(admin));
    QSqlDatabase::database(admin).close();
    QSqlDatabase::removeDatabase(admin);
    if (!lumbara::bench::openBenchConnection(person.value(0), person.value(1), QStringLiteral("vs"),
                                             other))
        return 1;
    const QSqlDatabase here = QSqlDatabase::database();
    const QSqlDatabase there = QSqlDatabase::database(QStringLiteral("vs"));
    for (const List &list : g_lists) {
        run(list.view, here);
        run(list.view, there);
        std::vector<double> mine, theirs;
        qint64 rows = 0;
        for (int i = 0; i < rounds; ++i) {
            const Timing a = i % 2 ? run(list.view, there) : run(list.view, here);
            const Timing b = i % 2 ? run(list.view, here) : run(list.view, there);
            const Timing &h = i % 2 ? b : a;
            const Timing &t = i % 2 ? a : b;
            if (h.rows != t.rows)
                throw std::runtime_error(std::string(list.name)
                                         + ": the two databases disagree on the rows");
            rows = h.rows;
            mine.push_back(h.wallMs);
            theirs.push_back(t.wallMs);
        }
        std::printf("versus %s rows %lld this_ms %.2f other_ms %.2f ratio %.3f\n", list.name,
                    static_cast<long long>(rows), median(mine), median(theirs),
                    median(mine) / median(theirs));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    try {
        prepare();
        // The lists as a clerk of the school reads them, on his own login (row security and
        // all); --admin reads them on the administrator's.
        bool asAdmin = false;
        for (int i = 1; i < argc; ++i)
            asAdmin = asAdmin || std::strcmp(argv[i], "--admin") == 0;
        if (!asAdmin
            && !lumbara::bench::openBenchDatabaseAs(lumbara::bench::benchPerson("bench_tu")))
            return 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "--vs=", 5) == 0) {
                int rounds = 9;
                for (int j = 1; j < argc; ++j)
                    if (std::strncmp(argv[j], "--rounds=", 9) == 0)
                        rounds = std::max(1, std::atoi(argv[j] + 9));
                return versus(QString::fromLocal8Bit(argv[i] + 5), rounds);
            }
            if (std::strncmp(argv[i], "--once", 6) == 0)
                return once(argv[i][6] == '=' ? std::max(1, std::atoi(argv[i] + 7)) : 5);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_lists: %s\n", e.what());
        return 1;
    }
    for (const List &list : g_lists)
        benchmark::RegisterBenchmark(list.name, BM_List, &list)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
