// "Import Data Siswa": workbooks made here in both formats, read, staged per session and
// placed in one transaction, against a real database.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "people/importwindow.h"
#include "people/workbookreader.h"
#include "shell/fmain.h"
#include "students/studentimport.h"
#include "suites.h"
#include "widgets/datagrid.h"
#include "widgets/scriptedprompt.h"
#include "workbooks.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace lumbara;
using lumbara::test::count;
using lumbara::test::SheetCell;
using lumbara::test::ShellFixture;
using lumbara::test::studentRow;
using lumbara::test::TestDatabase;
using lumbara::test::TestSheet;
using lumbara::test::ZeroPadded;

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

// The staged rows as "row|outcome|reason", nulls as "~".
QStringList outcomes(Dataset *staged)
{
    QStringList rows;
    for (int r = 0; r < staged->recordCount(); ++r)
        rows << QStringList {staged->valueAt(r, "baris").toString(),
                             text(staged->valueAt(r, "hasil")), text(staged->valueAt(r, "alasan"))}
                    .join(u'|');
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
    void everyRowEndsCreatedEnrolledOrRefused_data();
    void everyRowEndsCreatedEnrolledOrRefused();
    void stagedRowsAreReplacedRemovedAndRetried();
    void phoneNumbersAndNisnStayText();
    void workbooksOfASpreadsheetProgram_data();
    void workbooksOfASpreadsheetProgram();
    void readingCanBeStopped();
    void aWorkbookBeyondTheBoundIsRefused();
    void importPlacesEveryRowOnce();
    void eachWorkstationImportsItsOwnRows();

private:
    ImportWindow *openImport();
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

ImportWindow *TestStudentImport::openImport()
{
    return qobject_cast<ImportWindow *>(m_client.runCommand("AdvToolBar8"));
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

    ImportWindow *window = openImport();
    QVERIFY(window);
    QCOMPARE(window->openFile(path), warning.isEmpty());
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             warning.isEmpty() ? QStringList {} : QStringList {warning});
    QCOMPARE(stagedRows(window->staged()), staged);
    QCOMPARE(count("select count(*) from timportsiswa"), staged.size());
}

// Every row ends as one thing, with its row number: the rows that can be placed are placed,
// a refused row stays listed with its reason, before the import (right after "Open") and after.
void TestStudentImport::everyRowEndsCreatedEnrolledOrRefused_data()
{
    QTest::addColumn<QStringList>("row5");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown class") << QStringList {"25102", "", "Eka", "", "", "", "XII IPS"}
                                   << "Kelas \"XII IPS\" tidak ditemukan";
    // Card K-25102 is the card of another student, entered by hand with that code.
    QTest::newRow("card code taken") << QStringList {"K-25102", "", "Eka", "", "", "", "X IPA"}
                                     << "Kode Kartu \"K-25102\" sudah digunakan siswa lain";
    QTest::newRow("a date that is none")
        << QStringList {"25102", "", "Eka", "", "31/02/2010", "", "X IPA"}
        << "Tgl Lahir \"31/02/2010\" bukan tanggal";
    QTest::newRow("no name") << QStringList {"25102", "1234", "", "Sleman", "", "", "X IPA"}
                             << "Nama kosong";
    // Without one the card code would be empty: the student could never be scanned.
    QTest::newRow("no registration number")
        << QStringList {"", "1234", "Eka", "", "", "", "X IPA"} << "No. Induk kosong";
    QTest::newRow("the same number twice") << QStringList {"25101", "", "Eka", "", "", "", "X IPA"}
                                           << "No. Induk \"25101\" sama dengan baris 4";
    QTest::newRow("another student's number")
        << QStringList {"24999", "", "Eka", "", "", "", "X IPA"}
        << "No. Induk \"24999\" sudah dipakai siswa lain: Pemegang Kartu";
}

