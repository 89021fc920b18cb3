// The desk on a database with many payment lines: a barcode scan (the student, the line list,
// the next Ke and the receipt number, read through the data layer as the desk reads them) and
// one monthly posting (ensurePaymentHeader and the posting function in one transaction),
// each against the bare statements it needs. The lines are made once, up to
// LUMBARA_BENCH_LINES (default 50,000), as a year of payments of the school's students; run it
// again with 5,000,000 to see that neither grows with the number of lines.
// Database, school and year as for bench_desks.
#include "benchdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "payments/paymentdesk.h"
#include "people/studentsearch.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace lumbara;

// School and year are set during static initialisation, before main() creates the
// QCoreApplication, and stay fixed for the whole run.
const qint64 kSchool = lumbara::bench::benchSchool();
const qint64 kYear = lumbara::bench::benchYear();
// The target counts every row of tdtransaksi, not only this school's. A value that does not parse
// as a number becomes 0, and prepare() then adds nothing.
const qint64 kLines = qEnvironmentVariableIsSet("LUMBARA_BENCH_LINES")
    ? qEnvironmentVariable("LUMBARA_BENCH_LINES").toLongLong()
    : 50000;

// One enrolment: periode is the key of tperiode, not of tsiswa, while the barcode comes from
// tsiswa. The desk scans by barcode and the bare statements filter by periode, so both must come
// from the same row.
struct Student
{
    qint64 periode;
    QString barcode;
};
QVector<Student> g_students;
// The months still owed (enough for many payments of 1,000) that the postings pay against: a
// posting against a month paid in full is refused, as at the desk.
struct OpenMonth
{
    // Key of tperiode, as in Student.
    qint64 periode;
    QString barcode;
    // The month's key (kodebulan), which the posting stores in its line.
    qint64 month;
};
QVector<OpenMonth> g_open;
// The monthly payment type and its root, shared by the generated lines and the postings. A g_type
// of 0 means that none was found, and main() then stops.
qint64 g_type = 0, g_root = 0;
// Later than any generated day: those run from 2026-07-01 to 359 days after it, 2027-06-25. The
// next Ke on this day therefore depends on real postings alone, never on the generated headers.
const QDate kToday(2027, 6, 30);

