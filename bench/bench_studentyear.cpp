// A school of 5,000 students promoted through the "Naik Kelas" window, and a workbook of 10,000
// new students read (alone), and read, staged, looked at and placed the way the import window
// does it, against a bare COPY of the same rows; each against bare statements of the same rows.
// A workbook whose sheet unpacks to 1 GiB while claiming 1,000 bytes is read once first, and
// the process's peak memory after it shows the reader's bound. Every run is rolled back, so each
// iteration meets the same data.
// The school, its classes and its 5,000 enrolments are made once in a school of their own on
// the benchmark database (LUMBARA_BENCH_DB, default lumbara_scale).
#include "benchdb.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/workbookreader.h"
#include "students/fnaikkelas.h"
#include "students/studentimport.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <stdexcept>

namespace {

using namespace lumbara;

// Measures promotion and import against a real database, with setUpSchool() preparing everything
// the benchmarks share before the first one runs. It leaves the codes and file paths in the one
// School that school() returns, and the benchmarks only read them. Those that write do so inside
// rolledBack(), so their checks must stand within the work, while its rows still exist. A check
// that fails throws std::runtime_error, which ends the run instead of reporting a time for work
// not done.
constexpr int kStudents = 5000;
constexpr int kImported = 10000;

// The process's peak resident memory so far, in MB.
double peakMb()
{
    // VmHWM is a line such as "VmHWM:   204800 kB": cutting the six characters of the name and
    // trimming leaves "204800 kB", whose first word divided by 1024 gives 200 MB. Where /proc or
    // the line is absent the result is 0, which means unknown.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A type of its own lets rolledBack() tell the planned end of a run from a real failure.
struct Undo : std::exception
{
};

// Runs the work in one transaction and rolls it back.
template<typename F> void rolledBack(F work)
{
    // The exception is what keeps runInTransaction() from committing. Only Undo is swallowed here;
    // a database error or a failed check inside the work goes on to the caller.
    try {
        runInTransaction([&] {
            work();
            throw Undo();
        });
    } catch (const Undo &) { }
}

// The least a window needs to run without the main window: a session, one shared list and empty
// report datasets. It must outlive the windows built on it, as they are handed a reference.
class BenchContext : public WindowContext
{
public:
    BenchContext(qint32 school, qint32 year)
        : m_session {school, year, 0}
    {
        // Only the class list is set. The benchmark reaches the same Dataset through lists(), so a
        // row it makes current there is current for the window too.
        m_lists.adosettingkelas = &m_classes;
    }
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
    SessionContext m_session;
    SharedLists m_lists;
    Dataset m_classes;
    Dataset m_dummy;
};

struct School
{
    // Zero means not found: scalar() on an empty or null result converts to 0, which setUpSchool()
    // tests for the school and the next year.
    qint64 school = 0, year = 0, nextYear = 0, classA = 0, classB = 0;
    QString workbook;
    QString csv;
    QString bomb;
};

School &school()
{
    static School s;
    return s;
}

QTemporaryDir &folder()
{
    // Made on first use and removed with its files when the process ends, so the paths kept in
    // School hold for the whole run.
    static QTemporaryDir dir;
    return dir;
}

void setUpSchool()
{
    School &s = school();
    s.school = scalar("select kode from tmsekolah where sekolah='Bench Naik Kelas'").toLongLong();
    // The school is looked up by name, so these inserts run and are committed once per database.
    // They share a transaction: a failure halfway leaves no school behind that a later run would
    // take for complete.
    if (s.school == 0) {
        runInTransaction([&] {
            s.school = scalar("insert into tmsekolah (sekolah) values ('Bench Naik Kelas') "
                              "returning kode")
                           .toLongLong();
            execSql("insert into tmkelas (kodesekolah, kelas) values (:s, 'A'), (:s, 'B')",
                    {{"s", s.school}});
            // One tskelas row for each of the two classes; enrolments refer to these codes, not to
            // those of tmkelas.
            execSql("insert into tskelas (kodesekolah, kodekelas) select :s, kode from tmkelas "
                    "where kodesekolah=:s",
                    {{"s", s.school}});
            execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) select :s, "
                    "'BNK' || i, 'BNK' || i, 'Siswa ' || i from generate_series(1, :n) i",
                    {{"s", s.school}, {"n", kStudents}});
        });
    }
    // Row 0 is passed over, and the next year is the lowest code above the first: with codes 0, 3,
    // 4 and 7 the pair is 3 and 4.
    s.year = scalar("select min(kode) from tmthnpelajaran where kode<>0").toLongLong();
    s.nextYear = scalar("select min(kode) from tmthnpelajaran where kode>:y", {{"y", s.year}})
                     .toLongLong();
    // The lowest and the highest code are two different classes because the school was given two.
    s.classA = scalar("select min(kode) from tskelas where kodesekolah=:s", {{"s", s.school}})
                   .toLongLong();
    s.classB = scalar("select max(kode) from tskelas where kodesekolah=:s", {{"s", s.school}})
                   .toLongLong();
    if (s.nextYear == 0)
        throw std::runtime_error("the benchmark database needs two academic years");
    // Runs at every start, so enrolments that are already there are kept by the conflict clause
    // and those missing are added, all in class A of the first year.
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, ispilih) "
            "select :y, :s, kode, :k, true from tsiswa where kodesekolah=:s "
            "on conflict do nothing",
            {{"y", s.year}, {"s", s.school}, {"k", s.classA}});
    // Starts the promotion from enrolments not yet marked; BM_PromoteBareInserts sets this same
    // flag.
    execSql("update tperiode set ispost=false where kodesekolah=:s", {{"s", s.school}});

    // The workbook of a new school year: 10,000 new students, class "A"; the same rows as CSV
    // for the bare COPY.
    s.workbook = folder().filePath("siswa.xlsx");
    s.csv = folder().filePath("siswa.csv");
    QFile csv(s.csv);
    if (!csv.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the CSV");
    lxw_workbook *book = workbook_new(s.workbook.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "Siswa");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (int i = 0; i < kImported; ++i) {
        // Rows count from 0 in the writer, so the first student stands in the sheet's fourth row.
        // Column 2 stays empty.
        const auto r = lxw_row_t(3 + i);
        // The prefix BIM keeps the new students apart from the enrolled BNK ones; the bare
        // statements select on it.
        const QByteArray n = "BIM" + QByteArray::number(i);
        csv.write(QByteArray::number(s.school) + ',' + n + ',' + n + ",Siswa Baru " + n + ",Sleman,"
                  + QDate(2010, 1 + i % 12, 1 + i % 28).toString(Qt::ISODate).toLatin1()
                  + ",Jl. Mawar,Wali,0812\n");
        worksheet_write_string(ws, r, 1, n.constData(), nullptr);
        worksheet_write_string(ws, r, 3, ("Siswa Baru " + n).constData(), nullptr);
        worksheet_write_string(ws, r, 4, "Sleman", nullptr);
        // The same date as in the CSV line. Days stop at 28, so every month accepts them: i = 30
        // gives month 7 and day 3, 3 July 2010.
        lxw_datetime d = {2010, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 5, &d, date);
        worksheet_write_string(ws, r, 6, "Jl. Mawar", nullptr);
        worksheet_write_string(ws, r, 7, "A", nullptr);
        worksheet_write_string(ws, r, 8, "Wali", nullptr);
        // Written as text, since a number would lose the leading zero.
        worksheet_write_string(ws, r, 9, "0812", nullptr);
    }
    // The workbook reaches the disk only here, and closing the CSV flushes it; both must happen
    // before a benchmark reads them.
    workbook_close(book);
    csv.close();
    // The server reads the CSV itself.
    QFile::setPermissions(s.csv, QFile::permissions(s.csv) | QFileDevice::ReadOther);
    // A temporary folder is open to its owner alone. The server runs as another user as a rule and
    // needs to pass through the folder as well as read the file, and it must see the same file
    // system.
    QFile::setPermissions(folder().path(),
                          QFile::permissions(folder().path()) | QFileDevice::ExeOther
                              | QFileDevice::ReadOther);

    s.bomb = folder().filePath("bom.xlsx");
    QProcess python;
    // The size passed is 2^30 = 1,073,741,824 bytes, and the script gets up to five minutes. It
    // runs as a separate process, so its memory does not count in peakMb().
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(LUMBARA_MAKE_BOMB), s.bomb, QString::number(qint64(1) << 30),
                  QStringLiteral("--hide-size")});
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        throw std::runtime_error("cannot write the bomb workbook");
}

