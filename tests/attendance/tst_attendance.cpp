// Teacher attendance: "Input Data Guru" with its photo, "Import Data Guru" from workbooks of
// both formats, and the daily and monthly attendance sheets, against a real database.
#include "attendance/fcetakabsensiharian.h"
#include "attendance/fcetakrekapabsensiguru.h"
#include "attendance/finputdataguru.h"
#include "attendance/teacherimport.h"
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "people/importwindow.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"
#include "workbooks.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::pageTexts;
using lumbara::test::SheetCell;
using lumbara::test::ShellFixture;
using lumbara::test::studentRow;
using lumbara::test::TestDatabase;
using lumbara::test::TestSheet;

namespace {

// Drives the teacher windows as a user would: a test runs a menu command, fills boxes and clicks
// buttons by object name, then compares the window's dataset, the tables and the printed page
// texts with the fixture rows of initTestCase(). init() starts a client for each test, with the
// session on school 1 in 2026/2027, while the database is set up once for the whole suite. Tests
// that write therefore remove or restore their rows at the end, because later ones expect exactly
// three teachers in school 1. The helpers here flatten dataset rows into strings and build the
// import workbooks.
QString text(const QVariant &v)
{
    // Null is tested first because toString() would turn it into an empty string. The sheets need
    // the two kept apart: "~" means no value, while nothing between two bars means a stored empty
    // text.
    if (v.isNull())
        return QStringLiteral("~");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// The rows of a dataset as "f1|f2|...", nulls as "~".
QStringList rowsOf(Dataset *data, const QStringList &fields)
{
    // An empty dataset gives an empty list, which the search cases compare with directly. Row
    // order is kept, so a comparison checks the sorting as well.
    QStringList rows;
    for (int r = 0; r < data->recordCount(); ++r) {
        QStringList values;
        for (const QString &f : fields)
            values << text(data->valueAt(r, f));
        rows << values.join(u'|');
    }
    return rows;
}

// Title and headings in rows 1 to 3, as the schools' template has them.
QVector<TestSheet> teacherBook(const QVector<QStringList> &rowsFrom4)
{
    // Cell rows count from 1 and columns from 0, so column 1 is the sheet's B. studentRow() starts
    // at that column: the first value of a list lands in column 1 and the fifth, the birth date,
    // in column 5.
    TestSheet sheet {QStringLiteral("Guru"), {{1, 1, QString("DATA GURU")}}};
    sheet.cells += studentRow(2, {"", "", "SMA Satu"});
    sheet.cells
        += studentRow(3, {"NIP/ID Guru", "NUPTK", "Nama", "Tmp Lahir", "Tgl Lahir", "Alamat"});
    // The index in the list fixes the sheet row: entry 0 is row 4 and entry 2 is row 6. An empty
    // entry still uses up its row, so the row numbers expected by the import tests count it.
    for (int i = 0; i < rowsFrom4.size(); ++i)
        sheet.cells += studentRow(4 + i, rowsFrom4.at(i));
    return {sheet};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. init() and cleanup() run around each such row.
class TestAttendance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_client.tearDownSuite(); }
    void init();
    // Runs after a failed test too, since a failing QVERIFY or QCOMPARE only returns from the test
    // function.
    void cleanup() { m_client.stopClient(); }

    void listShowsTheSchoolsTeachers_data();
    void listShowsTheSchoolsTeachers();
    void simpanNeedsCardCodeAndName_data();
    void simpanNeedsCardCodeAndName();
    void addingKeepsTrimmedCardCodeAndPhoto();
    void editingKeepsTheCardCode();
    void readsTheFirstSheetFromRowFour_data();
    void readsTheFirstSheetFromRowFour();
    void everyTeacherRowEndsAsOneThing();
    void dailyListsEveryTeacherOfTheSchool();
    void dailyPrintsEveryTeacher();
    void recapShowsEachDayInItsColumn();
    void recapPrintsThirtyOneColumns();

private:
    QString book(const QString &format, const QVector<TestSheet> &sheets);
    void openReportDatasets();

    ShellFixture m_client;
    // Holds the workbooks and the test picture, and is deleted with its contents when the test
    // object goes.
    QTemporaryDir m_dir;
};

void TestAttendance::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    registerAllWindows();
    // School 1 has three teachers, school 2 has one and school 3 has none, the last for the case
    // where there is nothing to print.
    execSql("insert into tmsekolah (kode, sekolah, istampil, kota, alamat, telp) values "
            "(1, 'SMA Satu', true, 'Sleman', 'Jl. Kaliurang 5', '0274-555'), "
            "(2, 'SMA Dua', true, 'Bantul', '', ''), (3, 'SD Kosong', true, 'Bantul', '', '')");
    // Year 2 is the one init() puts in the session. Year 1 exists so that rows of the same
    // calendar month in another academic year can be told apart.
    execSql("insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2025/2026'), "
            "(2, '2026/2027')");
    // Card code G1 is given in both schools, so a card code is unique within a school and not
    // across them. Dodi is there to show up wherever a query forgets the school.
    execSql("insert into tguru (kode, kodesekolah, barcode, nip, nuptk, nama) values "
            "(1, 1, 'G1', '1980001', '9001', 'Ani Lestari'), "
            "(2, 1, 'G2', '1980002', '9002', 'Budi Santoso'), "
            "(3, 1, 'G3', '1980003', '9003', 'Citra Dewi'), "
            "(4, 2, 'G1', '1980004', '9004', 'Dodi Lain Sekolah')");
    // The rows above bring their own kode values, which do not advance a sequence. Without this
    // step a teacher added through the window could be given a kode already in use; the adding
    // test expects one above 4.
    execSql("select func_sync_kode_seq('tguru')");
    // 2026-11-02: Ani present, Budi sick; Citra has a row on 2026-11-03 only. Ani was present
    // on 2025-11-02 too (the previous academic year), and on the 31st of October 2026.
    execSql("insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk, s, i, "
            "a, jam_masuk, jam_keluar) values "
            "(1, 1, 2, '2026-11-02', 1, 0, 0, 0, '06:45', '14:10'), "
            "(2, 1, 2, '2026-11-02', 0, 1, 0, 0, '', ''), "
            "(3, 1, 2, '2026-11-03', 0, 0, 1, 0, '', ''), "
            "(1, 1, 1, '2025-11-02', 0, 0, 0, 1, '', ''), "
            "(1, 1, 1, '2025-11-30', 1, 0, 0, 0, '07:00', '13:00'), "
            "(1, 1, 2, '2026-10-31', 1, 0, 0, 0, '06:50', '14:00'), "
            "(4, 2, 2, '2026-11-02', 1, 0, 0, 0, '06:30', '14:00')");
}

