// A lump sum at the desk ("Bayar Total") over twelve open months, against the same twelve lines
// posted one by one as the month checklist posts them. A student of its own in the school and
// year owes one monthly type for twelve months; every iteration pays the twelve through the
// desk's own client code (header, postings, the desk's list read again after each posting) and
// the timer stops while the lines are taken away again.
#include "benchdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "payments/lumpsum.h"
#include "payments/paymentdesk.h"

#include <QCoreApplication>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace lumbara;

const qint64 kSchool = bench::benchSchool();
const qint64 kYear = bench::benchYear();
const QString kCard = QStringLiteral("BENCH-BAYARTOTAL");
constexpr qint64 kMonthly = 150000;

// The desk as the payment windows see it: the student, a date, Ke 1, a session of its own; its
// list is read again after each posting, as the desk's is.
class BenchDesk : public PaymentDeskContext
{
public:
    explicit BenchDesk(qint64 periode)
        : m_sesi(QStringLiteral("bench:") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        openQuery(m_student, QStringLiteral("select * from qrdaftarsiswa2 where kode=:p"),
                  {{QStringLiteral("p"), periode}});
    }
    Dataset &student() override { return m_student; }
    QDate transactionDate() const override { return QDate(2027, 6, 20); }
    qint64 transactionNumber() const override { return 1; }
    QString receiptNumber() const override { return {}; }
    QString sessionToken() const override { return m_sesi; }
    void headerUsed(qint64, const QString &) override { }
    void refreshLines() override
    {
        openQueryOnDate(m_lines,
                        QStringLiteral("select * from qrviewpembayaran where kodesekolah=:s and "
                                       "kodethnpelajaran=:y and kodeperiode=:p and ke=1 and "
                                       "tgl=:tgl1 order by kodejenispembayaran,kodebulan"),
                        transactionDate(),
                        {{QStringLiteral("s"), kSchool},
                         {QStringLiteral("y"), kYear},
                         {QStringLiteral("p"), kodeperiode()}});
    }

private:
    QString m_sesi;
    Dataset m_student;
    Dataset m_lines;
};

qint64 g_periode = 0;
qint64 g_jenis = 0;
qint64 g_root = 0;

// The student, his enrolment and twelve months of the school's first monthly type (not the
// kitchen), made once and kept in the database. False when the school has no such type.
bool prepare()
{
    const QVariant jenis
        = scalar(QStringLiteral("select kode from tmjenispembayaran where kodesekolah=:s and "
                                "isbulanan and not isdapur order by kode limit 1"),
                 {{QStringLiteral("s"), kSchool}});
    if (!jenis.isValid()) {
        std::fprintf(stderr, "school %lld has no monthly payment type\n", kSchool);
        return false;
    }
    g_jenis = jenis.toLongLong();
    g_root = scalar(QStringLiteral("select koderoot from tmjenispembayaran where kode=:j"),
                    {{QStringLiteral("j"), g_jenis}})
                 .toLongLong();
    QVariant periode = scalar(QStringLiteral("select p.kode from tperiode p join tsiswa s on "
                                             "s.kode=p.kodesiswa where s.barcode=:b and "
                                             "p.kodethnpelajaran=:y"),
                              {{QStringLiteral("b"), kCard}, {QStringLiteral("y"), kYear}});
    if (!periode.isValid()) {
        Transaction t;
        const QVariant siswa
            = scalar(QStringLiteral("insert into tsiswa (kodesekolah, barcode, noinduk, nama) "
                                    "values (:s, :b, :b, 'Bench Bayar Total') returning kode"),
                     {{QStringLiteral("s"), kSchool}, {QStringLiteral("b"), kCard}});
        periode = scalar(QStringLiteral("insert into tperiode (kodethnpelajaran, kodesekolah, "
                                        "kodesiswa) values (:y, :s, :k) returning kode"),
                         {{QStringLiteral("y"), kYear},
                          {QStringLiteral("s"), kSchool},
                          {QStringLiteral("k"), siswa}});
        execSql(QStringLiteral("insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, "
                               "kodeperiode, kodebulan, kodejenispembayaran, besar) "
                               "select :s, :y, :p, b, :j, :besar from generate_series(1, 12) b"),
                {{QStringLiteral("s"), kSchool},
                 {QStringLiteral("y"), kYear},
                 {QStringLiteral("p"), periode},
                 {QStringLiteral("j"), g_jenis},
                 {QStringLiteral("besar"), double(kMonthly)}});
        t.commit();
    }
    g_periode = periode.toLongLong();
    std::printf("student %lld: 12 months of type %lld at %lld\n", g_periode, g_jenis, kMonthly);
    return true;
}

// Takes the lines and headers away again, without the audit trail's records of it.
void clearPayments()
{
    Transaction t;
    execSql(QStringLiteral("set local session_replication_role = replica"));
    execSql(QStringLiteral("delete from tdtransaksi where kodemtransaksi in (select kode from "
                           "tmtransaksi where kodeperiode=:p)"),
            {{QStringLiteral("p"), g_periode}});
    execSql(QStringLiteral("delete from tmtransaksi where kodeperiode=:p"),
            {{QStringLiteral("p"), g_periode}});
    t.commit();
}

SessionContext session()
{
    return {qint32(kSchool), qint32(kYear), 0};
}

// The proposal for twelve months' money alone (what Enter on the amount costs).
void BM_Propose12(benchmark::State &state)
{
    BenchDesk desk(g_periode);
    Dataset proposal;
    for (auto _ : state)
        openLumpSumProposal(proposal, session(), desk, Rupiah(12 * kMonthly));
}

// The proposal and "Bayar": twelve lines under one header in one statement.
void BM_LumpSum12(benchmark::State &state)
{
    BenchDesk desk(g_periode);
    Dataset proposal;
    for (auto _ : state) {
        openLumpSumProposal(proposal, session(), desk, Rupiah(12 * kMonthly));
        const QVector<LumpSumLine> lines = linesToPay(proposal);
        if (lines.size() != 12)
            state.SkipWithError("the proposal does not pay twelve months");
        postLumpSum(session(), desk, Rupiah(12 * kMonthly), lines, LumpSumRest::Change);
        state.PauseTiming();
        clearPayments();
        state.ResumeTiming();
    }
}

// The same twelve lines ticked one by one in the month checklist: each its own transaction with
// the header, the posting and the desk's list.
void BM_OneByOne12(benchmark::State &state)
{
    BenchDesk desk(g_periode);
    for (auto _ : state) {
        for (qint64 bulan = 1; bulan <= 12; ++bulan) {
            MonthlyPosting posting;
            posting.kodejenispembayaran = g_jenis;
            posting.koderoot = g_root;
            posting.kodebulan = bulan;
            posting.amount = Rupiah(kMonthly);
            postMonthlyPayment(session(), desk, posting);
        }
        state.PauseTiming();
        clearPayments();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Propose12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumpSum12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneByOne12)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase() || !prepare())
        return 1;
    clearPayments();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
