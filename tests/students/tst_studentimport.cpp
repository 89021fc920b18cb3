// "Import Data Siswa": workbooks made here in both formats, read, staged per session and
// placed in one transaction, against a real database.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "shell/fmain.h"
#include "students/fimportdatasiswa.h"
#include "students/studentimport.h"
#include "suites.h"
#include "widgets/scriptedprompt.h"
#include "workbooks.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumbara;
using lumbara::test::count;
using lumbara::test::SheetCell;
using lumbara::test::ShellFixture;
using lumbara::test::studentRow;
using lumbara::test::TestDatabase;
using lumbara::test::TestSheet;

namespace {

QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("~");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// The staged rows as "row|B|C|...|J|date text", nulls as "~".
QStringList stagedRows(Dataset *staged)
{
    QStringList rows;
    for (int r = 0; r < staged->recordCount(); ++r) {
        QStringList values {staged->valueAt(r, "baris").toString()};
        for (const char *f : {"noinduk", "nisn", "nama", "tmp_lahir", "tgl_lahir", "alamat",
                              "kelas", "wali", "nohpwali", "tgl_lahir_teks"})
            values << text(staged->valueAt(r, QLatin1String(f)));
        rows << values.join(u'|');
    }
    return rows;
}

const QStringList kHeadings {"No. Induk", "NISN",  "Nama",      "Tmp Lahir",  "Tgl Lahir",
                             "Alamat",    "Kelas", "Nama Wali", "No. HP Wali"};

// Title and headings in rows 1 to 3, as the schools' template has them.
QVector<SheetCell> headings()
{
    QVector<SheetCell> cells {{1, 1, QString("DATA SISWA")}};
    cells += studentRow(3, kHeadings);
    return cells;
}

QVector<TestSheet> studentBook(const QVector<QStringList> &rowsFrom4)
{
    TestSheet sheet {QStringLiteral("Siswa"), headings()};
    for (int i = 0; i < rowsFrom4.size(); ++i)
        sheet.cells += studentRow(4 + i, rowsFrom4.at(i));
    return {sheet};
}

} // namespace

class TestStudentImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_client.tearDownSuite(); }
    void init();
    void cleanup() { m_client.stopClient(); }

    void readsTheFirstSheetFromRowFour_data();
    void readsTheFirstSheetFromRowFour();
    void rowThatCannotBePlacedLeavesNothing_data();
    void rowThatCannotBePlacedLeavesNothing();
    void importPlacesEveryRowOnce();
    void eachWorkstationImportsItsOwnRows();

private:
    Tfimportdatasiswa *openImport();
    QString book(const QString &format, const QVector<TestSheet> &sheets);

    ShellFixture m_client;
    QTemporaryDir m_dir;
    qint64 m_classX = 0;
    qint64 m_classXI = 0;
};

void TestStudentImport::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    registerAllWindows();
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('SMA Satu', true, 'Sleman'), "
            "('SMA Dua', true, 'Bantul')");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027'), ('2027/2028')");
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'X'), (1, 'XI'), (2, 'X')");
    execSql("insert into tmjurusan (kodesekolah, jurusan) values (1, 'IPA'), (2, 'IPA')");
    m_classX = scalar("insert into tskelas (kodesekolah, kodekelas, kodejurusan) "
                      "values (1, 1, 1) returning kode")
                   .toLongLong();
    m_classXI = scalar("insert into tskelas (kodesekolah, kodekelas, kodejurusan) "
                       "values (1, 2, 1) returning kode")
                    .toLongLong();
    // The other school has a class of the same label: never chosen for school 1.
    execSql("insert into tskelas (kodesekolah, kodekelas, kodejurusan) values (2, 3, 2)");
}

void TestStudentImport::init()
{
    m_client.startClient();
    m_client.main().session() = {1, 1, 0};
}

Tfimportdatasiswa *TestStudentImport::openImport()
{
    return qobject_cast<Tfimportdatasiswa *>(m_client.runCommand("AdvToolBar8"));
}

QString TestStudentImport::book(const QString &format, const QVector<TestSheet> &sheets)
{
    static int n = 0;
    const QString path = m_dir.filePath(QString("siswa%1.%2").arg(++n).arg(format));
    if (!lumbara::test::writeWorkbook(format, path, sheets))
        qFatal("cannot write the test workbook %s", qPrintable(path));
    return path;
}