void TestStudentImport::everyRowEndsCreatedEnrolledOrRefused()
{
    QFETCH(QStringList, row5);
    QFETCH(QString, reason);
    execSql("delete from tperiode where kodesiswa in (select kode from tsiswa where noinduk in "
            "('25101', '25102'))");
    execSql("delete from tsiswa where noinduk in ('25101', '25102') or nama='Eka'");
    if (count("select count(*) from tsiswa where barcode='K-25102'") == 0)
        execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) "
                "values (1, 'K-25102', '24999', 'Pemegang Kartu')");
    const qint64 students = count("select count(*) from tsiswa");

    ImportWindow *window = openImport();
    QVERIFY(window->openFile(
        book("xlsx", studentBook({{"25101", "", "Dwi", "", "", "", "X IPA"}, row5}))));
    // Before: what each row would become.
    QCOMPARE(outcomes(window->staged()), (QStringList {"4|Baru|~", "5|Ditolak|" + reason}));
    QCOMPARE(window->summary()->text(), QString("Baru: 1    Ditolak: 1"));

    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {"Import 1 baris?\nBaru: 1\nSudah Ada: 0\nDitolak (tidak diimport): 1"});
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {"Import Selesai\nDibuat: 1    Ditolak: 1"});
    // After: the good row is a student; the refused one stays listed with its reason.
    QCOMPARE(count("select count(*) from tsiswa"), students + 1);
    QCOMPARE(count("select count(*) from qrdaftarsiswa where noinduk='25101' and nama='Dwi' and "
                   "kodethnpelajaran=1"),
             1);
    QCOMPARE(outcomes(window->staged()), (QStringList {"4|Dibuat|~", "5|Ditolak|" + reason}));
    // A second "Import" finds nothing left to place and says so.
    m_client.prompt().clear();
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {"Tidak Ada Baris Yang Dapat Diimport\n1 baris ditolak: lihat kolom "
                          "Keterangan."});
    QCOMPARE(count("select count(*) from tsiswa"), students + 1);
}

// "Open" replaces what this workstation staged; a row can be removed, and the corrected
// workbook opened and imported again.
void TestStudentImport::stagedRowsAreReplacedRemovedAndRetried()
{
    ImportWindow *window = openImport();
    const QString twice = book("xls",
                               studentBook({{"25401", "", "Joko", "", "", "", "X IPA"},
                                            {"25401", "", "Joko K.", "", "", "", "X IPA"},
                                            {"25402", "", "Kiki", "", "31/02/2010", "", "X IPA"}}));
    QVERIFY(window->openFile(twice));
    QVERIFY(window->openFile(twice));
    QCOMPARE(outcomes(window->staged()),
             (QStringList {"4|Baru|~", "5|Ditolak|No. Induk \"25401\" sama dengan baris 4",
                           "6|Ditolak|Tgl Lahir \"31/02/2010\" bukan tanggal"}));
    // The first Joko removed: the second is the first of his number now.
    window->grid()->selectRow(0);
    window->findChild<QPushButton *>("btnHapus")->click();
    QCOMPARE(outcomes(window->staged()),
             (QStringList {"5|Baru|~", "6|Ditolak|Tgl Lahir \"31/02/2010\" bukan tanggal"}));
    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25401' and nama='Joko K.'"), 1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25402'"), 0);

    // The corrected workbook: Joko K. is known now, Kiki is new.
    m_client.prompt().clear();
    QVERIFY(window->openFile(
        book("xlsx",
             studentBook({{"25401", "", "Joko K.", "", "", "", "X IPA"},
                          {"25402", "", "Kiki", "", "28/02/2010", "", "X IPA"}}))));
    QCOMPARE(outcomes(window->staged()),
             (QStringList {"4|Sudah Ada|sudah terdaftar di tahun ini", "5|Baru|~"}));
    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(outcomes(window->staged()),
             (QStringList {"4|Didaftarkan|sudah terdaftar di tahun ini", "5|Dibuat|~"}));
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25401'"), 1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25402' and "
                   "tgl_lahir='2010-02-28'"),
             1);
}

// Guardians' mobile numbers come in one form whatever the sheet holds (typed as a number, its 0
// lost; with +62, blanks or dashes); a number that cannot be one is kept and warned about. A
// NISN typed as a number keeps the leading zeros its format shows.
void TestStudentImport::phoneNumbersAndNisnStayText()
{
    TestSheet sheet {QStringLiteral("Siswa"), headings()};
    sheet.cells += studentRow(4, {"25501", "", "Lia", "", "", "", "X IPA"});
    sheet.cells += {{4, 9, 81234500003.0}, {4, 2, QVariant::fromValue(ZeroPadded {87003571, 10})}};
    sheet.cells += studentRow(
        5, {"25502", "0087003572", "Mira", "", "", "", "X IPA", "", "+62 812-3450-0004"});
    sheet.cells += studentRow(6, {"25503", "", "Nana", "", "", "", "X IPA", "", "0274 889 123"});
    ImportWindow *window = openImport();
    QVERIFY(window->openFile(book("xlsx", {sheet})));
    QCOMPARE(outcomes(window->staged()),
             (QStringList {"4|Baru|~", "5|Baru|~",
                           "6|Baru|No. HP Wali \"0274 889 123\" bukan nomor HP"}));
    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QStringList phones;
    for (int r = 0; r < window->staged()->recordCount(); ++r)
        phones << window->staged()->valueAt(r, "nohpwali").toString();
    QCOMPARE(phones, (QStringList {"081234500003", "081234500004", "0274 889 123"}));
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25501' and nohpwali='081234500003' "
                   "and nisn='0087003571'"),
             1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25502' and nohpwali='081234500004' "
                   "and nisn='0087003572'"),
             1);
}

