// The monthly arrears list and the monthly recap of one school of the scale data (about 5,000
// enrolments) with a year of payments. BM_ArrearsSql and BM_RecapSql read the views as the
// windows select from them and, alternately in the same loop, hand-written SQL of the same sums
// over the base tables; wall times and their ratio are reported. BM_ArrearsToPdf and
// BM_RecapToPdf time the windows themselves: the list opened in the window, the report
// prepared and exported to PDF (the recap once for every class of the school).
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
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace lumbara;

constexpr int kSchool = 3;
constexpr int kYear = 3;
qint64 g_type = 0;

class BenchContext : public WindowContext
{
public:
    BenchContext()
    {
        m_lists.adojenispembayaran = &m_types;
        m_lists.adobulan = &m_months;
        m_lists.adosettingkelas = &m_classes;
        m_lists.adodapur = &m_kitchens;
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
    g_type = scalar(QStringLiteral("select min(kode) from tmjenispembayaran where kodesekolah=:s "
                                   "and isbulanan and not isdapur"),
                    {{QStringLiteral("s"), kSchool}})
                 .toLongLong();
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
    Transaction t;
    lumbara::bench::guardOff();
    // Generated rows are no cashier's work: the audit triggers are left out for them.
    execSql(QStringLiteral("set local session_replication_role = replica"));
    execSql(QStringLiteral("create temporary table gen (kode bigint, periode bigint, bulan "
                           "bigint, bayar double precision) on commit drop"));
    const Params p {{QStringLiteral("s"), kSchool},
                    {QStringLiteral("y"), kYear},
                    {QStringLiteral("t"), g_type}};
    execSql(QStringLiteral("insert into gen select nextval('tmtransaksi_kode_seq'), "
                           "o.kodeperiode, o.kodebulan, case when (o.kodeperiode + o.kodebulan) "
                           "% 5 = 0 then o.total / 2 else o.total end from tspembayaranpersiswa o "
                           "where o.kodesekolah=:s and o.kodethnpelajaran=:y and "
                           "o.kodejenispembayaran=:t and o.kodebulan<>0 and o.total>0 and "
                           "(o.kodeperiode + o.kodebulan) % 7 <> 0"),
            p);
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
    execSql(QStringLiteral("analyze tmtransaksi"));
    execSql(QStringLiteral("analyze tdtransaksi"));
}

qint64 readAll(const QString &sql, const QVariant &kelas = {})
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":s"), kSchool);
    q.bindValue(QStringLiteral(":y"), kYear);
    q.bindValue(QStringLiteral(":t"), g_type);
    if (kelas.isValid())
        q.bindValue(QStringLiteral(":k"), kelas);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    const int n = q.record().count();
    qint64 rows = 0;
    QVariant v;
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            v = q.value(i);
        ++rows;
    }
    return rows;
}

// The class label as qrkelas forms it.
const char *const kLabel = "concat_ws(' ', nullif(c.kelas, '-'), nullif(j.jurusan, '-'), "
                           "nullif(r.ruang, '-'))";

// The class groups of the school: their labels (as the recap window sends them) and keys (as
// hand-written SQL would name them).
QList<QPair<QString, qint64>> classes()
{
    QList<QPair<QString, qint64>> out;
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select skelas, kode from qrkelas where kodesekolah=:s and "
                                "kode<>0 order by kode"),
                 {{QStringLiteral("s"), kSchool}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}

// Without classes the whole school in one statement; with them one statement per class.
void compare(benchmark::State &state, const QString &view, const QString &bare,
             bool perClass = false)
{
    qint64 wall[2] = {};
    qint64 rows[2] = {};
    QElapsedTimer t;
    const auto groups = perClass ? classes() : QList<QPair<QString, qint64>> {{}};
    for (auto _ : state) {
        rows[0] = rows[1] = 0;
        for (const auto &g : groups) {
            t.start();
            rows[0] += readAll(bare, perClass ? QVariant(g.second) : QVariant());
            wall[0] += t.nsecsElapsed();
            t.start();
            rows[1] += readAll(view, perClass ? QVariant(g.first) : QVariant());
            wall[1] += t.nsecsElapsed();
        }
        if (rows[0] != rows[1])
            state.SkipWithError("the view and the bare statement disagree");
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows[1]);
    state.counters["bare_ms"] = double(wall[0]) / 1e6 / n;
    state.counters["view_ms"] = double(wall[1]) / 1e6 / n;
    state.counters["ratio"] = double(wall[1]) / double(wall[0]);
}