void TestStudentImport::readsTheFirstSheetFromRowFour_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("staged");
    QTest::addColumn<QString>("warning");

    const QStringList mixed {
        "4|25001|0012|Ani Lestari|Sleman|2010-03-05|Jl. Mawar 1|X IPA|Bpk. Slamet|0812|~",
        "6|25002|~|Budi|~|2011-03-05|~|X IPA|~|~|~",
        "8|25003|~|Citra|~|~|~|XI IPA|~|~|kemarin",
        "10|25004|~|Dodi|~|2011-12-31|~|X IPA|~|~|~",
    };
    for (const QString format : {"xls", "xlsx"}) {
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(format + " " + name)) << format << QString(name);
        };
        row("headings only") << QStringList {} << QString();
        row("blanks, Null, dates, second sheet") << mixed << QString();
        row("not a workbook") << QStringList {} << "File Bukan File Excel Yang Dapat Dibaca";
        row("row that cannot be read")
            << QStringList {}
            << "Baris Berikut Tidak Dapat Dibaca, Tidak Ada Data Yang Dimasukkan:\n"
               "Baris 5 Kolom D (Nama): lebih dari 150 huruf";
    }
}

void TestStudentImport::readsTheFirstSheetFromRowFour()
{
    QFETCH(QString, format);
    QFETCH(QString, kind);
    QFETCH(QStringList, staged);
    QFETCH(QString, warning);

    QString path;
    if (kind == "headings only") {
        path = book(format, studentBook({}));
    } else if (kind == "not a workbook") {
        path = m_dir.filePath("bukan." + format);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("No. Induk;Nama\n25001;Ani\n");
    } else if (kind == "row that cannot be read") {
        path = book(format,
                    studentBook({{"25001", "", "Ani", "", "", "", "X IPA"},
                                 {"25002", "", QString(151, u'a'), "", "", "", "X IPA"}}));
    } else {
        TestSheet first {"Siswa", headings()};
        first.cells += studentRow(4,
                                  {"", "0012", "  Ani Lestari  ", "Sleman", "", "Jl. Mawar 1",
                                   "X IPA ", " Bpk. Slamet", "0812"});
        // A registration number typed as a number, a date cell.
        first.cells += {{4, 1, 25001.0}, {4, 5, QDate(2010, 3, 5)}};
        // Row 5 is blank; row 6 has "Null" (also with blanks) and a date typed as text.
        first.cells
            += studentRow(6, {"25002", "Null", "Budi", " Null ", "05/03/2011", "", "X IPA"});
        // Row 7 has only blanks and "Null": no student.
        first.cells += studentRow(7, {"   ", "Null", "", "", "", "", " "});
        // A text in the date column is kept to be reported when the rows are placed.
        first.cells += studentRow(8, {"25003", "", "Citra", "", "kemarin", "", "XI IPA"});
        // Column A is not read.
        first.cells += {{9, 0, QString("catatan")}};
        first.cells += studentRow(10, {"25004", "", "Dodi", "", "2011-12-31", "", "X IPA"});
        TestSheet second {"Lain", headings()};
        second.cells += studentRow(4, {"99001", "", "Bukan Siswa", "", "", "", "X IPA"});
        path = book(format, {first, second});
    }

    Tfimportdatasiswa *window = openImport();
    QVERIFY(window);
    QCOMPARE(window->openFile(path), warning.isEmpty());
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             warning.isEmpty() ? QStringList {} : QStringList {warning});
    QCOMPARE(stagedRows(window->staged()), staged);
    QCOMPARE(count("select count(*) from timportsiswa"), staged.size());
}

void TestStudentImport::rowThatCannotBePlacedLeavesNothing_data()
{
    QTest::addColumn<QStringList>("row5");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown class") << QStringList {"25102", "", "Eka", "", "", "", "XII IPS"}
                                   << "Baris 5: Kelas \"XII IPS\" tidak ditemukan";
    // Card K-25102 is the card of another student, entered by hand with that code.
    QTest::newRow("card code taken")
        << QStringList {"K-25102", "", "Eka", "", "", "", "X IPA"}
        << "Baris 5: Kode Kartu \"K-25102\" sudah digunakan siswa lain";
    QTest::newRow("text in the date column")
        << QStringList {"25102", "", "Eka", "", "sekitar 2010", "", "X IPA"}
        << "Baris 5: Tgl Lahir \"sekitar 2010\" bukan tanggal";
    QTest::newRow("no name") << QStringList {"25102", "1234", "", "Sleman", "", "", "X IPA"}
                             << "Baris 5: Nama kosong";
}

