// The books on the scale data with a year of payments: the cash book of one month and the
// balance sheet, each read through its view against the bare SQL of the same sums over the
// lines; BM_CashBookMonthList reads the month's rows as the "Buku Kas" window does.
// A year of payments is added once (the obligations of the last year paid, one header per
// student and month: every seventh month of a student left unpaid and every fifth paid by half,
// so that the arrears lists have rows; the hand entries of each school), posted up to May;
// generated rows skip the audit triggers.
#include "benchdb.h"
#include "data/dataset.h"
#include "data/statements.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using lumbara::bench::drain;

using namespace lumbara;

const QDate kFrom(2026, 10, 1);
const QDate kTo(2026, 10, 31);

void prepare()
{
    if (scalar(QStringLiteral("select count(*) from tdtransaksi")).toLongLong() > 0)
        return;
    const qint64 year = scalar(QStringLiteral("select max(kode) from tmthnpelajaran")).toLongLong();
    std::fprintf(stderr, "bench_cashbook: adding a year of payments\n");
    Transaction t;
    lumbara::bench::guardOff();
    execSql(QStringLiteral("set local session_replication_role = replica"));
    // Month 1 (July) also pays every obligation without a month (its header is always made).
    // A prepared statement cannot create a table: made empty first, then filled.
    execSql(QStringLiteral("create temporary table gen (kode bigint, periode bigint, "
                           "kodesekolah bigint, bulan bigint, tgl date) on commit drop"));
    execSql(QStringLiteral("insert into gen select nextval('tmtransaksi_kode_seq'), p.kode, "
                           "p.kodesekolah, b.kode, "
                           "(date '2026-07-01' + make_interval(months => b.kode::int - 1))::date "
                           "+ (p.kode % 25)::int "
                           "from tperiode p cross join tmbulan b "
                           "where p.kodethnpelajaran = :y and p.kode <> 0 and b.kode between 1 "
                           "and 12 and (b.kode = 1 or (p.kode + b.kode) % 7 <> 0)"),
            {{QStringLiteral("y"), year}});
    execSql(QStringLiteral("insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, "
                           "kodeperiode, kodeuser, ke, tgl, nokwitansi) select kode, "
                           "kodesekolah, :y, periode, 0, 1, tgl, 'G' || kode from gen"),
            {{QStringLiteral("y"), year}});
    execSql(QStringLiteral(
        "insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan, "
        "kodeuraianpembayaran, koderoot, total, besar, ket1, ket3, ispembayaran, ismasuk) "
        "select nextval('tdtransaksi_kode_seq'), g.kode, o.kodejenispembayaran, o.kodebulan, "
        "o.kodeuraianpembayaran, j.koderoot, x.bayar, o.besar, j.jenispembayaran, "
        "'Pembayaran ' || j.jenispembayaran, true, true "
        "from gen g join tspembayaranpersiswa o on o.kodeperiode = g.periode and "
        "(o.kodebulan = g.bulan or (o.kodebulan = 0 and g.bulan = 1)) "
        "join tmjenispembayaran j on j.kode = o.kodejenispembayaran "
        "cross join lateral (select case when o.kodebulan <> 0 and (g.periode + g.bulan) % 5 = 0 "
        "then o.total / 2 else o.total end as bayar) x "
        "where o.total > 0 and (o.kodebulan = 0 or (g.periode + g.bulan) % 7 <> 0)"));
    // Hand entries: four disbursements and a receipt per school and month.
    execSql(QStringLiteral("create temporary table hand on commit drop as "
                           "select nextval('tmtransaksi_kode_seq') as kode, s.kode as sekolah, "
                           "date '2026-07-05' + (m * 30 + x.hari) as tgl, x.masuk, x.akun, "
                           "x.besar from tmsekolah s cross join generate_series(0, 11) m "
                           "cross join (values (0, false, 5101::bigint, 90000000::float8), "
                           "(3, false, 5201, 8000000), (6, false, 5202, 2500000), "
                           "(9, true, 4201, 6000000), (12, false, 5203, 40000000)) "
                           "x(hari, masuk, akun, besar) where s.kode <> 0"));
    execSql(QStringLiteral("insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, "
                           "kodeperiode, kodeuser, ke, tgl, nokwitansi) select kode, sekolah, "
                           ":y, 0, 0, 0, tgl, '' from hand"),
            {{QStringLiteral("y"), year}});
    execSql(QStringLiteral("insert into tdtransaksi (kode, kodemtransaksi, koderoot, total, besar, "
                           "ket1, ket3, ispembayaran, ismasuk) select "
                           "nextval('tdtransaksi_kode_seq'), kode, akun, besar, besar, 'Kas', "
                           "'Kas', false, masuk from hand"));
    execSql(QStringLiteral("update tdtransaksi d set ispost = true from tmtransaksi m where "
                           "m.kode = d.kodemtransaksi and m.tgl < date '2027-06-01'"));
    lumbara::bench::guardOn();
    t.commit();
    execSql(QStringLiteral("vacuum analyze tmtransaksi"));
    execSql(QStringLiteral("vacuum analyze tdtransaksi"));
}

