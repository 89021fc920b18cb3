// The monthly arrears list and the monthly recap of one school of the scale data (about 5,000
// enrolments) with a year of payments, through the windows themselves: the list opened in the
// window, the report prepared and exported to PDF (the recap once for every class of the
// school). The views against hand-written SQL are in bench_lists.
// Database from LUMBARA_BENCH_DB (default lumbara_scale), school 3 and year 3.
#include "arrears/frekappembayaran.h"
#include "arrears/ftunggakanpembayaran.h"
#include "benchdb.h"
#include "context/windowcontext.h"
#include "data/allocatorsetting.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportrenderer.h"
#include "widgets/lookupcombo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace lumbara;

// Bound in the SQL of prepare() and also given to the windows' session, so the generated payments
// belong to the same school and year the windows are opened for. Change them here only.
constexpr int kSchool = 3;
constexpr int kYear = 3;
// Set by prepare() and then only read: both benchmarks look this code up in the list of payment
// types. It stays 0 when the school has no matching type, and rowOf() then has to find a row with
// code 0 or throws.
qint64 g_type = 0;

// Takes the place of the main window for the windows under test: it hands them the session, the
// shared lists and the two report datasets, and does nothing for messages and commands. It must
// outlive the windows, which is why each benchmark declares it before its loop.
class BenchContext : public WindowContext
{
public:
    BenchContext()
    {
        // Only the addresses are handed over; the four lists are not opened here. The benchmarks
        // search them after building a window, so they must be filled by then. As m_lists points
        // into this object, a copy would still refer to the datasets of the first one.
        m_lists.adojenispembayaran = &m_types;
        m_lists.adobulan = &m_months;
        m_lists.adosettingkelas = &m_classes;
        m_lists.adodapur = &m_kitchens;
        // The report's user and letterhead are read once per context, before the loop, so their
        // queries fall in none of the timed stages.
        openQuery(m_user, QStringLiteral("select * from tuser where kode=0"));
        openQuery(m_kop, QStringLiteral("select * from qrkop where kode=:s"),
                  {{QStringLiteral("s"), kSchool}});
    }
    const SessionContext &session() const override { return m_session; }
    SharedLists &lists() override { return m_lists; }
    Dataset &reportUser() override { return m_user; }
    Dataset &reportLetterhead() override { return m_kop; }
    void sendSms(const QString &) override { }
    bool runCommand(const QString &) override { return false; }
    bool isConnected() override { return true; }
    QString exeFolder() const override { return {}; }
    ServerSettings server() const override { return {}; }

private:
    SessionContext m_session {kSchool, kYear, 0};
    SharedLists m_lists;
    Dataset m_types, m_months, m_classes, m_kitchens, m_user, m_kop;
};

// A year of monthly payments of the school: a receipt per student and month, most months paid
// whole, every fifth by half, every seventh not at all. Made once.
void prepare()
{
    // The lowest code is taken so that every run picks the same type; otherwise the check below
    // could miss the rows of an earlier run and add a second year. This comes before the early
    // return because the benchmarks need g_type even when nothing is added.
    g_type = scalar(QStringLiteral("select min(kode) from tmjenispembayaran where kodesekolah=:s "
                                   "and isbulanan and not isdapur"),
                    {{QStringLiteral("s"), kSchool}})
                 .toLongLong();
    // One line of this type in this school and year is enough to count as filled, whoever wrote
    // it.
    const qint64 have
        = scalar(QStringLiteral("select count(*) from tdtransaksi d join tmtransaksi m on "
                                "m.kode=d.kodemtransaksi where m.kodesekolah=:s and "
                                "m.kodethnpelajaran=:y and d.kodejenispembayaran=:t"),
                 {{QStringLiteral("s"), kSchool},
                  {QStringLiteral("y"), kYear},
                  {QStringLiteral("t"), g_type}})
              .toLongLong();
    if (have > 0)
        return;
    std::fprintf(stderr, "bench_arrears: adding a year of payments\n");
    // The steps below need one open transaction: "set local" ends with it, and the temporary table
    // is dropped at its commit. Run singly, each statement would commit by itself and gen would be
    // gone before it was filled.
    Transaction t;
    lumbara::bench::guardOff();
    // Generated rows are no cashier's work: the audit triggers are left out for them.
    execSql(QStringLiteral("set local session_replication_role = replica"));
    // Holds the receipt codes drawn in advance, so that the header and its line, inserted by
    // separate statements, share the same code.
    execSql(QStringLiteral("create temporary table gen (kode bigint, periode bigint, bulan "
                           "bigint, bayar double precision) on commit drop"));
    const Params p {{QStringLiteral("s"), kSchool},
                    {QStringLiteral("y"), kYear},
                    {QStringLiteral("t"), g_type}};
    // The sum of student period and month decides the payment. For period 100, month 6 gives 106
    // and is paid whole, month 10 gives 110 and is paid by half, and month 5 gives 105, a multiple
    // of 7, and is left out although it is a multiple of 5 too. Obligations without a month or an
    // amount are skipped.
    execSql(QStringLiteral("insert into gen select nextval('tmtransaksi_kode_seq'), "
                           "o.kodeperiode, o.kodebulan, case when (o.kodeperiode + o.kodebulan) "
                           "% 5 = 0 then o.total / 2 else o.total end from tspembayaranpersiswa o "
                           "where o.kodesekolah=:s and o.kodethnpelajaran=:y and "
                           "o.kodejenispembayaran=:t and o.kodebulan<>0 and o.total>0 and "
                           "(o.kodeperiode + o.kodebulan) % 7 <> 0"),
            p);
    // Receipts are dated 30 days apart, not by calendar month: month 1 falls on 5 July 2026 and
    // month 12, 330 days later, on 31 May 2027. The receipt number is built from the code, so it
    // is as unique as the code.
    execSql(QStringLiteral("insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, "
                           "kodeperiode, kodeuser, ke, tgl, nokwitansi) select kode, :s, :y, "
                           "periode, 0, 1, date '2026-07-05' + ((bulan - 1) * 30)::int, "
                           "'R' || kode from gen"),
            {{QStringLiteral("s"), kSchool}, {QStringLiteral("y"), kYear}});
    execSql(QStringLiteral("insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, "
                           "kodebulan, total, ket1) select nextval('tdtransaksi_kode_seq'), "
                           "kode, :t, bulan, bayar, 'SPP' from gen"),
            {{QStringLiteral("t"), g_type}});
    lumbara::bench::guardOn();
    t.commit();
    // Gives the planner statistics that include the new rows; without them the first run could be
    // measured with plans chosen for the smaller tables.
    execSql(QStringLiteral("analyze tmtransaksi"));
    execSql(QStringLiteral("analyze tdtransaksi"));
}