void TestStudentImport::rowThatCannotBePlacedLeavesNothing()
{
    QFETCH(QStringList, row5);
    QFETCH(QString, error);
    if (count("select count(*) from tsiswa where barcode='K-25102'") == 0)
        execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) "
                "values (1, 'K-25102', '24999', 'Pemegang Kartu')");
    const qint64 students = count("select count(*) from tsiswa");
    const qint64 enrolments = count("select count(*) from tperiode");

    Tfimportdatasiswa *window = openImport();
    QVERIFY(window->openFile(
        book("xlsx", studentBook({{"25101", "", "Dwi", "", "", "", "X IPA"}, row5}))));
    QCOMPARE(window->staged()->recordCount(), 2);
    QPushButton *import = window->findChild<QPushButton *>("btnImport");
    m_client.prompt().expectError(error);
    import->click();

    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY2(m_client.prompt().last().contains(error), qPrintable(m_client.prompt().last()));
    // Not even the row before it stays.
    QCOMPARE(count("select count(*) from tsiswa"), students);
    QCOMPARE(count("select count(*) from tperiode"), enrolments);
    // The stage keeps both rows, to be imported once the cause is put right.
    QCOMPARE(window->staged()->recordCount(), 2);
    QCOMPARE(count("select count(*) from timportsiswa"), 2);
}

void TestStudentImport::importPlacesEveryRowOnce()
{
    // 25201 is already a student of the school, enrolled next year only.
    const qint64 existing = scalar("insert into tsiswa (kodesekolah, barcode, noinduk, nama) "
                                   "values (1, '25201', '25201', 'Fajar') returning kode")
                                .toLongLong();
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
            "values (2, 1, :s, :k)",
            {{"s", existing}, {"k", m_classXI}});
    const qint64 students = count("select count(*) from tsiswa");

    Tfimportdatasiswa *window = openImport();
    // "Import" with nothing staged does nothing at all.
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().count(), 0);

    const QString path
        = book("xls",
               studentBook({{"25201", "", "Fajar", "", "", "", "x  ipa"},
                            {"25202", "0099", "Gita Sari", "Bantul", "17/08/2010", "", "XI IPA"}}));
    QVERIFY(window->openFile(path));
    QVERIFY(window->openFile(path));
    QCOMPARE(window->staged()->recordCount(), 4);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(window->staged()->recordCount(), 0);

    // One new student; the one already in the school is enrolled, not created again.
    QCOMPARE(count("select count(*) from tsiswa"), students + 1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25202' and barcode='25202' and "
                   "nama='Gita Sari' and nisn='0099' and tmp_lahir='Bantul' and "
                   "tgl_lahir='2010-08-17' and kodesekolah=1"),
             1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25201'"), 1);
    QCOMPARE(count("select count(*) from qrdaftarsiswa where kodesekolah=1 and "
                   "kodethnpelajaran=1 and noinduk='25201' and kodeskelas=:k",
                   {{"k", m_classX}}),
             1);
    QCOMPARE(count("select count(*) from qrdaftarsiswa where kodesekolah=1 and "
                   "kodethnpelajaran=1 and noinduk='25202' and kodeskelas=:k",
                   {{"k", m_classXI}}),
             1);
    // His enrolment of next year is untouched.
    QCOMPARE(count("select kodeskelas from tperiode where kodesiswa=:s and kodethnpelajaran=2",
                   {{"s", existing}}),
             m_classXI);
}

void TestStudentImport::eachWorkstationImportsItsOwnRows()
{
    // A second workstation stages its workbook on its own connection at the same time.
    auto closeOther = qScopeGuard([] { QSqlDatabase::removeDatabase("ws2"); });
    QSqlDatabase other = m_client.db().openConnection("ws2");
    StagedStudent theirs;
    theirs.baris = 4;
    theirs.noinduk = "25301";
    theirs.nama = "Hadi";
    theirs.kelas = "X IPA";
    stageStudents({theirs, theirs}, other);

    Tfimportdatasiswa *window = openImport();
    QCOMPARE(window->staged()->recordCount(), 0);
    QVERIFY(
        window->openFile(book("xlsx", studentBook({{"25302", "", "Indah", "", "", "", "X IPA"}}))));
    QCOMPARE(window->staged()->recordCount(), 1);
    QCOMPARE(count("select count(*) from timportsiswa", {}, other), 2);

    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25302'"), 1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25301'"), 0);
    QCOMPARE(count("select count(*) from timportsiswa", {}, other), 2);

    // The other workstation places its own rows into its school and year.
    QCOMPARE(count("select func_inputsiswa_from_import(1, 2)", {}, other), 2);
    QCOMPARE(count("select count(*) from qrdaftarsiswa where noinduk='25301' and "
                   "kodethnpelajaran=2"),
             1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25301'"), 1);
}

int runImportSuites(int argc, char **argv)
{
    TestStudentImport import;
    return QTest::qExec(&import, argc, argv);
}

#include "tst_studentimport.moc"