void TestAttendance::init()
{
    m_client.startClient();
    // School 1, academic year 2. Tests that switch the session need not put it back, because this
    // runs again before the next one.
    m_client.main().session() = {1, 2, 0};
}

QString TestAttendance::book(const QString &format, const QVector<TestSheet> &sheets)
{
    // The counter lives across calls, so each workbook gets its own file name, such as guru1.xls
    // and then guru2.xlsx, and none overwrites an earlier one.
    static int n = 0;
    const QString path = m_dir.filePath(QString("guru%1.%2").arg(++n).arg(format));
    // QVERIFY cannot be used here: it returns without a value, and this function returns a string.
    // A workbook that cannot be written therefore ends the whole run.
    if (!lumbara::test::writeWorkbook(format, path, sheets))
        qFatal("cannot write the test workbook %s", qPrintable(path));
    return path;
}

void TestAttendance::openReportDatasets()
{
    // The datasets belong to the main window of the current client, so each printing test calls
    // this for itself and before it clicks "Print".
    Tfmain &main = m_client.main();
    openQuery(*main.frxuser, "select * from tuser where kode=0");
    openQuery(*main.frxkop, "select * from qrkop where kode=1");
}

// -- Input Data Guru ------------------------------------------------------------------------------

void TestAttendance::listShowsTheSchoolsTeachers_data()
{
    QTest::addColumn<qint64>("school");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    const QStringList school1 {"Ani Lestari", "Budi Santoso", "Citra Dewi"};
    QTest::newRow("all of school 1") << qint64(1) << "" << school1;
    // Blanks must act like an empty search box and not as a text to look for.
    QTest::newRow("blanks only") << qint64(1) << "   " << school1;
    QTest::newRow("by name, any case") << qint64(1) << "santoso" << QStringList {"Budi Santoso"};
    QTest::newRow("by staff number") << qint64(1) << "1980003" << QStringList {"Citra Dewi"};
    // Dodi exists, but in school 2: the search narrows the school's own list and never widens it.
    QTest::newRow("another school's teacher is not found") << qint64(1) << "Dodi" << QStringList {};
    QTest::newRow("school 2") << qint64(2) << "" << QStringList {"Dodi Lain Sekolah"};
    QTest::newRow("the placeholder row is nobody's") << qint64(0) << "" << QStringList {};
}