// Turns a code into the row position that the boxes' choose() takes, by a plain search that
// returns the first match. A missing value throws instead of giving -1, so no benchmark goes on
// with a wrong choice.
int rowOf(const Dataset *list, const QString &field, const QVariant &value)
{
    for (int row = 0; row < list->recordCount(); ++row)
        if (list->valueAt(row, field) == value)
            return row;
    throw std::runtime_error("not listed");
}

// The three times are nanoseconds added up over all iterations, while pages and rows describe one
// iteration only; report() relies on this difference.
struct Stages
{
    qint64 open = 0, prepare = 0, pdf = 0, pages = 0, rows = 0;
};

// Times are averaged per iteration, counts are passed on as they are. With 3 iterations and
// 600,000,000 ns in open, open_ms becomes 600 / 3 = 200.
void report(benchmark::State &state, const Stages &s)
{
    const double n = double(state.iterations());
    state.counters["rows"] = double(s.rows);
    state.counters["pages"] = double(s.pages);
    state.counters["open_ms"] = double(s.open) / 1e6 / n;
    state.counters["prepare_ms"] = double(s.prepare) / 1e6 / n;
    state.counters["pdf_ms"] = double(s.pdf) / 1e6 / n;
}

void BM_ArrearsToPdf(benchmark::State &state)
{
    BenchContext context;
    QTemporaryDir dir;
    Stages s;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // Built anew in each iteration so that the open stage includes the constructor. The window
        // is destroyed at the end of the loop body, which counts in the benchmark's own time but
        // in none of the three stages.
        Tftunggakanpembayaran w(context, Tftunggakanpembayaran::Bulanan);
        w.typeBox()->choose(
            rowOf(context.lists().adojenispembayaran, QStringLiteral("kode"), g_type));
        w.fromMonthBox()->choose(1);
        w.toMonthBox()->choose(12);
        w.tampilkan();
        s.open += t.nsecsElapsed();
        t.start();
        // The prepared document is kept and passed to exportPdf(), which lets layout and PDF
        // writing be timed apart.
        const printing::PreparedDocument doc = w.report().prepare();
        s.prepare += t.nsecsElapsed();
        t.start();
        printing::exportPdf(doc, dir.filePath(QStringLiteral("tunggakan.pdf")));
        s.pdf += t.nsecsElapsed();
        // Assigned, not added: each iteration makes the same list, so the last one speaks for all.
        s.pages = qint64(doc.pages.size());
        s.rows = w.list()->recordCount();
    }
    report(state, s);
}

void BM_RecapToPdf(benchmark::State &state)
{
    BenchContext context;
    QTemporaryDir dir;
    Stages s;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        Tfrekappembayaran w(context, Tfrekappembayaran::Bulanan);
        w.typeBox()->choose(
            rowOf(context.lists().adojenispembayaran, QStringLiteral("kode"), g_type));
        // Covers building the window and choosing the type; the loading of each class is added to
        // the same stage below.
        s.open += t.nsecsElapsed();
        // Cleared in each iteration because the loop over the classes adds to them; they end as
        // the totals of one full round, which report() does not divide.
        s.pages = s.rows = 0;
        // Every class of the school in turn, as the clerk prints them.
        for (int row = 1; row < context.lists().adosettingkelas->recordCount(); ++row) {
            // Restarted for each class, so that the export of the class before is not counted as
            // opening. Row 0 of the class list is passed over by the loop.
            t.start();
            w.classBox()->choose(row);
            w.reload();
            s.open += t.nsecsElapsed();
            t.start();
            const printing::PreparedDocument doc = w.report(Tfrekappembayaran::Amounts).prepare();
            s.prepare += t.nsecsElapsed();
            t.start();
            // The same file name is used for every class, so each export replaces the last and the
            // directory never holds more than one recap.
            printing::exportPdf(doc, dir.filePath(QStringLiteral("rekap.pdf")));
            s.pdf += t.nsecsElapsed();
            s.pages += qint64(doc.pages.size());
            s.rows += w.list()->recordCount();
        }
    }
    report(state, s);
}

// The fixed count keeps the run short and is the number by which report() divides the times.
BENCHMARK(BM_ArrearsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecapToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, since Qt chooses its platform there. A value
    // already given by the caller is kept, so the windows can also be run on a real screen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    setUpAllocator();
    QApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    // Needs the open connection and must come before the benchmarks, which read g_type and expect
    // the payments to be there.
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
