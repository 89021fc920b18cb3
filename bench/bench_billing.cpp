// The payment reports on the scale database: the bills of one class group (about 280 students
// of school 3, year 3, every month of the year) as the bills window makes them (empty the work
// table, run the bill function, read the bills), the payment report over a month of the
// school, and the kitchen report of one kitchen over the same month. The first run gives the
// school's students three months of monthly and kitchen fees and a first installment, once.
#include "benchdb.h"
#include "data/dataset.h"
#include "data/statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace lumbara;

const qint64 kSchool = lumbara::bench::benchSchool();
const qint64 kYear = lumbara::bench::benchYear();
// Begins the number of each generated receipt, and prepare() recognises its own rows by it. The
// queries there repeat the text as a literal, so both must be changed together.
const QString kMarker = QStringLiteral("BENCH-TAGIHAN");
// Both reports run over this month. The generated receipts are dated 1 to 28 August 2026, so all
// of them fall inside it.
const QDate kFrom(2026, 8, 1);
const QDate kTo(2026, 8, 31);

// Filled at the end of prepare() and only read by the benchmarks. A school without a class,
// kitchen or kitchen fee leaves an empty text or 0 here, and the report concerned then looks for
// that value.
QString g_class;
qint64 g_kitchen = 0;
qint64 g_kitchenType = 0;

// Three months of every monthly fee (kitchen fees with the student's kitchen) and the first
// installment, one receipt per student in August, written once.
void prepare()
{
    const Params sy {{QStringLiteral("s"), kSchool}, {QStringLiteral("y"), kYear}};
    // A single marked receipt of the school, of whatever year, counts as done, so later runs go
    // straight to the lookups below.
    if (scalar(QStringLiteral("select count(*) from tmtransaksi where kodesekolah=:s and "
                              "nokwitansi like 'BENCH-TAGIHAN%'"),
               {{QStringLiteral("s"), kSchool}})
            .toLongLong()
        == 0) {
        // Receipts and lines are committed together. Otherwise a run broken off between the two
        // inserts would leave marked receipts without lines, and the check above would take them
        // for finished.
        Transaction t;
        lumbara::bench::guardOff();
        // One receipt for each student period of the year, spread over the month by its code:
        // period 30 gives 30 % 28 = 2, so 3 August, with the number BENCH-TAGIHAN-30.
        execSql(QStringLiteral(
                    "insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, "
                    "kodeuser, ke, tgl, nokwitansi) select nextval('tmtransaksi_kode_seq'), "
                    ":s, :y, p.kode, 0, 9, date '2026-08-01' + (p.kode % 28)::int, "
                    ":marker || '-' || p.kode from tperiode p "
                    "where p.kodesekolah=:s and p.kodethnpelajaran=:y"),
                {{QStringLiteral("s"), kSchool},
                 {QStringLiteral("y"), kYear},
                 {QStringLiteral("marker"), kMarker}});
        // Builds the lines from each student's obligations, joined through the marked receipts, so
        // other receipts get none. Monthly fees are paid whole for months 1 to 3. An installment
        // fee gets one line with number 1 and half the amount, 450,000 of 900,000 for example. The
        // kitchen is filled in only for kitchen fees and is 0 elsewhere.
        execSql(
            QStringLiteral("insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, "
                           "kodebulan, kodeuraianpembayaran, angsuranke, total, besar, potongan, "
                           "kodedapur, ket1, ketsms) "
                           "select nextval('tdtransaksi_kode_seq'), m.kode, o.kodejenispembayaran, "
                           "o.kodebulan, 0, case when j.isangsuran then 1 else 0 end, "
                           "case when j.isangsuran then o.total / 2 else o.total end, o.besar, "
                           "o.potongan, case when j.isdapur then p.kodedapur else 0 end, "
                           "j.jenispembayaran || ' ' || o.kodebulan, j.jenispembayaran "
                           "from tmtransaksi m join tperiode p on p.kode = m.kodeperiode "
                           "join tspembayaranpersiswa o on o.kodeperiode = p.kode "
                           "join tmjenispembayaran j on j.kode = o.kodejenispembayaran "
                           "where m.kodesekolah=:s and m.nokwitansi like 'BENCH-TAGIHAN%' "
                           "and ((j.isbulanan and o.kodebulan between 1 and 3) or j.isangsuran)"),
            {{QStringLiteral("s"), kSchool}});
        // Matches guardOff() above and is called before the commit, within the same transaction.
        lumbara::bench::guardOn();
        t.commit();
        // Refreshes the planner's statistics after the bulk insert, so that the first run is not
        // measured with plans made for the old table sizes.
        execSql(QStringLiteral("analyze tmtransaksi"));
        execSql(QStringLiteral("analyze tdtransaksi"));
    }
    // Looked up in every run, not only after the insert. Ordering by code gives the same class
    // each time, which keeps runs comparable, and starting from the students ensures that the
    // class is not empty. The name is kept, as the bill function is called with it.
    g_class = scalar(QStringLiteral("select k.skelas from tperiode p join qrkelas k on "
                                    "k.kode = p.kodeskelas where p.kodesekolah=:s and "
                                    "p.kodethnpelajaran=:y order by p.kodeskelas limit 1"),
                     sy)
                  .toString();
    // Taken from the students, not from a list of kitchens, so at least one student uses it; code
    // 0 is left out.
    g_kitchen
        = scalar(QStringLiteral(
                     "select min(kodedapur) from tperiode where kodesekolah=:s and kodedapur<>0"),
                 {{QStringLiteral("s"), kSchool}})
              .toLongLong();
    g_kitchenType = scalar(QStringLiteral("select min(kode) from tmjenispembayaran where "
                                          "kodesekolah=:s and isdapur"),
                           {{QStringLiteral("s"), kSchool}})
                        .toLongLong();
}