void TestAttendance::listShowsTheSchoolsTeachers()
{
    QFETCH(qint64, school);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    // Replaces the session set by init() before the window is opened, so that the list is opened
    // for the school of this data row.
    m_client.main().session() = {int(school), 2, 0};
    auto *list = qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar25"));
    QVERIFY(list);
    list->searchBox()->setText(typed);
    // Return is pressed for the empty text too, which shows that an empty search keeps the full
    // list.
    QTest::keyClick(list->searchBox(), Qt::Key_Return);
    QCOMPARE(rowsOf(list->list(), {"nama"}), names);
}

void TestAttendance::simpanNeedsCardCodeAndName_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::newRow("no card code") << ""
                                  << "Eka";
    QTest::newRow("blank card code") << "   "
                                     << "Eka";
    QTest::newRow("blank name") << "G9"
                                << "  ";
}

void TestAttendance::simpanNeedsCardCodeAndName()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    // Counted before the window opens, so the test does not depend on how many teachers other
    // tests left.
    const qint64 teachers = count("select count(*) from tguru");
    auto *list = qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar25"));
    button(list, "btnTambah")->click();
    auto *entry = qobject_cast<Tfinputdataguru2 *>(m_client.lastOpened());
    QVERIFY(entry);
    entry->cardCode()->setText(card);
    QTest::keyClicks(entry->input("nama"), name);
    button(entry, "btnSimpan")->click();
    // A refusal is silent: no row is stored, no message appears and the entry window stays open
    // for correction.
    QCOMPARE(count("select count(*) from tguru"), teachers);
    QCOMPARE(m_client.prompt().count(), 0);
    QVERIFY(entry->isVisible());
    button(entry, "btnBatal")->click();
    // Counted again, because leaving through "Batal" must not store the half-filled entry either.
    QCOMPARE(count("select count(*) from tguru"), teachers);
}