// Passes only when the reader refuses the workbook. The row callback always returns true, so the
// refusal has to come from the reader itself, and its message becomes the label.
void BM_ReadBomb(benchmark::State &state)
{
    for (auto _ : state) {
        int rows = 0;
        const QString failure
            = readFirstWorksheet(school().bomb, {4, 1, 9}, [&](int, const QVector<WorkbookCell> &) {
                  ++rows;
                  return true;
              });
        if (failure.isEmpty())
            throw std::runtime_error("the bomb was read");
        state.SetLabel(failure.toStdString());
    }
    // The peak never falls during a process, so this figure means something only while no heavier
    // benchmark has run before it.
    state.counters["peak_MB"] = peakMb();
}

void BM_ReadWorkbook(benchmark::State &state)
{
    for (auto _ : state) {
        const ImportSheet sheet = readImportSheet(school().workbook, studentWorkbook());
        if (sheet.rows.size() != kImported)
            throw std::runtime_error("workbook not read");
    }
    // The rate is multiplied by the iterations and divided by the time: 10,000 rows at half a
    // second each iteration shows 20,000 rows per second.
    state.counters["rows_per_s"]
        = benchmark::Counter(double(kImported), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportWorkbook(benchmark::State &state)
{
    const School &s = school();
    for (auto _ : state) {
        rolledBack([&] {
            const ImportSheet book = readImportSheet(s.workbook, studentWorkbook());
            if (book.rows.size() != kImported)
                throw std::runtime_error("workbook not read");
            // As the window: the stage replaced, every row looked at, then placed in batches.
            execSql("delete from timportsiswa");
            // The delete before this is part of the transaction too, so rows somebody had staged
            // come back with the rollback.
            stageImportRows(studentWorkbook(), book.rows);
            const Params at {{"s", s.school}, {"y", s.nextYear}};
            scalar("select func_periksa_import_siswa(:s, :y)", at);
            qint64 placed = 0;
            // A batch of fewer than 1,000 ends the loop. With all 10,000 placed, ten calls return
            // 1,000 and an eleventh returns 0.
            for (;;) {
                const qint64 n
                    = scalar("select func_inputsiswa_from_import(:s, :y, 1000)", at).toLongLong();
                placed += n;
                if (n < 1000)
                    break;
            }
            if (scalar("select count(*) from timportsiswa where hasil='Dibuat'").toLongLong()
                != kImported)
                throw std::runtime_error("not every row was created");
        });
    }
    state.counters["students"] = kImported;
}

void BM_ImportCopy(benchmark::State &state)
{
    const School &s = school();
    for (auto _ : state) {
        rolledBack([&] {
            // COPY takes no bound values for its file name, so the path is put into the text.
            execSql(QStringLiteral("copy tsiswa (kodesekolah, barcode, noinduk, nama, tmp_lahir, "
                                   "tgl_lahir, alamat, wali, nohpwali) from '%1' with (format "
                                   "csv)")
                        .arg(s.csv));
            execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
                    "select :y, :s, kode, :k from tsiswa where kodesekolah=:s and "
                    "noinduk like 'BIM%'",
                    {{"y", s.nextYear}, {"s", s.school}, {"k", s.classA}});
        });
    }
    state.counters["students"] = kImported;
}

void BM_ImportBareInserts(benchmark::State &state)
{
    const School &s = school();
    for (auto _ : state) {
        rolledBack([&] {
            // The series runs from 0 to 9,999 to give the same BIM numbers as the workbook. Birth
            // dates differ from it: i % 300 days after 1 January 2010, at the latest 27 October.
            execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama, tmp_lahir, "
                    "tgl_lahir, alamat, wali, nohpwali) select :s, 'BIM' || i, 'BIM' || i, "
                    "'Siswa Baru BIM' || i, 'Sleman', date '2010-01-01' + i % 300, "
                    "'Jl. Mawar', 'Wali', '0812' from generate_series(0, :n - 1) i",
                    {{"s", s.school}, {"n", kImported}});
            execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
                    "select :y, :s, kode, :k from tsiswa where kodesekolah=:s and "
                    "noinduk like 'BIM%'",
                    {{"y", s.nextYear}, {"s", s.school}, {"k", s.classA}});
        });
    }
}