const QString kViewMonth = QStringLiteral(
    "select sum(debet), sum(kredit), count(*) from qrbukukas where tgl>=? and tgl<=?");
const QString kBareMonth
    = QStringLiteral("select sum(case when d.ismasuk then d.total else 0 end), "
                     "sum(case when d.ismasuk then 0 else d.total end), count(*) "
                     "from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi "
                     "where m.tgl>=? and m.tgl<=?");
const QString kViewSheet
    = QStringLiteral("select kode, debet, kredit from qrneraca where kode<>0 order by kode");
// The same sums by hand: each posted line on cash and on its own account, netted per account.
const QString kBareSheet = QStringLiteral(
    "select a.kode, greatest(coalesce(n.saldo, 0), 0), greatest(-coalesce(n.saldo, 0), 0) "
    "from tmroot3 a left join ("
    " select akun, sum(saldo) as saldo from ("
    "  select (select nilai::bigint from tpengaturan where kunci = 'akun_kas') as akun, "
    "         case when d.ismasuk then d.total else -d.total end as saldo "
    "  from tdtransaksi d where d.ispost "
    "  union all "
    "  select case when d.ispembayaran then j.koderoot else d.koderoot end, "
    "         case when d.ismasuk then -d.total else d.total end "
    "  from tdtransaksi d join tmjenispembayaran j on j.kode = d.kodejenispembayaran "
    "  where d.ispost) s group by akun) n on n.akun = a.kode "
    "where a.kode <> 0 order by a.kode");

void BM_CashBookMonthView(benchmark::State &state)
{
    QSqlQuery q;
    for (auto _ : state)
        drain(q, kViewMonth, {kFrom, kTo});
}

void BM_CashBookMonthBare(benchmark::State &state)
{
    QSqlQuery q;
    for (auto _ : state)
        drain(q, kBareMonth, {kFrom, kTo});
}

// The window's load: every row of the month into the dataset the grid shows.
void BM_CashBookMonthList(benchmark::State &state)
{
    Dataset list;
    for (auto _ : state)
        openQueryBetween(list,
                         QStringLiteral("select * from qrbukukas where tgl>=:tgl1 and tgl<=:tgl2"),
                         kFrom, kTo);
    state.counters["rows"] = list.recordCount();
}

void BM_BalanceSheetView(benchmark::State &state)
{
    QSqlQuery q;
    for (auto _ : state)
        drain(q, kViewSheet);
}

void BM_BalanceSheetBare(benchmark::State &state)
{
    QSqlQuery q;
    for (auto _ : state)
        drain(q, kBareSheet);
}

BENCHMARK(BM_CashBookMonthView)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CashBookMonthBare)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CashBookMonthList)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BalanceSheetView)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BalanceSheetBare)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    prepare();
    std::fprintf(stderr, "bench_cashbook: %lld lines, %lld in %s to %s\n",
                 scalar(QStringLiteral("select count(*) from tdtransaksi")).toLongLong(),
                 scalar(QStringLiteral("select count(*) from qrbukukas where tgl>=:a and "
                                       "tgl<=:b"),
                        {{QStringLiteral("a"), kFrom}, {QStringLiteral("b"), kTo}})
                     .toLongLong(),
                 qPrintable(kFrom.toString(Qt::ISODate)), qPrintable(kTo.toString(Qt::ISODate)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
