// Opening a large student list through Dataset into a DatasetModel, against the same query
// read with a bare QSqlQuery. Runs on the scale database (bench/run prepares it).
// Time is wall clock; CPU is this process's, that is the client's: the server's share of the
// wall time is the same for both readers and hides the client's cost.
#include "data/allocatorsetting.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

const char *kSql = "select * from qrdaftarsiswalengkap where kodethnpelajaran=3 and kode<>0 "
                   "order by kode limit 10000";

qint64 readPlain()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(kSql)))
        qFatal("%s", qPrintable(q.lastError().text()));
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

qint64 readDataset()
{
    lumbara::Dataset ds;
    lumbara::DatasetModel model(&ds);
    ds.open(QString::fromLatin1(kSql));
    return model.rowCount();
}

void BM_PlainQSqlQuery(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state)
        rows = readPlain();
    state.counters["rows"] = double(rows);
    state.counters["rows/s"]
        = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DatasetIntoModel(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state)
        rows = readDataset();
    state.counters["rows"] = double(rows);
    state.counters["rows/s"]
        = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

qint64 cpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Both readers alternated in one loop, so that load on the machine hits them alike. Counters:
// wall and client CPU milliseconds of each, and dataset over plain for both.
void BM_Ratio(benchmark::State &state)
{
    qint64 plainNs = 0, datasetNs = 0, plainCpu = 0, datasetCpu = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        qint64 c = cpuNs();
        t.start();
        benchmark::DoNotOptimize(readPlain());
        plainNs += t.nsecsElapsed();
        plainCpu += cpuNs() - c;
        c = cpuNs();
        t.start();
        benchmark::DoNotOptimize(readDataset());
        datasetNs += t.nsecsElapsed();
        datasetCpu += cpuNs() - c;
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = double(plainNs) / 1e6 / n;
    state.counters["dataset_ms"] = double(datasetNs) / 1e6 / n;
    state.counters["plain_cpu_ms"] = double(plainCpu) / 1e6 / n;
    state.counters["dataset_cpu_ms"] = double(datasetCpu) / 1e6 / n;
    state.counters["ratio"] = double(datasetNs) / double(plainNs);
    state.counters["cpu_ratio"] = double(datasetCpu) / double(plainCpu);
}

BENCHMARK(BM_PlainQSqlQuery)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DatasetIntoModel)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Ratio)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // As the client does at start-up.
    lumbara::setUpAllocator();
    QCoreApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL");
    db.setHostName(qEnvironmentVariable("PGHOST", "localhost"));
    db.setPort(qEnvironmentVariable("PGPORT", "5432").toInt());
    db.setUserName(qEnvironmentVariable("PGUSER", "postgres"));
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    db.setDatabaseName(qEnvironmentVariable("LUMBARA_BENCH_DB", "lumbara_scale"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the scale database: %s\n",
                     qPrintable(db.lastError().text()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
