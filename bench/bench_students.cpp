// The student picker's search on the scale database (50,000 students; one school and year
// holds about 5,000 enrolments), against a bare forward-only query of the same rows. Both are
// run alternately in one loop so that load on the machine hits them alike; wall time and the
// process's CPU time (the client's share: the server runs in other processes) are reported
// with their ratios.
#include "benchdb.h"
#include "context/windowcontext.h"
#include "data/allocatorsetting.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/statements.h"
#include "people/fdtsiswa.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <ctime>
#include <stdexcept>

namespace {

using namespace lumbara;

constexpr int kSchool = 3;
constexpr int kYear = 3;

// What the picker takes from the main window: the session and nothing else.
class BenchContext : public WindowContext
{
public:
    const SessionContext &session() const override { return m_session; }
    SharedLists &lists() override { return m_lists; }
    Dataset &reportUser() override { return m_dummy; }
    Dataset &reportLetterhead() override { return m_dummy; }
    void sendSms(const QString &) override { }
    bool runCommand(const QString &) override { return false; }
    bool isConnected() override { return true; }
    QString exeFolder() const override { return {}; }
    ServerSettings server() const override { return {}; }

private:
    SessionContext m_session {kSchool, kYear, 0};
    SharedLists m_lists;
    Dataset m_dummy;
};

qint64 processCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The statement the picker sends, read bare.
qint64 readBare(const QString &typed)
{
    QString sql = QStringLiteral("select * from qrdaftarsiswa where kode<>0 and "
                                 "kodesekolah=:sekolah and kodethnpelajaran=:thn");
    if (!typed.isEmpty())
        sql += QStringLiteral(" and (func_fold(noinduk) like :pola or func_fold(nama) like :pola)");
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":sekolah"), kSchool);
    q.bindValue(QStringLiteral(":thn"), kYear);
    if (!typed.isEmpty())
        q.bindValue(QStringLiteral(":pola"), searchPattern(typed));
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

void BM_PickerSearch(benchmark::State &state, const char *typed)
{
    BenchContext context;
    Tfdtsiswa picker(context, {});
    picker.show();
    picker.searchBox()->setText(QString::fromUtf8(typed));
    qint64 wall[2] = {}, cpu[2] = {};
    qint64 rows = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        qint64 c = processCpuNs();
        rows = readBare(QString::fromUtf8(typed));
        cpu[0] += processCpuNs() - c;
        wall[0] += t.nsecsElapsed();

        t.start();
        c = processCpuNs();
        picker.search(); // the rows into the grid's model, the columns fitted
        cpu[1] += processCpuNs() - c;
        wall[1] += t.nsecsElapsed();
        QCoreApplication::processEvents(); // painted outside the measure, as any list is
        if (picker.list()->recordCount() != rows)
            state.SkipWithError("the picker and the bare query disagree");
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = double(wall[0]) / 1e6 / n;
    state.counters["picker_ms"] = double(wall[1]) / 1e6 / n;
    state.counters["wall_ratio"] = double(wall[1]) / double(wall[0]);
    state.counters["bare_cpu_ms"] = double(cpu[0]) / 1e6 / n;
    state.counters["picker_cpu_ms"] = double(cpu[1]) / 1e6 / n;
    state.counters["cpu_ratio"] = double(cpu[1]) / double(cpu[0]);
}

void BM_DatasetOnly(benchmark::State &state)
{
    BenchContext context;
    Dataset list;
    DatasetModel model(&list);
    qint64 cpu[2] = {};
    for (auto _ : state) {
        qint64 c = processCpuNs();
        readBare({});
        cpu[0] += processCpuNs() - c;
        c = processCpuNs();
        openStudentSearch(list, StudentView::Daftar, context.session(), {});
        cpu[1] += processCpuNs() - c;
    }
    state.counters["cpu_ratio"] = double(cpu[1]) / double(cpu[0]);
    state.counters["bare_cpu_ms"] = double(cpu[0]) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_DatasetOnly)->Iterations(30);

BENCHMARK_CAPTURE(BM_PickerSearch, whole_list, "")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(BM_PickerSearch, name_fragment, "utami")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_PickerSearch, few_rows, "1234")->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    setUpAllocator(); // as the client starts
    QApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