// A year of payments: headers of three monthly lines each, spread over the students and days.
void prepare()
{
    const qint64 have = scalar(QStringLiteral("select count(*) from tdtransaksi")).toLongLong();
    QSqlQuery q;
    // Enrolments without a barcode are left out because the desk finds its student by barcode. The
    // order by key makes successive runs visit the students in the same order.
    runStatement(q,
                 QStringLiteral("select p.kode, s.barcode from tperiode p join tsiswa s on "
                                "s.kode=p.kodesiswa where p.kodesekolah=:s and "
                                "p.kodethnpelajaran=:y and s.barcode<>'' order by p.kode"),
                 {{QStringLiteral("s"), kSchool}, {QStringLiteral("y"), kYear}});
    while (q.next())
        g_students.append({q.value(0).toLongLong(), q.value(1).toString()});
    // Kitchen types are excluded because the desk posting below passes false for that flag. Taking
    // the lowest key gives the same type on each run over the same data.
    runStatement(q,
                 QStringLiteral("select kode, koderoot from tmjenispembayaran where "
                                "kodesekolah=:s and isbulanan and not isdapur order by kode "
                                "limit 1"),
                 {{QStringLiteral("s"), kSchool}});
    if (q.next()) {
        g_type = q.value(0).toLongLong();
        g_root = q.value(1).toLongLong();
    }
    // Needs g_type to be set already. The floor of 20,000 leaves room for twenty payments of 1,000
    // on one month. With 100 or more open months, the three posting benchmarks of 100 iterations
    // each put at most 3,000 on any one of them.
    const auto findOpenMonths = [&] {
        // Called a second time after the lines are generated, so the earlier list has to go first.
        g_open.clear();
        runStatement(q,
                     QStringLiteral("select v.kodeperiode, s.barcode, v.kodebulan from "
                                    "qrsisapembayaranbulanan v join tperiode p on "
                                    "p.kode=v.kodeperiode join tsiswa s on s.kode=p.kodesiswa "
                                    "where v.kodesekolah=:s and v.kodethnpelajaran=:y and "
                                    "v.kodejenispembayaran=:t and v.sisa>=20000 and "
                                    "s.barcode<>'' order by v.kodeperiode, v.kodebulan limit 2000"),
                     {{QStringLiteral("s"), kSchool},
                      {QStringLiteral("y"), kYear},
                      {QStringLiteral("t"), g_type}});
        while (q.next())
            g_open.append(
                {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    };
    findOpenMonths();
    // Leaving on an empty student list also protects the generator, which takes a modulo by the
    // number of enrolments and would divide by zero.
    if (have >= kLines || g_students.isEmpty())
        return;
    std::fprintf(stderr, "bench_desk_scale: adding %lld lines\n", kLines - have);
    // One transaction holds the whole generation, since both the replica role and the temporary
    // table last only until its end. With 1,000 enrolments, g = 2,500 gives the 501st student, the
    // day 2026-07-03 and Ke 100; only at g = 360,000, when each student has used all 360 days,
    // does Ke become 101. A student thus never gets the same day and Ke twice from one series.
    Transaction t;
    lumbara::bench::guardOff();
    // Generated rows are no cashier's work: the audit triggers are left out for them.
    execSql(QStringLiteral("set local session_replication_role = replica"));
    // A prepared statement cannot create a table: made empty first, then filled.
    execSql(QStringLiteral("create temporary table gen (kode bigint, periode bigint, tgl date, "
                           "ke bigint) on commit drop"));
    // The students' keys in one array, so each generated header picks its student by index.
    execSql(QStringLiteral(
                "insert into gen select nextval('tmtransaksi_kode_seq') as kode, "
                "n.a[1 + g % n.c] as periode, "
                "date '2026-07-01' + (g / n.c)::int % 360 as tgl, 100 + (g / n.c / 360) as ke "
                "from generate_series((:have / 3)::bigint, (:lines / 3)::bigint) g "
                "cross join (select array_agg(kode order by kode) as a, count(*) as c "
                "from tperiode where kodesekolah=:s and kodethnpelajaran=:y) n"),
            {{QStringLiteral("have"), have},
             {QStringLiteral("lines"), kLines},
             {QStringLiteral("s"), kSchool},
             {QStringLiteral("y"), kYear}});
    // The key was drawn from the sequence when gen was filled, so 'G' plus that key gives each
    // generated header a receipt number of its own.
    execSql(QStringLiteral("insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, "
                           "kodeperiode, kodeuser, ke, tgl, nokwitansi) select kode, :s, :y, "
                           "periode, 0, ke, tgl, 'G' || kode from gen"),
            {{QStringLiteral("s"), kSchool}, {QStringLiteral("y"), kYear}});
    // Three lines for months 1 to 3 under each header, which is why the series above divides the
    // line counts by 3. In the replica role PostgreSQL also skips its foreign-key triggers, so
    // only taking g.kode from gen ties each line to an existing header.
    execSql(QStringLiteral("insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, "
                           "kodebulan, koderoot, total, ket1) select "
                           "nextval('tdtransaksi_kode_seq'), g.kode, :t, b, :r, 1000, 'Uji' "
                           "from gen g cross join generate_series(1, 3) b"),
            {{QStringLiteral("t"), g_type}, {QStringLiteral("r"), g_root}});
    lumbara::bench::guardOn();
    // The commit also drops gen and ends the replica role, so the postings that follow run with
    // their triggers again.
    t.commit();
    // After a bulk insert the planner would otherwise still work from statistics of the smaller
    // tables, and the first scans could be timed on unsuitable plans.
    execSql(QStringLiteral("analyze tmtransaksi"));
    execSql(QStringLiteral("analyze tdtransaksi"));
    // The generated lines are payments of the same type and may have used up months found earlier,
    // so the list is read again before any posting relies on it.
    findOpenMonths();
}

// Holds what the posting code asks of a desk: the open student, the day, the Ke and the receipt
// number. scan() sets them, and headerUsed() replaces the last two with those of the header a
// posting really used.
class BenchDesk : public PaymentDeskContext
{
public:
    Dataset &student() override { return m_student; }
    QDate transactionDate() const override { return kToday; }
    qint64 transactionNumber() const override { return m_ke; }
    QString receiptNumber() const override { return m_nokwitansi; }
    // A token of its own, as the desk window makes one when it opens.
    QString sessionToken() const override { return m_sesi; }
    void headerUsed(qint64 ke, const QString &nokwitansi) override
    {
        m_ke = ke;
        m_nokwitansi = nokwitansi;
    }
    void refreshLines() override
    {
        // Reads with whatever m_ke holds at the time of the call, so the student and the Ke must
        // be set first. The date has its own argument, hence no tgl1 among the bound values.
        openQueryOnDate(m_lines,
                        QStringLiteral("select * from qrviewpembayaran where kodesekolah=:s and "
                                       "kodethnpelajaran=:y and kodeperiode=:p and ke=:ke and "
                                       "tgl=:tgl1 order by kodejenispembayaran,kodebulan"),
                        kToday,
                        {{QStringLiteral("s"), kSchool},
                         {QStringLiteral("y"), kYear},
                         {QStringLiteral("p"), kodeperiode()},
                         {QStringLiteral("ke"), m_ke}});
    }
    // The desk's scan: student, line list, next Ke (and the list again), receipt number.
    void scan(const QString &barcode)
    {
        openStudentByBarcode(m_student, SessionContext {qint32(kSchool), qint32(kYear), 0}, barcode,
                             StudentView::Kasir);
        // Still uses the Ke left by the previous scan or posting, or 1 on a new desk; the next Ke
        // is read only afterwards.
        refreshLines();
        // With no header for the student on that day, max(ke) is null and coalesce makes the
        // result 1; after a highest Ke of 3 it is 4.
        m_ke = scalar(QStringLiteral("select coalesce(max(ke), 0) + 1 from tmtransaksi where "
                                     "kodesekolah=:s and kodethnpelajaran=:y and kodeperiode=:p "
                                     "and tgl=:tgl1"),
                      {{QStringLiteral("s"), kSchool},
                       {QStringLiteral("y"), kYear},
                       {QStringLiteral("p"), kodeperiode()},
                       {QStringLiteral("tgl1"), kToday}})
                   .toLongLong();
        refreshLines();
        // m_ke is one past the highest number in use, so normally no header matches. The statement
        // is still run because its round trip is part of the scan's cost.
        m_nokwitansi = scalar(QStringLiteral("select nokwitansi from tmtransaksi where "
                                             "kodesekolah=:s and kodethnpelajaran=:y and "
                                             "kodeperiode=:p and ke=:ke and tgl=:tgl1"),
                              {{QStringLiteral("s"), kSchool},
                               {QStringLiteral("y"), kYear},
                               {QStringLiteral("p"), kodeperiode()},
                               {QStringLiteral("ke"), m_ke},
                               {QStringLiteral("tgl1"), kToday}})
                           .toString();
    }

private:
    // Made once per BenchDesk, so all iterations of one benchmark run share a token.
    const QString m_sesi
        = QStringLiteral("meja:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Dataset m_student;
    Dataset m_lines;
    qint64 m_ke = 1;
    QString m_nokwitansi;
};

// The statements as the desk's window reads them, without the window.
constexpr auto bare = &lumbara::bench::drain;

void BM_DeskScan(benchmark::State &state)
{
    // Built outside the loop: its construction is not timed, and the same datasets are reopened
    // for each scan, as in a window that stays open.
    BenchDesk desk;
    int i = 0;
    for (auto _ : state)
        desk.scan(g_students.at(i++ % g_students.size()).barcode);
}

void BM_BareScan(benchmark::State &state)
{
    // The index wraps round when there are fewer students than iterations. The modulo needs a
    // non-empty list, which main() checks before any benchmark runs.
    int i = 0;
    for (auto _ : state) {
        const Student &s = g_students.at(i++ % g_students.size());
        QSqlQuery q;
        bare(q,
             QStringLiteral("select * from qrdaftarsiswa2 where kode<>0 and kodesekolah=? and "
                            "kodethnpelajaran=? and barcode=? order by kode limit 1"),
             {kSchool, kYear, s.barcode});
        const QString lines = QStringLiteral(
            "select * from qrviewpembayaran where kodesekolah=? and kodethnpelajaran=? and "
            "kodeperiode=? and ke=? and tgl=? order by kodejenispembayaran,kodebulan");
        // Ke is fixed at 1 here instead of being taken from the maximum read below, so the two
        // list reads are the same statement with the same values.
        bare(q, lines, {kSchool, kYear, s.periode, 1, kToday});
        bare(q,
             QStringLiteral("select coalesce(max(ke), 0) + 1 from tmtransaksi where "
                            "kodesekolah=? and kodethnpelajaran=? and kodeperiode=? and tgl=?"),
             {kSchool, kYear, s.periode, kToday});
        // Repeated on purpose, since the desk's scan reads the list twice.
        bare(q, lines, {kSchool, kYear, s.periode, 1, kToday});
        bare(q,
             QStringLiteral("select nokwitansi from tmtransaksi where kodesekolah=? and "
                            "kodethnpelajaran=? and kodeperiode=? and ke=? and tgl=?"),
             {kSchool, kYear, s.periode, 1, kToday});
    }
}

void BM_DeskPosting(benchmark::State &state)
{
    BenchDesk desk;
    const SessionContext session {qint32(kSchool), qint32(kYear), 0};
    // SkipWithError only marks the run as failed; the return is what keeps the modulo below from
    // dividing by zero.
    if (g_open.isEmpty()) {
        state.SkipWithError("no month of the school is still owed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const OpenMonth &m = g_open.at(i++ % g_open.size());
        // The scan supplies the student and Ke that the posting needs, but has a benchmark of its
        // own, so its time is kept out of this one.
        state.PauseTiming();
        desk.scan(m.barcode);
        state.ResumeTiming();
        postMonthlyPayment(session, desk, {g_type, g_root, false, m.month, 1000, false});
    }
}

// The two inserts alone: no lock, no obligation read, no audit. A floor, not the same work.
void BM_BareInserts(benchmark::State &state)
{
    if (g_open.isEmpty()) {
        state.SkipWithError("no month of the school is still owed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const OpenMonth &s = g_open.at(i++ % g_open.size());
        // Opened in each iteration, so the cost of a commit is part of each measured payment.
        Transaction t;
        QSqlQuery q;
        bare(q,
             QStringLiteral("insert into tmtransaksi (kodesekolah, kodethnpelajaran, kodeperiode, "
                            "kodeuser, ke, tgl, nokwitansi) values (?, ?, ?, 0, (select "
                            "coalesce(max(ke), 0) + 1 from tmtransaksi where kodesekolah=? and "
                            "kodethnpelajaran=? and kodeperiode=? and tgl=?), ?, "
                            "gen_random_uuid()::text) returning kode"),
             {kSchool, kYear, s.periode, kSchool, kYear, s.periode, kToday, kToday});
        // currval gives the key this connection last drew from the sequence, so the line finds its
        // header without the client reading the key back. It works only on the connection that
        // inserted the header.
        bare(q,
             QStringLiteral("insert into tdtransaksi (kodemtransaksi, kodejenispembayaran, "
                            "kodebulan, koderoot, total, ket1) values "
                            "(currval('tmtransaksi_kode_seq'), ?, ?, ?, 1000, 'x')"),
             {g_type, s.month, g_root});
        t.commit();
        bare(q,
             QStringLiteral("select * from qrviewpembayaran where kodesekolah=? and "
                            "kodethnpelajaran=? and kodeperiode=? and tgl=? and "
                            "kode=currval('tmtransaksi_kode_seq') order by "
                            "kodejenispembayaran,kodebulan"),
             {kSchool, kYear, s.periode, kToday});
    }
}

// What a posting has to do, written by hand as plain statements: lock the enrolment (two desks
// serving one student go one after the other), the header with the next Ke and its receipt
// number, the line with the obligation it paid against and its text, the audit row; then the
// desk's list is read again.
void BM_BarePosting(benchmark::State &state)
{
    if (g_open.isEmpty()) {
        state.SkipWithError("no month of the school is still owed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const OpenMonth &s = g_open.at(i++ % g_open.size());
        const qint64 month = s.month;
        Transaction t;
        QSqlQuery q;
        // Locks only the tperiode row, not the student's, and holds it until the commit. It has to
        // come before the insert that reads max(ke): otherwise two desks could both read 3 and
        // both use 4.
        bare(q,
             QStringLiteral("select s.noinduk from tperiode p join tsiswa s on "
                            "s.kode=p.kodesiswa where p.kode=? for no key update of p"),
             {s.periode});
        // i has already been incremented, so the first pass puts 1 before the barcode. Barcode
        // 0042 with Ke 1 then gives '1' + '10042' + '30062027' + '-1', that is 11004230062027-1.
        bare(q,
             QStringLiteral("insert into tmtransaksi (kodesekolah, kodethnpelajaran, kodeperiode, "
                            "kodeuser, ke, tgl, nokwitansi) select ?, ?, ?, 0, n.ke, ?, "
                            "'1' || ? || to_char(?::date, 'DDMMYYYY') || '-' || n.ke from "
                            "(select coalesce(max(ke), 0) + 1 as ke from tmtransaksi where "
                            "kodesekolah=? and kodethnpelajaran=? and kodeperiode=? and tgl=?) n "
                            "returning kode"),
             {kSchool, kYear, s.periode, kToday, QString::number(i) + s.barcode, kToday, kSchool,
              kYear, s.periode, kToday});
        // The sums have no group by, so o is one row even when no obligation matches; its nulls
        // then become 0 and the line is still inserted. A missing type or month would insert no
        // line at all.
        bare(q,
             QStringLiteral("insert into tdtransaksi (kodemtransaksi, kodejenispembayaran, "
                            "kodebulan, koderoot, total, besar, potongan, ket1) select "
                            "currval('tmtransaksi_kode_seq'), j.kode, b.kode, ?, 1000, "
                            "coalesce(o.besar, 0), coalesce(o.potongan, 0), "
                            "j.jenispembayaran || ' Bulan ' || b.bulan from tmjenispembayaran j, "
                            "tmbulan b, (select sum(besar) as besar, sum(potongan) as potongan "
                            "from tspembayaranpersiswa where kodeperiode=? and "
                            "kodejenispembayaran=? and kodebulan=?) o where j.kode=? and b.kode=?"),
             {g_root, s.periode, g_type, month, g_type, month});
        // Must follow the line's insert, whose key it takes through currval. It belongs to the
        // same transaction, so a payment and its audit row are stored together or not at all.
        bare(q,
             QStringLiteral("insert into taudit (kodeuser, komputer, aksi, tabel, kodedata, "
                            "sebelum, sesudah, keterangan) values (0, 'bench', 'pembayaran', "
                            "'tdtransaksi', currval('tdtransaksi_kode_seq'), 0, 1000, 'x')"),
             {});
        // Releases the enrolment lock, so the list read below does not keep another desk waiting.
        t.commit();
        bare(q,
             QStringLiteral("select * from qrviewpembayaran where kodesekolah=? and "
                            "kodethnpelajaran=? and kodeperiode=? and tgl=? and "
                            "kode=currval('tmtransaksi_kode_seq') order by "
                            "kodejenispembayaran,kodebulan"),
             {kSchool, kYear, s.periode, kToday});
    }
}

// A fixed count gives each reader the same number of passes and bounds the rows added: 100
// committed payments per posting benchmark. These stay in the database and count towards the lines
// found by the next run. The wall time includes the server, while the CPU time is the client's
// alone.
BENCHMARK(BM_DeskScan)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_BareScan)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_DeskPosting)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_BarePosting)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    // Comes before the database is opened, because Qt needs the application object to load its SQL
    // driver plugin.
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    prepare();
    // An empty g_open is not fatal here: the scans can still be measured, and the posting
    // benchmarks skip themselves.
    if (g_students.isEmpty() || g_type == 0) {
        std::fprintf(stderr, "bench_desk_scale: no students or no monthly type\n");
        return 1;
    }
    // Runs after prepare(), so the lines are generated whatever benchmark filter is given on the
    // command line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
