// The "Ringkasan" window's statements on the scale data with a year of payments (made by
// bench_cashbook the first time): the figures of one school (school 3, the last year) and of
// every school, each statement as the window sends it. BM_SummaryOpen runs the four in a row,
// what opening the window asks of the server.
#include "benchdb.h"
#include "data/statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace lumbara;

qint64 g_year = 0;
// The day the takings end at: the last day of payments the data holds.
QDate g_day;

void drain(const QString &sql, const QVariantList &values)
{
    QSqlQuery q;
    lumbara::bench::drain(q, sql, values);
}

void months(qint64 school)
{
    drain(QStringLiteral("select * from func_ringkasan_bulanan(?, ?)"), {school, g_year});
}
void classes(qint64 school)
{
    drain(QStringLiteral("select * from func_ringkasan_kelas(?, ?, ?)"), {school, g_year, 6});
}
void days(qint64 school)
{
    drain(QStringLiteral("select * from func_ringkasan_harian(?, ?, ?)"), {school, g_year, g_day});
}
void cash()
{
    drain(QStringLiteral("select func_ringkasan_kas()"), {});
}

void BM_SummaryMonths(benchmark::State &state)
{
    for (auto _ : state)
        months(state.range(0));
}
void BM_SummaryClasses(benchmark::State &state)
{
    for (auto _ : state)
        classes(state.range(0));
}
void BM_SummaryDays(benchmark::State &state)
{
    for (auto _ : state)
        days(state.range(0));
}
void BM_SummaryCash(benchmark::State &state)
{
    for (auto _ : state)
        cash();
}
void BM_SummaryOpen(benchmark::State &state)
{
    for (auto _ : state) {
        months(state.range(0));
        classes(state.range(0));
        days(state.range(0));
        cash();
    }
}

// 3: one school; 0: every school.
BENCHMARK(BM_SummaryMonths)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SummaryClasses)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SummaryDays)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SummaryCash)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SummaryOpen)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    g_year = scalar(QStringLiteral("select max(kode) from tmthnpelajaran")).toLongLong();
    g_day = scalar(QStringLiteral("select max(tgl) from tmtransaksi")).toDate();
    const qint64 lines = scalar(QStringLiteral("select count(*) from tdtransaksi")).toLongLong();
    if (lines == 0) {
        std::fprintf(stderr, "bench_summary: no payments yet; run bench_cashbook once first\n");
        return 1;
    }
    std::fprintf(stderr, "bench_summary: %lld lines, %lld enrolments of school 3, takings to %s\n",
                 lines,
                 scalar(QStringLiteral("select count(*) from tperiode where kodesekolah=3 and "
                                       "kodethnpelajaran=:y"),
                        {{QStringLiteral("y"), g_year}})
                     .toLongLong(),
                 qPrintable(g_day.toString(Qt::ISODate)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