// The workbook LibreOffice Calc saved (fixtures/README.md), in both formats: every case of a
// school office's sheet ends as one thing.
void TestStudentImport::workbooksOfASpreadsheetProgram_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << QString("xls");
    QTest::newRow("xlsx") << QString("xlsx");
}

void TestStudentImport::workbooksOfASpreadsheetProgram()
{
    QFETCH(QString, format);
    execSql("delete from tperiode where kodesiswa in (select kode from tsiswa where noinduk like "
            "'26.01%')");
    execSql("delete from tsiswa where noinduk like '26.01%'");
    execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) values "
            "(1, '26.0100', '26.0100', 'Pemilik Lama')");
    ImportWindow *window = openImport();
    QVERIFY(window->openFile(QStringLiteral(LUMBARA_WORKBOOK_FIXTURES "/siswa-kasus.") + format));
    QCOMPARE(outcomes(window->staged()),
             (QStringList {"4|Baru|~", "5|Ditolak|Tgl Lahir \"31/02/2010\" bukan tanggal",
                           "6|Ditolak|No. Induk \"26.0101\" sama dengan baris 4",
                           "7|Ditolak|No. Induk kosong",
                           "8|Ditolak|No. Induk \"26.0100\" sudah dipakai siswa lain: Pemilik Lama",
                           "9|Ditolak|Kelas \"XII IPS\" tidak ditemukan", "10|Baru|~"}));
    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {"Import Selesai\nDibuat: 2    Ditolak: 5"});
    // What the sheet shows: the NISN with its zeros, the mobile numbers in one form, the dates.
    QCOMPARE(count("select count(*) from qrdaftarsiswalengkap where noinduk='26.0101' and "
                   "nama='Ani Lestari' and nisn='0087003571' and nohpwali='081234500003' and "
                   "tgl_lahir='2010-03-05' and wali='Bpk. Slamet' and kodethnpelajaran=1"),
             1);
    QCOMPARE(count("select count(*) from qrdaftarsiswalengkap where noinduk='26.0110' and "
                   "nohpwali='081234500005' and tgl_lahir='2011-12-31' and kodeskelas=:k",
                   {{"k", m_classXI}}),
             1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk like '26.01%'"), 3);
}

// "Batal" in the progress box stops the reading: nothing is staged, what was staged stays.
void TestStudentImport::readingCanBeStopped()
{
    ImportWindow *window = openImport();
    QVERIFY(
        window->openFile(book("xlsx", studentBook({{"25601", "", "Oki", "", "", "", "X IPA"}}))));
    QVector<QStringList> many;
    for (int i = 0; i < 3000; ++i)
        many << QStringList {QString::number(27000 + i), "", "Siswa", "", "", "", "X IPA"};
    const QString big = book("xlsx", studentBook(many));
    // Pressed as soon as the box lets the user in.
    QTimer::singleShot(0, window, [window] {
        for (QProgressDialog *box : window->findChildren<QProgressDialog *>())
            box->cancel();
    });
    QVERIFY(!window->openFile(big));
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(outcomes(window->staged()), QStringList {"4|Baru|~"});
}

