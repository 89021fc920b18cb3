// A school of 5,000 students: its workbook imported through the reader, the stage and the
// placing function, and its promotion run through the "Naik Kelas" window, each against bare
// inserts of the same rows. Every run is rolled back, so each iteration meets the same data.
// The school, its classes and its 5,000 enrolments are made once in a school of their own on
// the benchmark database (LUMBARA_BENCH_DB, default lumbara_scale).
#include "benchdb.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "students/fnaikkelas.h"
#include "students/studentimport.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <stdexcept>

namespace {

using namespace lumbara;

constexpr int kStudents = 5000;

struct Undo : std::exception
{
};

// Runs the work in one transaction and rolls it back.
template<typename F> void rolledBack(F work)
{
    try {
        runInTransaction([&] {
            work();
            throw Undo();
        });
    } catch (const Undo &) { }
}

class BenchContext : public WindowContext
{
public:
    BenchContext(qint32 school, qint32 year)
        : m_session {school, year, 0}
    {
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
    qint64 school = 0, year = 0, nextYear = 0, classA = 0, classB = 0;
    QString workbook;
};

School &school()
{
    static School s;
    return s;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void setUpSchool()
{
    School &s = school();
    s.school = scalar("select kode from tmsekolah where sekolah='Bench Naik Kelas'").toLongLong();
    if (s.school == 0) {
        runInTransaction([&] {
            s.school = scalar("insert into tmsekolah (sekolah) values ('Bench Naik Kelas') "
                              "returning kode")
                           .toLongLong();
            execSql("insert into tmkelas (kodesekolah, kelas) values (:s, 'A'), (:s, 'B')",
                    {{"s", s.school}});
            execSql("insert into tskelas (kodesekolah, kodekelas) select :s, kode from tmkelas "
                    "where kodesekolah=:s",
                    {{"s", s.school}});
            execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) select :s, "
                    "'BNK' || i, 'BNK' || i, 'Siswa ' || i from generate_series(1, :n) i",
                    {{"s", s.school}, {"n", kStudents}});
        });
    }
    s.year = scalar("select min(kode) from tmthnpelajaran where kode<>0").toLongLong();
    s.nextYear = scalar("select min(kode) from tmthnpelajaran where kode>:y", {{"y", s.year}})
                     .toLongLong();
    s.classA = scalar("select min(kode) from tskelas where kodesekolah=:s", {{"s", s.school}})
                   .toLongLong();
    s.classB = scalar("select max(kode) from tskelas where kodesekolah=:s", {{"s", s.school}})
                   .toLongLong();
    if (s.nextYear == 0)
        throw std::runtime_error("the benchmark database needs two academic years");
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, ispilih) "
            "select :y, :s, kode, :k, true from tsiswa where kodesekolah=:s "
            "on conflict do nothing",
            {{"y", s.year}, {"s", s.school}, {"k", s.classA}});
    execSql("update tperiode set ispost=false where kodesekolah=:s", {{"s", s.school}});

    // The workbook of a new school year: 5,000 new students, class "A".
    s.workbook = folder().filePath("siswa.xlsx");
    lxw_workbook *book = workbook_new(s.workbook.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "Siswa");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (int i = 0; i < kStudents; ++i) {
        const auto r = lxw_row_t(3 + i);
        const QByteArray n = "BIM" + QByteArray::number(i);
        worksheet_write_string(ws, r, 1, n.constData(), nullptr);
        worksheet_write_string(ws, r, 3, ("Siswa Baru " + n).constData(), nullptr);
        worksheet_write_string(ws, r, 4, "Sleman", nullptr);
        lxw_datetime d = {2010, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 5, &d, date);
        worksheet_write_string(ws, r, 6, "Jl. Mawar", nullptr);
        worksheet_write_string(ws, r, 7, "A", nullptr);
        worksheet_write_string(ws, r, 8, "Wali", nullptr);
        worksheet_write_string(ws, r, 9, "0812", nullptr);
    }
    workbook_close(book);
}

void BM_ImportWorkbook(benchmark::State &state)
{
    const School &s = school();
    for (auto _ : state) {
        rolledBack([&] {
            const StudentWorkbook book = readStudentWorkbook(s.workbook);
            if (book.rows.size() != kStudents)
                throw std::runtime_error("workbook not read");
            stageStudents(book.rows);
            scalar("select func_inputsiswa_from_import(:s, :y)",
                   {{"s", s.school}, {"y", s.nextYear}});
        });
    }
    state.counters["students"] = kStudents;
}

void BM_ImportBareInserts(benchmark::State &state)
{
    const School &s = school();
    for (auto _ : state) {
        rolledBack([&] {
            execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama, tmp_lahir, "
                    "tgl_lahir, alamat, wali, nohpwali) select :s, 'BIM' || i, 'BIM' || i, "
                    "'Siswa Baru BIM' || i, 'Sleman', date '2010-01-01' + i % 300, "
                    "'Jl. Mawar', 'Wali', '0812' from generate_series(0, :n - 1) i",
                    {{"s", s.school}, {"n", kStudents}});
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
        Tfnaikkelas window(context);
        rolledBack([&] {
            Dataset *classes = context.lists().adosettingkelas;
            classes->locate("kode", s.classA);
            window.prosesNaikKelas();
            if (window.list()->recordCount() != kStudents)
                throw std::runtime_error("class not listed");
            LookupCombo *year = window.yearBox(Tfnaikkelas::Promotion);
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

BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportBareInserts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PromoteWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PromoteBareInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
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