void BM_PromoteWindow(benchmark::State &state)
{
    const School &s = school();
    BenchContext context(qint32(s.school), qint32(s.year));
    ScopedScriptedPrompt prompt;
    for (auto _ : state) {
        // A new window for every iteration, so no choice or listed row carries over; building it
        // is part of the time measured.
        Tfnaikkelas window(context);
        rolledBack([&] {
            Dataset *classes = context.lists().adosettingkelas;
            // The class to promote has to be the current row before prosesNaikKelas() lists its
            // students; the count after it shows that the right class was taken.
            classes->locate("kode", s.classA);
            window.prosesNaikKelas();
            if (window.list()->recordCount() != kStudents)
                throw std::runtime_error("class not listed");
            LookupCombo *year = window.yearBox(Tfnaikkelas::Promotion);
            // choose() takes a position in the list and not a code, so the row holding the code is
            // searched for, here and for the class below.
            for (int r = 0; r < year->list()->recordCount(); ++r)
                if (year->list()->valueAt(r, "kode").toLongLong() == s.nextYear)
                    year->choose(r);
            for (int r = 0; r < classes->recordCount(); ++r)
                if (classes->valueAt(r, "kode").toLongLong() == s.classB)
                    window.newClassBox()->choose(r);
            window.post();
        });
    }
}