// A workbook whose sheet unpacks to far more than it weighs (a 1 GiB sheet in a few MB) is
// refused with a message before it is read, and one that hides its size is refused once the
// bound is reached; nothing is staged.
void TestStudentImport::aWorkbookBeyondTheBoundIsRefused()
{
    const QString bomb = m_dir.filePath("bom.xlsx");
    QProcess python;
    python.start("/usr/bin/python3",
                 {QStringLiteral(LUMBARA_WORKBOOK_FIXTURES "/make-bomb.py"), bomb,
                  QString::number(qint64(1) << 30)});
    QVERIFY(python.waitForFinished(120000));
    QCOMPARE(python.exitCode(), 0);
    QVERIFY(QFileInfo(bomb).size() < (qint64(8) << 20));
    ImportWindow *window = openImport();
    QVERIFY(!window->openFile(bomb));
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"File Excel Terlalu Besar: lembar kerja melebihi 192 MB"});
    QCOMPARE(window->staged()->recordCount(), 0);

    // A part that claims to be small is counted while it is unpacked: refused at the bound.
    const QString hidden = m_dir.filePath("bom-tersembunyi.xlsx");
    python.start("/usr/bin/python3",
                 {QStringLiteral(LUMBARA_WORKBOOK_FIXTURES "/make-bomb.py"), hidden,
                  QString::number(qint64(64) << 20), "--hide-size"});
    QVERIFY(python.waitForFinished(120000));
    QCOMPARE(python.exitCode(), 0);
    int rows = 0;
    const QString failure = readFirstWorksheet(hidden, {4, 1, 9},
                                               [&](int, const QVector<WorkbookCell> &) {
                                                   ++rows;
                                                   return true;
                                               },
                                               {}, {qint64(4) << 20, qint64(4) << 20});
    QVERIFY2(failure == "File Excel Terlalu Besar: lembar kerja melebihi 4 MB"
                 || failure == "File Bukan File Excel Yang Dapat Dibaca",
             qPrintable(failure));
    QVERIFY(rows <= 1);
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

    ImportWindow *window = openImport();
    // "Import" with nothing staged does nothing at all.
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().count(), 0);

    const QString path
        = book("xls",
               studentBook({{"25201", "", "Fajar", "", "", "", "x  ipa"},
                            {"25202", "0099", "Gita Sari", "Bantul", "17/08/2010", "", "XI IPA"}}));
    // Opened twice: the second replaces the first.
    QVERIFY(window->openFile(path));
    QVERIFY(window->openFile(path));
    QCOMPARE(window->staged()->recordCount(), 2);
    QCOMPARE(outcomes(window->staged()), (QStringList {"4|Sudah Ada|~", "5|Baru|~"}));
    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(outcomes(window->staged()), (QStringList {"4|Didaftarkan|~", "5|Dibuat|~"}));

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
    // A row as the workbook gives it: No. Induk, NISN, Nama, Tmp Lahir, Tgl Lahir, Alamat, Kelas.
    const ImportRow theirs {4, {"25301", {}, "Hadi", {}, {}, {}, "X IPA"}, {}};
    stageImportRows(studentWorkbook(), {theirs, theirs}, other);

    ImportWindow *window = openImport();
    QCOMPARE(window->staged()->recordCount(), 0);
    QVERIFY(
        window->openFile(book("xlsx", studentBook({{"25302", "", "Indah", "", "", "", "X IPA"}}))));
    QCOMPARE(window->staged()->recordCount(), 1);
    QCOMPARE(count("select count(*) from timportsiswa", {}, other), 2);

    m_client.prompt().answerConfirm(true);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information).size(), 1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25302'"), 1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25301'"), 0);
    QCOMPARE(count("select count(*) from timportsiswa", {}, other), 2);

    // The other workstation places its own rows into its school and year: the second row of
    // the same number is refused, naming the first.
    QCOMPARE(count("select func_inputsiswa_from_import(1, 2)", {}, other), 2);
    QCOMPARE(count("select count(*) from timportsiswa where hasil='Ditolak' and "
                   "alasan='No. Induk \"25301\" sama dengan baris 4'",
                   {}, other),
             1);
    QCOMPARE(count("select count(*) from qrdaftarsiswa where noinduk='25301' and "
                   "kodethnpelajaran=2"),
             1);
    QCOMPARE(count("select count(*) from tsiswa where noinduk='25301'"), 1);

    // What became of a row is the server's to say: a workstation that stages a row as placed,
    // or marks its staged rows so, is refused.
    const auto refusal = [](const char *sql) {
        try {
            execSql(QLatin1String(sql));
        } catch (const DbError &e) {
            return e.text();
        }
        return QString();
    };
    QVERIFY(refusal("insert into timportsiswa (baris, noinduk, nama, kelas, hasil) values "
                    "(4, '25303', 'Palsu', 'X IPA', 'Dibuat')")
                .contains("Hasil import hanya diisi oleh server"));
    QVERIFY(
        window->openFile(book("xlsx", studentBook({{"25304", "", "Rina", "", "", "", "X IPA"}}))));
    QVERIFY(refusal("update timportsiswa set hasil='Dibuat', alasan=null")
                .contains("Hasil import hanya diisi oleh server"));
    QCOMPARE(window->staged()->value("hasil").toString(), QStringLiteral("Baru"));
}

int runImportSuites(int argc, char **argv)
{
    TestStudentImport import;
    return QTest::qExec(&import, argc, argv);
}

#include "tst_studentimport.moc"