void TestAttendance::addingKeepsTrimmedCardCodeAndPhoto()
{
    auto *list = qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar25"));
    const int before = list->list()->recordCount();
    button(list, "btnTambah")->click();
    auto *entry = qobject_cast<Tfinputdataguru2 *>(m_client.lastOpened());
    QVERIFY(entry);
    // The blanks around the code are deliberate; the queries below look for 'G-77' without them.
    entry->cardCode()->setText("  G-77  ");
    QTest::keyClicks(entry->input("nip"), "1990077");
    QTest::keyClicks(entry->input("nuptk"), "7777");
    QTest::keyClicks(entry->input("nama"), "Eka Guru Baru");
    QTest::keyClicks(entry->input("tmp_lahir"), "Klaten");
    const QString picture = m_dir.filePath("guru.png");
    // The size is checked again after the round trip through the database, so a picture this small
    // must come back unscaled. QImage leaves its pixels uninitialised, hence the fill.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(picture, "PNG"));
    QVERIFY(entry->loadPhoto(picture));
    QVERIFY(!entry->photoBox()->pixmap().isNull());
    button(entry, "btnSimpan")->click();
    QCOMPARE(m_client.prompt().count(), 0);

    // The school is not typed anywhere in the window, so kodesekolah=1 has to come from the
    // session. kode>4 shows a key given after the fixture's own.
    QCOMPARE(count("select count(*) from tguru where barcode='G-77' and nip='1990077' and "
                   "nuptk='7777' and nama='Eka Guru Baru' and tmp_lahir='Klaten' and "
                   "kodesekolah=1 and kode>4"),
             1);
    // Nothing here reloads the list, so saving must have refreshed it.
    QCOMPARE(list->list()->recordCount(), before + 1);
    // The picture is kept (as JPEG) in the database with the teacher, seen by another
    // workstation, and shown again on editing.
    auto closeOther = qScopeGuard([] { QSqlDatabase::removeDatabase("ws2"); });
    // Read over a second connection, which sees committed data only; on the client's own
    // connection an uncommitted picture would pass too. Naming the format makes QImage read the
    // bytes as JPEG, although the file chosen was a PNG.
    QImage stored;
    QVERIFY(stored.loadFromData(
        scalar("select p.foto from tphoto p join tguru g on g.kode=p.kodeguru where "
               "p.jenis='guru' and g.barcode='G-77'",
               {}, m_client.db().openConnection("ws2"))
            .toByteArray(),
        "JPEG"));
    QCOMPARE(stored.size(), QSize(40, 40));
    QVERIFY(list->list()->locate("barcode", "G-77"));
    // locate() moves the dataset's current row; the grid's selection is then set to the same row
    // so that "Edit" opens this teacher.
    list->grid()->selectRow(list->list()->currentRow());
    button(list, "btnEdit")->click();
    auto *again = qobject_cast<Tfinputdataguru2 *>(m_client.lastOpened());
    // If "Edit" opened nothing, lastOpened() would still return the first entry window, so the two
    // pointers must differ.
    QVERIFY(again && again != entry);
    QCOMPARE(again->cardCode()->text(), QString("G-77"));
    QVERIFY(!again->photoBox()->pixmap().isNull());

    // A second teacher of the school may not take that card code.
    button(again, "btnBatal")->click();
    button(list, "btnTambah")->click();
    auto *third = qobject_cast<Tfinputdataguru2 *>(m_client.lastOpened());
    third->cardCode()->setText("G-77");
    QTest::keyClicks(third->input("nama"), "Fajar");
    button(third, "btnSimpan")->click();
    // Unlike a missing card code, a duplicate one is refused with a warning. The count that
    // follows shows that the first teacher still holds the code and that Fajar was not stored.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Kode Kartu Sudah Digunakan"});
    QCOMPARE(count("select count(*) from tguru where barcode='G-77'"), 1);
    // Brings school 1 back to its three teachers, which the sheet tests list by name.
    execSql("delete from tguru where barcode='G-77'");
}

void TestAttendance::editingKeepsTheCardCode()
{
    auto *list = qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar25"));
    QVERIFY(list->list()->locate("nama", "Budi Santoso"));
    list->grid()->selectRow(list->list()->currentRow());
    button(list, "btnEdit")->click();
    auto *entry = qobject_cast<Tfinputdataguru2 *>(m_client.lastOpened());
    QVERIFY(entry);
    QCOMPARE(entry->mode(), Tfinputdataguru2::Editing);
    QCOMPARE(entry->cardCode()->text(), QString("G2"));
    QVERIFY(entry->cardCode()->isReadOnly());
    auto *nama = qobject_cast<QLineEdit *>(entry->input("nama"));
    // Typed keys go in at the cursor, so the old name is selected first in order to be replaced
    // and not added to.
    nama->selectAll();
    QTest::keyClicks(nama, "Budi Santoso, S.Pd.");
    button(entry, "btnSimpan")->click();
    // Matching on kode=2 shows that the existing row was changed; a new row with the same name
    // would not satisfy it.
    QCOMPARE(count("select count(*) from tguru where kode=2 and barcode='G2' and "
                   "nama='Budi Santoso, S.Pd.' and kodesekolah=1"),
             1);
    QCOMPARE(rowsOf(list->list(), {"nama"}).contains("Budi Santoso, S.Pd."), true);
    // The import test expects the plain name in a refusal message, and the sheets list it too.
    execSql("update tguru set nama='Budi Santoso' where kode=2");
}

// -- Import Data Guru -----------------------------------------------------------------------------

void TestAttendance::readsTheFirstSheetFromRowFour_data()
{
    QTest::addColumn<QString>("format");
    for (const QString format : {"xls", "xlsx"})
        QTest::newRow(qPrintable(format)) << format;
}