void BM_ArrearsSql(benchmark::State &state)
{
    compare(state,
            QStringLiteral("select * from qrtunggakanbulanan where kodethnpelajaran=:y and "
                           "kodesekolah=:s and kodejenispembayaran=:t and tunggakan>0 and "
                           "kodebulan>=1 and kodebulan<=12 order by noinduk, kodeperiode, "
                           "kodebulan"),
            QStringLiteral(
                "select p.kode, o.kodebulan, s.noinduk, s.nama, %1 as skelas, b.bulan, o.owed, "
                "o.owed - coalesce(x.paid, 0) as tunggakan "
                "from (select kodeperiode, kodebulan, sum(total) as owed from "
                "tspembayaranpersiswa where kodesekolah=:s and kodethnpelajaran=:y and "
                "kodejenispembayaran=:t and kodebulan between 1 and 12 group by kodeperiode, "
                "kodebulan) o "
                "join tperiode p on p.kode=o.kodeperiode join tsiswa s on s.kode=p.kodesiswa "
                "join tskelas k on k.kode=p.kodeskelas left join tmkelas c on c.kode=k.kodekelas "
                "left join tmjurusan j on j.kode=k.kodejurusan left join tmruang r on "
                "r.kode=k.koderuang join tmbulan b on b.kode=o.kodebulan "
                "left join (select m.kodeperiode, d.kodebulan, sum(d.total) as paid from "
                "tdtransaksi d join tmtransaksi m on m.kode=d.kodemtransaksi where "
                "m.kodesekolah=:s and m.kodethnpelajaran=:y and d.kodejenispembayaran=:t group "
                "by m.kodeperiode, d.kodebulan) x on x.kodeperiode=o.kodeperiode and "
                "x.kodebulan=o.kodebulan "
                "where not p.isalumni and (p.isaktif or p.kodebulanmutasi=0 or "
                "o.kodebulan<=p.kodebulanmutasi) and o.owed - coalesce(x.paid, 0) > 0 "
                "order by s.noinduk, p.kode, o.kodebulan")
                .arg(QLatin1String(kLabel)));
}

// The recap as the window reads it: one class at a time, every class of the school.
void BM_RecapSql(benchmark::State &state)
{
    compare(state,
            QStringLiteral("select * from qrrekapbulanan where kodethnpelajaran=:y and "
                           "kodesekolah=:s and kodejenispembayaran=:t and skelas=:k order by "
                           "noinduk, kodeperiode, kodebulan, tgl, kodedtransaksi"),
            QStringLiteral(
                "select p.kode, d.kodebulan, s.noinduk, s.nama, %1 as skelas, b.bulan, "
                "coalesce(o.owed, 0), m.tgl, d.total, dk.dapur "
                "from tperiode p join tsiswa s on s.kode=p.kodesiswa "
                "join tskelas k on k.kode=p.kodeskelas left join tmkelas c on c.kode=k.kodekelas "
                "left join tmjurusan j on j.kode=k.kodejurusan left join tmruang r on "
                "r.kode=k.koderuang "
                "join tmtransaksi m on m.kodeperiode=p.kode "
                "join tdtransaksi d on d.kodemtransaksi=m.kode "
                "join tmbulan b on b.kode=d.kodebulan "
                "join tmdapur dk on dk.kode = case when d.kodedapur<>0 then d.kodedapur else "
                "p.kodedapur end "
                "left join (select kodeperiode, kodebulan, sum(total) as owed from "
                "tspembayaranpersiswa where kodesekolah=:s and kodethnpelajaran=:y and "
                "kodejenispembayaran=:t group by kodeperiode, kodebulan) o on "
                "o.kodeperiode=m.kodeperiode and o.kodebulan=d.kodebulan "
                "where p.kodesekolah=:s and p.kodethnpelajaran=:y and p.kodeskelas=:k "
                "and d.kodejenispembayaran=:t and d.ispembayaran and d.kodebulan<>0 and not "
                "p.isalumni "
                "order by s.noinduk, p.kode, d.kodebulan, m.tgl, d.kode")
                .arg(QLatin1String(kLabel)),
            true);
}

int rowOf(const Dataset *list, const QString &field, const QVariant &value)
{
    for (int row = 0; row < list->recordCount(); ++row)
        if (list->valueAt(row, field) == value)
            return row;
    throw std::runtime_error("not listed");
}

struct Stages
{
    qint64 open = 0, prepare = 0, pdf = 0, pages = 0, rows = 0;
};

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
        Tftunggakanpembayaran w(context, Tftunggakanpembayaran::Bulanan);
        w.typeBox()->choose(
            rowOf(context.lists().adojenispembayaran, QStringLiteral("kode"), g_type));
        w.fromMonthBox()->choose(1);
        w.toMonthBox()->choose(12);
        w.tampilkan();
        s.open += t.nsecsElapsed();
        t.start();
        const printing::PreparedDocument doc = w.report().prepare();
        s.prepare += t.nsecsElapsed();
        t.start();
        printing::exportPdf(doc, dir.filePath(QStringLiteral("tunggakan.pdf")));
        s.pdf += t.nsecsElapsed();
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
        s.open += t.nsecsElapsed();
        s.pages = s.rows = 0;
        // Every class of the school in turn, as the clerk prints them.
        for (int row = 1; row < context.lists().adosettingkelas->recordCount(); ++row) {
            t.start();
            w.classBox()->choose(row);
            w.reload();
            s.open += t.nsecsElapsed();
            t.start();
            const printing::PreparedDocument doc = w.report(Tfrekappembayaran::Amounts).prepare();
            s.prepare += t.nsecsElapsed();
            t.start();
            printing::exportPdf(doc, dir.filePath(QStringLiteral("rekap.pdf")));
            s.pdf += t.nsecsElapsed();
            s.pages += qint64(doc.pages.size());
            s.rows += w.list()->recordCount();
        }
    }
    report(state, s);
}

BENCHMARK(BM_ArrearsSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecapSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArrearsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecapToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    setUpAllocator();
    QApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