void BM_PromoteBareInserts(benchmark::State &state)
{
    const School &s = school();
    for (auto _ : state) {
        rolledBack([&] {
            // Copies the class's enrolments into the next year and class B, then marks the old
            // ones, with none of the window's steps in between.
            execSql("insert into tperiode (kodesekolah, kodethnpelajaran, kodesiswa, "
                    "kodeskelas, isaktif) select :s, :y2, kodesiswa, :k2, true from tperiode "
                    "where kodesekolah=:s and kodethnpelajaran=:y and kodeskelas=:k",
                    {{"s", s.school},
                     {"y", s.year},
                     {"y2", s.nextYear},
                     {"k", s.classA},
                     {"k2", s.classB}});
            execSql("update tperiode set ispost=true where kodesekolah=:s and "
                    "kodethnpelajaran=:y and kodeskelas=:k",
                    {{"s", s.school}, {"y", s.year}, {"k", s.classA}});
        });
    }
}

// Benchmarks run in the order registered, so this one stays first for its peak to be its own. The
// fixed iteration counts keep the library from repeating the slow runs to reach a minimum time.
BENCHMARK(BM_ReadBomb)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportBareInserts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PromoteWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PromoteBareInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform when constructed, so this comes first. Without a choice by
    // the caller the windows are drawn offscreen and need no display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!lumbara::bench::openBenchDatabase())
        return 1;
    setUpSchool();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