void TestAttendance::readsTheFirstSheetFromRowFour()
{
    QFETCH(QString, format);
    // The five entries become rows 4 to 8. Row 5 is empty and row 7 holds only blanks and the word
    // "Null", which counts as no value, so both are dropped, yet the others keep their sheet
    // numbers 4, 6 and 8. "  Gita  " is trimmed, 17/08/1985 is read day first, and "kemarin" is no
    // date, so its text is kept in tgl_lahir_teks while tgl_lahir stays null. The number
    // 1990101.0, put into row 4 afterwards, must read as "1990101" without decimals.
    QVector<TestSheet> sheets
        = teacherBook({{"", "8101", "  Gita  ", "Sleman", "", "Jl. Mawar 1"},
                       {},
                       {"1990102", "Null", "Hadi", " Null ", "17/08/1985", ""},
                       {"  ", "Null", "", "", "", " "},
                       {"1990104", "8104", "Indah", "", "kemarin", ""}});
    // A staff number typed as a number and a date cell in row 4.
    sheets[0].cells += {{4, 1, 1990101.0}, {4, 5, QDate(1984, 3, 5)}};
    // Column A is not read; a second sheet is not read.
    sheets[0].cells += {{9, 0, QString("catatan")}};
    sheets += TestSheet {"Lain", {{4, 3, QString("Bukan Guru")}}};
    auto *window = qobject_cast<ImportWindow *>(m_client.runCommand("AdvToolBar21"));
    QVERIFY(window);
    QVERIFY(window->openFile(book(format, sheets)));
    QCOMPARE(m_client.prompt().count(), 0);
    // Each teacher's staff number, national number and name come from his own row.
    QCOMPARE(
        rowsOf(window->staged(),
               {"baris", "nip", "nuptk", "nama", "tmp_lahir", "tgl_lahir", "alamat",
                "tgl_lahir_teks"}),
        (QStringList {"4|1990101|8101|Gita|Sleman|1984-03-05|Jl. Mawar 1|~",
                      "6|1990102|~|Hadi|~|1985-08-17|~|~", "8|1990104|8104|Indah|~|~|~|kemarin"}));
    // The test runs once for each format, and the next run must start with nothing staged.
    execSql("delete from timportguru");
}

// Every row ends as one thing with its row number: a new teacher, a teacher the school has under
// that staff number (kept as he is), or a refused row with its reason; only this session's rows.
void TestAttendance::everyTeacherRowEndsAsOneThing()
{
    const qint64 teachers = count("select count(*) from tguru");
    auto *window = qobject_cast<ImportWindow *>(m_client.runCommand("AdvToolBar21"));
    // "Import" with nothing staged does nothing at all.
    button(window, "btnImport")->click();
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(count("select count(*) from tguru"), teachers);

    // A second workstation stages a teacher on its own connection meanwhile.
    auto closeOther = qScopeGuard([] { QSqlDatabase::removeDatabase("ws2"); });
    QSqlDatabase other = m_client.db().openConnection("ws2");
    // A row as the workbook gives it: NIP/ID Guru, NUPTK, Nama, ...
    const ImportRow theirs {4, {"1990300", {}, "Orang Lain"}, {}};
    // Staged through the same function but on the other connection, so the row belongs to that
    // session. It must not appear in this window's list, nor be imported by its button.
    stageImportRows(teacherWorkbook(), {theirs}, other);

    QVERIFY(window->openFile(
        book("xls",
             teacherBook({{"1990201", "8201", "Joko", "Bantul", "01/02/1979", "Jl. Anggrek"},
                          // Ani's card code is her staff number's: already another teacher's.
                          {"G1", "", "Kartika"},
                          {"1990201", "", "Joko Dua"},
                          {"1980001", "", "Ani Lestari"},
                          {"1980002", "", "Bukan Budi"}}))));
    const QStringList fields {"baris", "hasil", "alasan"};
    // Row 5 is refused because a new teacher's card code is taken from the staff number, and G1 is
    // Ani's card. Row 6 repeats a number within the workbook, and the reason names the earlier
    // row. Rows 7 and 8 both carry numbers the school already has: the same name makes the teacher
    // a known one, a different name makes it a refusal.
    QCOMPARE(rowsOf(window->staged(), fields),
             (QStringList {"4|Baru|~", "5|Ditolak|Kode Kartu \"G1\" sudah digunakan guru lain",
                           "6|Ditolak|NIP \"1990201\" sama dengan baris 4", "7|Sudah Ada|~",
                           "8|Ditolak|NIP \"1980002\" sudah dipakai guru lain: Budi Santoso"}));
    // The answer is set before the click, because the question is asked while the click is being
    // handled.
    m_client.prompt().answerConfirm(true);
    button(window, "btnImport")->click();
    // The two rows to import are the new one and the known one, 1 + 1; the three refused rows are
    // counted separately. The question and the final message must agree with the results shown per
    // row.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {"Import 2 baris?\nBaru: 1\nSudah Ada: 1\nDitolak (tidak diimport): 3"});
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {"Import Selesai\nDibuat: 1    Sudah Terdaftar: 1    Ditolak: 3"});
    // The rows stay listed after the import and change from the forecast to the outcome: "Baru"
    // becomes "Dibuat" and "Sudah Ada" becomes "Sudah Terdaftar".
    QCOMPARE(
        rowsOf(window->staged(), {"baris", "hasil"}),
        (QStringList {"4|Dibuat", "5|Ditolak", "6|Ditolak", "7|Sudah Terdaftar", "8|Ditolak"}));
    // One new teacher of the session's school; Ani, already there by staff number, stays one.
    QCOMPARE(count("select count(*) from tguru"), teachers + 1);
    // 01/02/1979 would be valid in either order, so 1979-02-01 proves that the day is read first.
    // The barcode equals the staff number because the workbook has no column for card codes.
    QCOMPARE(count("select count(*) from tguru where nip='1990201' and barcode='1990201' and "
                   "nuptk='8201' and nama='Joko' and tmp_lahir='Bantul' and "
                   "tgl_lahir='1979-02-01' and alamat='Jl. Anggrek' and kodesekolah=1"),
             1);
    // Still exactly one row for Ani's staff number: a known teacher is not stored a second time.
    QCOMPARE(count("select count(*) from tguru where nip='1980001'"), 1);
    // The other workstation's row is neither placed nor removed.
    QCOMPARE(count("select count(*) from timportguru", {}, other), 1);
    QCOMPARE(count("select count(*) from tguru where nip='1990300'"), 0);
    execSql("delete from tguru where nip='1990201'");
    execSql("delete from timportguru");
}