// Times the whole round of emptying, making and reading. The three steps must stay in this order,
// and all of them belong to the measured time.
void BM_BillsOfAClass(benchmark::State &state)
{
    Dataset bills;
    for (auto _ : state) {
        // Empties the work table completely. The query below filters by school only, so bills left
        // from another class would be read and counted as well.
        execSql(QStringLiteral("delete from ttagihansiswa"));
        // The function is run for what it writes to the table; the value it returns is ignored.
        scalar(QStringLiteral("select func_input_tagihansiswa(:s, :y, 12, :k)"),
               {{QStringLiteral("s"), kSchool},
                {QStringLiteral("y"), kYear},
                {QStringLiteral("k"), g_class}});
        openQuery(bills,
                  QStringLiteral("select * from qrtagihansiswa where kodesekolah=:s "
                                 "order by noinduk, kodeperiode, urut"),
                  {{QStringLiteral("s"), kSchool}});
    }
    // Set after the loop from the dataset of the last iteration. A count of 0 shows that the class
    // had no bills and that the time means little.
    state.counters["lines"] = bills.recordCount();
}
// Most of the work is done by the database server, which the CPU time of this process does not
// show, so the elapsed time is used here and for the two reports below.
BENCHMARK(BM_BillsOfAClass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads every row of the month into a dataset, so the transfer and storing of the rows are timed
// along with the query.
void BM_PaymentReportMonth(benchmark::State &state)
{
    Dataset list;
    // The two dates go in as arguments of their own, apart from the other parameters; the query
    // names them tgl1 and tgl2 and includes both days.
    for (auto _ : state)
        openQueryBetween(list,
                         QStringLiteral("select * from qrlaporanpembayaran where "
                                        "kodethnpelajaran=:y and kodesekolah=:s and tgl>=:tgl1 "
                                        "and tgl<=:tgl2 order by noinduk, tgl, kode"),
                         kFrom, kTo,
                         {{QStringLiteral("s"), kSchool}, {QStringLiteral("y"), kYear}});
    state.counters["lines"] = list.recordCount();
}
BENCHMARK(BM_PaymentReportMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

// Works like the payment report but narrowed to one kitchen and one kitchen fee, both found by
// prepare().
void BM_KitchenReportMonth(benchmark::State &state)
{
    Dataset list;
    for (auto _ : state)
        openQueryBetween(
            list,
            QStringLiteral("select * from qrlaporandapur where kodethnpelajaran=:y and "
                           "kodesekolah=:s and kodedapur=:d and kodejenispembayaran=:j and "
                           "tgl>=:tgl1 and tgl<=:tgl2 order by noinduk, skelas, tgl, "
                           "kodedtransaksi"),
            kFrom, kTo,
            {{QStringLiteral("s"), kSchool},
             {QStringLiteral("y"), kYear},
             {QStringLiteral("d"), g_kitchen},
             {QStringLiteral("j"), g_kitchenType}});
    state.counters["lines"] = list.recordCount();
}
BENCHMARK(BM_KitchenReportMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The benchmarks use only datasets and no windows, so the core application is enough.
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    // Runs after the connection is open and before any benchmark, so the one-time insert is never
    // part of a measurement.
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