// -- Attendance sheets ----------------------------------------------------------------------------

void TestAttendance::dailyListsEveryTeacherOfTheSchool()
{
    auto *daily = qobject_cast<Tfcetakabsensiharian *>(m_client.runCommand("AdvToolBar26"));
    QVERIFY(daily);
    QCOMPARE(daily->dateBox()->date(), QDate::currentDate());
    const QStringList fields {"nama", "jam_masuk", "jam_keluar", "masuk", "s", "i", "a"};
    struct Case
    {
        QDate day;
        QStringList rows;
    };
    // An empty time and "~" say different things. Budi has a row with empty times, hence "||"
    // after his name; Citra has no row on that day, so all her fields are null.
    const Case cases[] = {
        // Ani present, Budi sick, Citra's row is of another day: blank.
        {QDate(2026, 11, 2),
         {"Ani Lestari|06:45|14:10|1|0|0|0", "Budi Santoso|||0|1|0|0", "Citra Dewi|~|~|~|~|~|~"}},
        // A day without rows lists every teacher of the school, blank.
        {QDate(2026, 11, 4),
         {"Ani Lestari|~|~|~|~|~|~", "Budi Santoso|~|~|~|~|~|~", "Citra Dewi|~|~|~|~|~|~"}},
    };
    // The same window shows both days in turn, so the second must fully replace the first: none of
    // Ani's times may remain on the 4th.
    for (const Case &c : cases) {
        daily->dateBox()->setDate(c.day);
        button(daily, "btnTampilkan")->click();
        QCOMPARE(rowsOf(daily->list(), fields), c.rows);
    }
}

void TestAttendance::dailyPrintsEveryTeacher()
{
    openReportDatasets();
    // A school without teachers: "Print" opens nothing.
    m_client.main().session() = {3, 2, 0};
    auto *empty = qobject_cast<Tfcetakabsensiharian *>(m_client.runCommand("AdvToolBar26"));
    QVERIFY(empty->list()->isEmpty());
    // Taken after the sheet itself is open, so only a preview opened by "Print" could change the
    // number.
    const int opened = m_client.opened().size();
    button(empty, "btnPrint")->click();
    QCOMPARE(m_client.opened().size(), opened);

    m_client.main().session() = {1, 2, 0};
    auto *daily = qobject_cast<Tfcetakabsensiharian *>(m_client.runCommand("AdvToolBar26"));
    // A day on which nobody has a row is used on purpose: the printed sheet must still carry all
    // the teachers' names.
    daily->dateBox()->setDate(QDate(2026, 11, 4)); // no rows that day
    button(daily, "btnTampilkan")->click();
    button(daily, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    for (const char *t : {"LAPORAN ABSENSI HARIAN", "No.", "NIP", "NUPTK", "Nama", "Jam", "Masuk",
                          "Keluar", "S", "I", "A", "Ani Lestari", "Budi Santoso", "Citra Dewi",
                          "SMA Satu", "Tanggal : 04 November 2026"})
        QVERIFY2(texts.contains(t), t);
    // Dodi does have a row on 2026-11-02, but he belongs to school 2 and must not be printed for
    // school 1.
    QVERIFY(!texts.contains("Dodi Lain Sekolah"));
    // The page is 210 wide, where the monthly recap is 330 wide and 210 high.
    QCOMPARE(preview->document().pages.front().width, 210.f);
    // Checks nothing: the PDF is written only when the variable names a folder, so that the layout
    // can be looked at.
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        preview->exportTo(printing::ReportPreview::Pdf,
                          qEnvironmentVariable("LUMBARA_KEEP_PDF") + "/harian.pdf");
}

void TestAttendance::recapShowsEachDayInItsColumn()
{
    auto *recap = qobject_cast<Tfcetakrekapabsensiguru *>(m_client.runCommand("AdvToolBar44"));
    QVERIFY(recap);
    // The grid's day columns are headed 1 to 31 in order under one "Tanggal", bound to their
    // own day, and the whole month fits the window on a 1366-pixel screen.
    QAbstractItemModel *model = recap->grid()->model();
    // Three leading columns come before the days, so day d stands in model column 2 + d: day 1 in
    // column 3 and day 31 in column 33. The header check and dayCells() both rely on this.
    QCOMPARE(model->columnCount(), 3 + 31);
    for (int d = 1; d <= 31; ++d)
        QCOMPARE(model->headerData(2 + d, Qt::Horizontal).toString(),
                 QStringLiteral("Tanggal|%1").arg(d));
    recap->resize(1366, 600);
    QTest::qWait(20);
    // A scroll range of 0 means that no column lies outside the view. The short wait before it
    // lets the resize be processed first.
    QCOMPARE(recap->grid()->horizontalScrollBar()->maximum(), 0);
    test::keepPicture(recap, QStringLiteral("rekap-absensi"));

    // Finds the month's row in the lookup list by idbulan and hands that row to the combo box, so
    // the test does not rely on the order of the months. Nothing is reloaded until "Tampilkan" is
    // clicked.
    auto chooseMonth = [&](int idbulan) {
        QVERIFY(recap->months()->locate("idbulan", idbulan));
        recap->monthBox()->choose(recap->months()->currentRow());
        button(recap, "btnTampilkan")->click();
    };
    // Reads the grid's model and not the dataset, so it also tests which column each day is bound
    // to. Days without a value give empty texts: for days 1, 2, 3, 30 and 31, "|1|||" means a
    // value on the 2nd only.
    auto dayCells = [&](int row, std::initializer_list<int> days) {
        QStringList cells;
        for (int d : days)
            cells << model->data(model->index(row, 2 + d)).toString();
        return cells.join(u'|');
    };
    // November of the session's year (2026/2027): Ani present on the 2nd, Budi sick, Citra on
    // leave on the 3rd; Ani's absence of November 2025 is another year and not shown.
    chooseMonth(11);
    QCOMPARE(rowsOf(recap->list(), {"nama"}),
             (QStringList {"Ani Lestari", "Budi Santoso", "Citra Dewi"}));
    // The codes are 1 present, 2 sick, 3 on leave and 4 absent, made from the separate masuk, s, i
    // and a columns of the stored rows.
    QCOMPARE(dayCells(0, {1, 2, 3, 30, 31}), QString("|1|||"));
    QCOMPARE(dayCells(1, {1, 2, 3, 30, 31}), QString("|2|||"));
    QCOMPARE(dayCells(2, {1, 2, 3, 30, 31}), QString("||3||"));
    // October: the 31st stands under 31.
    chooseMonth(10);
    QCOMPARE(recap->list()->recordCount(), 3);
    // Days 1 and 30 are empty and the 31st holds 1, from Ani's row of 2026-10-31.
    QCOMPARE(dayCells(0, {1, 30, 31}), QString("||1"));
    // The session of the year before sees its own November only.
    m_client.main().session() = {1, 1, 0};
    // The session changed while the window was open, so "Tampilkan" must take the year from it
    // afresh.
    chooseMonth(11);
    QCOMPARE(recap->list()->recordCount(), 3);
    // Both values come from year 1: absent on 2025-11-02 and present on 2025-11-30. The 1 on the
    // 2nd, seen before, belongs to the following year and must be gone.
    QCOMPARE(dayCells(0, {1, 2, 3, 30, 31}), QString("|4||1|"));
}

void TestAttendance::recapPrintsThirtyOneColumns()
{
    openReportDatasets();
    auto *recap = qobject_cast<Tfcetakrekapabsensiguru *>(m_client.runCommand("AdvToolBar44"));
    QVERIFY(recap->months()->locate("idbulan", 11));
    recap->monthBox()->choose(recap->months()->currentRow());
    button(recap, "btnTampilkan")->click();
    button(recap, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const printing::PreparedPage &page = preview->document().pages.front();
    // Wider than high: the page lies on its side to make room for the 31 day columns.
    QCOMPARE(page.width, 330.f);
    QCOMPARE(page.height, 210.f);
    const QStringList texts = pageTexts(preview->document());
    // The month it is for, and what its codes mean.
    for (const char *t :
         {"LAPORAN REKAP ABSENSI", "No.", "NIP", "NUPTK", "Nama", "Tanggal", "Bulan : November",
          "Keterangan : 1 = Hadir, 2 = Sakit, 3 = Izin, 4 = Alpa"})
        QVERIFY2(texts.contains(t), t);

    // Each day's heading stands over its own day's value: the heading row is found by "31",
    // and Budi's "2" (sick on the 2nd) lies under the heading "2".
    auto find = [&](const QString &t, float below = -1) -> const printing::TextItem * {
        // Returns the first text on the page that matches and lies lower than the given height, or
        // null. With the default of -1 the whole page is searched.
        for (const auto &item : page.texts)
            if (item.text() == t && item.y > below)
                return &item;
        return nullptr;
    };
    // "31" is a reliable mark of the heading row, since the line numbers and attendance codes of
    // three teachers stay far below it. A "1" or "2" could come from any of them.
    const printing::TextItem *head31 = find("31");
    QVERIFY(head31);
    // Starts left of the page so that the first heading passes. After that each heading must lie
    // further right than the one before.
    float lastX = -1;
    for (int d = 1; d <= 31; ++d) {
        const printing::TextItem *head = nullptr;
        // Texts whose heights differ by less than 0.5 count as one line, which keeps out the same
        // digits in the teachers' rows.
        for (const auto &item : page.texts)
            if (item.text() == QString::number(d) && qAbs(item.y - head31->y) < 0.5f)
                head = &item;
        QVERIFY2(head, qPrintable(QString::number(d)));
        QVERIFY(head->x > lastX);
        lastX = head->x;
    }
    const printing::TextItem *budi = find("Budi Santoso");
    QVERIFY(budi);
    // Budi is second in the list, so his line number can read "2" as well. The loop has no break
    // and keeps the last match; the comparison with the heading's x then shows that it is the cell
    // of day 2.
    const printing::TextItem *sick = nullptr;
    for (const auto &item : page.texts)
        if (item.text() == u"2" && qAbs(item.y - budi->y) < 0.5f)
            sick = &item;
    QVERIFY(sick);
    const printing::TextItem *head2 = nullptr;
    for (const auto &item : page.texts)
        if (item.text() == u"2" && qAbs(item.y - head31->y) < 0.5f)
            head2 = &item;
    QVERIFY(head2);
    // The match in x is what ties the value to its day; finding a "2" somewhere in Budi's line
    // would not prove the column.
    QCOMPARE(sick->x, head2->x);
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        preview->exportTo(printing::ReportPreview::Pdf,
                          qEnvironmentVariable("LUMBARA_KEEP_PDF") + "/rekap.pdf");
}

// Supplies main() and runs the class. The .moc file is included below it because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAttendance)
#include "tst_attendance.moc"
