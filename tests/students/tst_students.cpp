// The student windows: the picker, "Input Data Siswa" with its photos, and "Daftar Siswa"
// with its filters and printed register, driven offscreen against a real database.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "people/fdtsiswa.h"
#include "printing/reportpreview.h"
#include "printing/reportrenderer.h"
#include "shell/fmain.h"
#include "students/fdaftarsiswa.h"
#include "students/finputdatasiswa.h"
#include "suites.h"
#include "widgets/classfilter.h"
#include "widgets/datagrid.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::ShellFixture;
using lumbara::test::sortedColumn;
using lumbara::test::TestDatabase;

namespace {

// Types into an input as the user does (so the window's row hears it).
void type(QWidget *input, const QString &text)
{
    // A line edit is emptied first, so typing replaces what it holds. Another kind of input keeps
    // its content and the keys are added to it.
    if (auto *line = qobject_cast<QLineEdit *>(input))
        line->clear();
    // Key events make the widget signal an edit by the user, which a plain setText() on a line
    // edit does not do.
    QTest::keyClicks(input, text);
}

// Scans from the top and returns the first row whose field, read as text, equals the value, or -1
// when there is none. Apart from fill(), the callers pass the result on unchecked, so a label that
// is missing from the list reaches choose() or selectRow() as -1.
int rowOf(Dataset *list, const QString &field, const QString &value)
{
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->valueAt(r, field).toString() == value)
            return r;
    return -1;
}

// Encodes a picture of one colour in memory in the given format. Its size of 40 by 50 is what
// photosAreStoredInTheDatabase() expects back for the parent's photo, so change both together.
QByteArray pictureFile(const char *format, QColor colour)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// The windows on a database that starts without students: school 1 with two class groups,
// one of them named with an apostrophe.
class TestStudents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test runs these slots in the order they are declared, and the database lives through the
    // whole suite. Later tests build on earlier ones: K001, K002 and K777 are saved through the
    // window by the first tests, K003 and K004 are added by the search test, and the last two
    // tests expect exactly these five. Moving a slot or running one alone changes what it finds.
    void firstStudentGetsKeysOne();
    void photosAreStoredInTheDatabase();
    void refusedCardCodesStoreNothing_data();
    void refusedCardCodesStoreNothing();
    void failedEnrolmentLeavesNoStudentNorPhoto();
    void editingOnlyTheClassChangesOneEnrolment();
    void missingPhotosOpenEmptyAndSaveCreatesThem();
    void searchFindsTypedTextLiterally_data();
    void searchFindsTypedTextLiterally();
    void pickerHandsOverCurrentRow();
    void listFiltersReplaceTheList();

private:
    PersonList *openInput();
    // Returns null when the click opened no window, which is how a refused "Edit" shows itself.
    Tfinputdatasiswa2 *openEntry(PersonList *list, const char *which);
    // Fills the entry as a user would: card code, number, name, class (by its label).
    void fill(Tfinputdatasiswa2 *entry, const QString &barcode, const QString &noinduk,
              const QString &nama, const QString &kelas);
    // A student's photo of a kind ("siswa", "ortu") as the database holds it, read on a
    // connection (another workstation's, say).
    QByteArray photoOf(const char *kind, const QString &barcode,
                       const QSqlDatabase &db = QSqlDatabase::database()) const;
    QString oldPhotoPath(const char *folder, const QString &barcode) const;
    QString writeTempPicture(const char *format, QColor colour);

    // One fixture for the suite: the database is set up once, while the client is started and
    // stopped around each test function and each data row.
    ShellFixture m_client;
    // The chosen pictures have a directory of their own, so that the client's folder can be
    // checked for files the client itself left there.
    QTemporaryDir m_pictures;
    // Keys of the two class groups in tskelas, "X" and "XI Ta'lim", kept as the server returned
    // them for checking enrolments and for inserting them directly.
    qint64 m_classX = 0;
    qint64 m_classTalim = 0;
};

// The inserts go from parent to child and name their parents by literal keys such as 1 and 2. This
// relies on a new schema whose sequences start at 1: a row put in front of the school or of class
// 'X' would shift the keys used below and in the tests.
void TestStudents::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    registerAllWindows();
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('SMA Satu', true, 'Sleman')");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027'), ('2027/2028')");
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'X'), (1, 'XI')");
    execSql("insert into tmjurusan (kodesekolah, jurusan) values (1, 'Ta''lim')");
    execSql("insert into tmstatus (status) values ('Reguler'), ('Yatim')");
    m_classX = scalar("insert into tskelas (kodesekolah, kodekelas) values (1, 1) returning kode")
                   .toLongLong();
    // The third key gives this group a jurusan. The doubled quote above is SQL's way to write one
    // apostrophe, so the name stored there is Ta'lim.
    m_classTalim = scalar("insert into tskelas (kodesekolah, kodekelas, kodejurusan) "
                          "values (1, 2, 1) returning kode")
                       .toLongLong();
    // Later tests find this class by its label, so the label the view builds from class and
    // jurusan is settled here first.
    QCOMPARE(scalar("select skelas from qrkelas where kode=:k", {{"k", m_classTalim}}).toString(),
             QString("XI Ta'lim"));
}

void TestStudents::cleanupTestCase()
{
    m_client.tearDownSuite();
}

// Runs before each test function and before each row of a data-driven one, so windows and recorded
// prompts start afresh while the rows in the database stay.
void TestStudents::init()
{
    m_client.startClient();
    // School 1, then school year 1. It is set before a window is opened, because enrolments saved
    // in these tests are expected under this school and year.
    m_client.main().session() = {1, 1, 0};
}

void TestStudents::cleanup()
{
    m_client.stopClient();
}

PersonList *TestStudents::openInput()
{
    return qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar9"));
}

// Clicks a button of the list and returns the entry it opened. The number of opened windows is
// compared before and after, because lastOpened() by itself would hand back an older window when
// the click opened nothing.
Tfinputdatasiswa2 *TestStudents::openEntry(PersonList *list, const char *which)
{
    const int before = int(m_client.opened().size());
    button(list, which)->click();
    if (m_client.opened().size() == before)
        return nullptr;
    return qobject_cast<Tfinputdatasiswa2 *>(m_client.lastOpened());
}

void TestStudents::fill(Tfinputdatasiswa2 *entry, const QString &barcode, const QString &noinduk,
                        const QString &nama, const QString &kelas)
{
    type(entry->cardCode(), barcode);
    type(entry->input("noinduk"), noinduk);
    type(entry->input("nama"), nama);
    // An empty label leaves the class unchosen, which the first test uses to try saving an
    // incomplete entry.
    if (!kelas.isEmpty()) {
        const int row = rowOf(entry->classBox()->list(), "skelas", kelas);
        // A failed check leaves fill() but not the test that called it, which goes on with no
        // class chosen. The label is printed to tell which class was missing.
        QVERIFY2(row >= 0, qPrintable(kelas));
        entry->classBox()->choose(row);
    }
}

// Finds the photo through the student's card code. With no such row the result is an empty array,
// and the tests read that as "no photo". A photo whose student is gone is not found here either,
// since the join needs the student.
QByteArray TestStudents::photoOf(const char *kind, const QString &barcode,
                                 const QSqlDatabase &db) const
{
    return scalar("select p.foto from tphoto p join tsiswa s on s.kode=p.kodesiswa where "
                  "p.jenis=:j and s.barcode=:b",
                  {{"j", QString(kind)}, {"b", barcode}}, db)
        .toByteArray();
}

// Builds the place of a photo kept as a file, below a folder named after the school from
// initTestCase(): folder "photo" and card K002 give "SMA Satu/photo/K002.jpg" in the client's
// folder.
QString TestStudents::oldPhotoPath(const char *folder, const QString &barcode) const
{
    return m_client.folder() + "/SMA Satu/" + QLatin1String(folder) + "/" + barcode + ".jpg";
}

QString TestStudents::writeTempPicture(const char *format, QColor colour)
{
    // The counter lasts for the whole run, so a test that writes several pictures gets separate
    // files, such as p1.jpg and p2.png, and none replaces an earlier one.
    static int n = 0;
    const QString path = m_pictures.filePath(QString("p%1.%2").arg(++n).arg(format));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The file is flushed and closed when f goes out of scope on return, so the caller can read
    // the path at once.
    f.write(pictureFile(format, colour));
    return path;
}

// Has to run first: it expects empty student tables and the first number of their sequences. The
// student it saves, K001, is used by later tests for a taken card code and for missing photos.
void TestStudents::firstStudentGetsKeysOne()
{
    PersonList *list = openInput();
    QVERIFY(list);
    QCOMPARE(list->list()->recordCount(), 0);
    // "Edit" with an empty list has no row to edit.
    QVERIFY(!openEntry(list, "btnEdit"));

    Tfinputdatasiswa2 *entry = openEntry(list, "btnTambah");
    QVERIFY(entry);
    // The cursor must be in the card code, but this is demanded only of an active window. One that
    // the platform has not activated passes.
    QCOMPARE(entry->focusWidget() == entry->cardCode() || !entry->isActiveWindow(), true);
    // Card code, name and class are needed; without any of them nothing happens, unasked.
    fill(entry, "  K001  ", "25.0001", "Siti Aminah", {});
    button(entry, "btnSimpan")->click();
    // Key 0 is left out of the count because it does not stand for a student.
    QCOMPARE(count("select count(*) from tsiswa where kode<>0"), 0);
    QCOMPARE(m_client.prompt().count(), 0);
    QVERIFY(entry->isVisible());

    // The entry is still open with the typed texts, so adding the class is enough for the second
    // click to save it.
    entry->classBox()->choose(rowOf(entry->classBox()->list(), "skelas", "X"));
    button(entry, "btnSimpan")->click();
    QCOMPARE(m_client.prompt().count(), 0);
    QVERIFY(!entry->isVisible());

    // The card code was typed as "  K001  " and is stored without its blanks. The birth date was
    // not touched and must be stored as null, not as some default day.
    QCOMPARE(
        count("select count(*) from tsiswa where kode=1 and barcode='K001' and "
              "kodesekolah=1 and nama='Siti Aminah' and noinduk='25.0001' and tgl_lahir is null"),
        1);
    // The window was given no year: key 1 comes from the session set in init().
    QCOMPARE(count("select count(*) from tperiode where kode=1 and kodesiswa=1 and "
                   "kodesekolah=1 and kodethnpelajaran=1 and kodeskelas=:k",
                   {{"k", m_classX}}),
             1);
    // The per-student settings' sequence still starts at 1 on its empty table.
    QCOMPARE(count("select nextval('tspembayaranpersiswa_kode_seq')"), 1);
    // No photo chosen: none is stored, and nothing is written beside the client.
    QCOMPARE(count("select count(*) from tphoto"), 0);
    QCOMPARE(QDir(m_client.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList {"config"});
    // The list is searched again and shows him.
    QCOMPARE(sortedColumn(list->list(), "nama"), QStringList {"Siti Aminah"});
}

// Saves K002 with a blank-padded card code, an apostrophe in the name and in the class, a status
// and both photos. Later tests look this student up by card code, name, number and status.
void TestStudents::photosAreStoredInTheDatabase()
{
    PersonList *list = openInput();
    Tfinputdatasiswa2 *entry = openEntry(list, "btnTambah");
    fill(entry, " K002 ", "25.0002", "Rahmat O'Brien", "XI Ta'lim");
    type(entry->input("alamat"), "Jl. Mawar 1");
    entry->statusBox()->choose(rowOf(entry->statusBox()->list(), "status", "Yatim"));
    const QString jpeg = writeTempPicture("jpg", Qt::red);
    // Slot 0 is the student's photo, stored as kind "siswa", and slot 1 the parent's, stored as
    // "ortu".
    QVERIFY(entry->loadPhoto(0, jpeg));
    QVERIFY(entry->loadPhoto(1, writeTempPicture("png", Qt::blue)));
    // A file that is no picture is refused, and the PNG chosen just before must stay: the parent's
    // photo is still read back below.
    QVERIFY(!entry->loadPhoto(1, QFINDTESTDATA("CMakeLists.txt")));
    button(entry, "btnSimpan")->click();
    QVERIFY(!entry->isVisible());

    QCOMPARE(count("select count(*) from tsiswa s join tmstatus t on t.kode=s.kodestatus "
                   "where barcode='K002' and alamat='Jl. Mawar 1' and t.status='Yatim'"),
             1);
    // The student's photo is the chosen JPEG byte for byte; the parent's PNG became a JPEG.
    // Both are in the database: another workstation sees them.
    auto closeOther = qScopeGuard([] { QSqlDatabase::removeDatabase("ws2"); });
    // This handle is declared after the guard and so destroyed before it. Qt wants no handle left
    // on a connection when removeDatabase() runs, so keep the two in this order.
    const QSqlDatabase other = m_client.db().openConnection("ws2");
    QFile chosen(jpeg);
    chosen.open(QIODevice::ReadOnly);
    QCOMPARE(photoOf("siswa", "K002", other), chosen.readAll());
    QImage parent;
    QVERIFY(parent.loadFromData(photoOf("ortu", "K002", other), "JPEG"));
    QCOMPARE(parent.size(), QSize(40, 50));
    QCOMPARE(QDir(m_client.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList {"config"});
}

// Each row is a run of its own with a restarted client. The warnings are compared as whole texts,
// so a change of wording in the window has to be repeated here.
void TestStudents::refusedCardCodesStoreNothing_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("warning");
    // K001 is the first student's (any case of blanks around it).
    QTest::newRow("taken") << " K001"
                           << "Kode Kartu Sudah Digunakan";
    // The slashes are enough for the refusal: the message is about forbidden characters, not about
    // where such a path would lead.
    QTest::newRow("leads out of the folder")
        << "../../K9"
        << "Kode Kartu Tidak Boleh Memuat Tanda / \\ : * ? \" < > |";
    // In the C++ literal the backslash is doubled; what gets typed is K, one backslash and 9.
    QTest::newRow("backslash") << "K\\9"
                               << "Kode Kartu Tidak Boleh Memuat Tanda / \\ : * ? \" < > |";
}

void TestStudents::refusedCardCodesStoreNothing()
{
    QFETCH(QString, barcode);
    QFETCH(QString, warning);
    // Students of earlier tests are still in the tables, so the counts are compared with those
    // taken before the click rather than with fixed numbers.
    const qint64 students = count("select count(*) from tsiswa");
    const qint64 enrolments = count("select count(*) from tperiode");
    Tfinputdatasiswa2 *entry = openEntry(openInput(), "btnTambah");
    fill(entry, barcode, "25.0099", "Budi Santoso", "X");
    // A photo is chosen too, so the refusal has something it could wrongly write and the folder
    // check at the end has a meaning.
    QVERIFY(entry->loadPhoto(0, writeTempPicture("jpg", Qt::green)));
    button(entry, "btnSimpan")->click();

    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), QStringList {warning});
    QCOMPARE(count("select count(*) from tsiswa"), students);
    QCOMPARE(count("select count(*) from tperiode"), enrolments);
    // The window stays with what was typed.
    QVERIFY(entry->isVisible());
    QCOMPARE(qobject_cast<QLineEdit *>(entry->input("nama"))->text(), QString("Budi Santoso"));
    // The text in the box is compared as typed, so " K001" must still show its leading blank after
    // the refusal.
    QCOMPARE(entry->cardCode()->text(), barcode);
    QCOMPARE(QDir(m_client.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList {"config"});
}

// Makes the server itself reject the second insert, then checks that student, enrolment and photo
// are stored together or not at all, and that the open window can be saved once the cause is gone.
void TestStudents::failedEnrolmentLeavesNoStudentNorPhoto()
{
    // The enrolment insert fails after the student row went in.
    // (The tables' owner's doing: the fixture's own connection.)
    const QSqlDatabase owner = m_client.db().fixture();
    execSql("create function test_refuse() returns trigger language plpgsql as "
            "$$ begin raise exception 'pendaftaran ditolak'; end $$",
            {}, owner);
    execSql("create trigger test_refuse before insert on tperiode for each row "
            "execute function test_refuse()",
            {}, owner);
    // A failed check returns from the test at once. Without this guard the trigger would then stay
    // and refuse the enrolments of the tests that follow.
    auto undo = qScopeGuard([owner] {
        // The trigger goes first, since PostgreSQL does not drop a function that a trigger still
        // depends on.
        execSql("drop trigger test_refuse on tperiode", {}, owner);
        execSql("drop function test_refuse()", {}, owner);
    });
    const qint64 students = count("select count(*) from tsiswa");
    Tfinputdatasiswa2 *entry = openEntry(openInput(), "btnTambah");
    fill(entry, "K777", "25.0777", "Dewi Lestari", "X");
    QVERIFY(entry->loadPhoto(0, writeTempPicture("jpg", Qt::yellow)));
    // Announced before the click, because the error appears while the click is being handled.
    m_client.prompt().expectError(QStringLiteral("pendaftaran ditolak"));
    button(entry, "btnSimpan")->click();

    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(m_client.prompt().last().contains("pendaftaran ditolak"));
    QCOMPARE(count("select count(*) from tsiswa"), students);
    QVERIFY(photoOf("siswa", "K777").isEmpty());
    // photoOf() joins through the student and cannot see a photo left without one. The left join
    // looks for exactly such rows.
    QCOMPARE(count("select count(*) from tphoto p left join tsiswa s on s.kode=p.kodesiswa "
                   "where s.kode is null"),
             0);
    QVERIFY(entry->isVisible());

    // Once the server takes enrolments again, the same window saves him.
    undo.dismiss();
    // Dropped by hand because the guard has just been dismissed. Left armed, it would try to drop
    // both again at the end, when they no longer exist.
    execSql("drop trigger test_refuse on tperiode", {}, owner);
    execSql("drop function test_refuse()", {}, owner);
    button(entry, "btnSimpan")->click();
    QVERIFY(!entry->isVisible());
    // K777 stays in the database as "Dewi Lestari" and is counted in the lists the later tests
    // expect.
    QCOMPARE(count("select count(*) from qrdaftarsiswa where barcode='K777'"), 1);
    QVERIFY(!photoOf("siswa", "K777").isEmpty());
}

// Changes nothing but the class of K002 and checks three things around it: this year's enrolment
// moves, next year's does not, and the student's own row stays as it was. The same opening of the
// entry also covers moving old photo files into the database.
void TestStudents::editingOnlyTheClassChangesOneEnrolment()
{
    const qint64 siswa = count("select kode from tsiswa where barcode='K002'");
    // He is enrolled next year as well.
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
            "values (2, 1, :s, :k)",
            {{"s", siswa}, {"k", m_classTalim}});
    // The row is taken as one JSON text, so a change in any column shows, including columns this
    // test does not name.
    const QString studentBefore
        = scalar("select to_jsonb(s)::text from tsiswa s where kode=:s", {{"s", siswa}}).toString();

    // His photo is a file this workstation kept before photos lived in the database, beside a
    // file of a card nobody has: the first entry opened brings his in, once, and names the other.
    execSql("delete from tphoto where kodesiswa=:s", {{"s", siswa}});
    QDir().mkpath(QFileInfo(oldPhotoPath("photo", "K002")).path());
    const QString kept = writeTempPicture("jpg", Qt::red);
    QVERIFY(QFile::copy(kept, oldPhotoPath("photo", "K002")));
    QVERIFY(QFile::copy(kept, oldPhotoPath("photo", "TIDAK-ADA")));

    PersonList *list = openInput();
    // "Edit" works on the grid's current row, so the student has to be selected before the button
    // is clicked.
    list->grid()->selectRow(rowOf(list->list(), "barcode", "K002"));
    Tfinputdatasiswa2 *entry = openEntry(list, "btnEdit");
    QVERIFY(entry);
    const QStringList told = m_client.prompt().texts(ScriptedPrompt::Information);
    QCOMPARE(told.size(), 1);
    // Two files were laid out, but the count is 1: K002.jpg found its student, while TIDAK-ADA.jpg
    // is named in the message as left over.
    QVERIFY2(told.first().startsWith("1 Photo Dipindahkan Ke Database")
                 && told.first().contains("TIDAK-ADA.jpg"),
             qPrintable(told.first()));
    QFile keptFile(kept);
    keptFile.open(QIODevice::ReadOnly);
    QCOMPARE(photoOf("siswa", "K002"), keptFile.readAll());
    // The old folder must be gone under its former name, and the file that matched nobody must
    // survive under "photo.dipindahkan", so that no picture is lost.
    QVERIFY(!QDir(m_client.folder() + "/SMA Satu/photo").exists());
    QVERIFY(QFile::exists(m_client.folder() + "/SMA Satu/photo.dipindahkan/TIDAK-ADA.jpg"));
    QCOMPARE(entry->cardCode()->text(), QString("K002"));
    QCOMPARE(entry->classBox()->currentText(), QString("XI Ta'lim"));
    QCOMPARE(qobject_cast<QLineEdit *>(entry->input("nama"))->text(), QString("Rahmat O'Brien"));
    QVERIFY(!entry->photoBox(0)->pixmap().isNull());
    entry->classBox()->choose(rowOf(entry->classBox()->list(), "skelas", "X"));
    button(entry, "btnSimpan")->click();
    QVERIFY(!entry->isVisible());

    // Enrolments are told apart by school year: year 1 is the session's and gets class "X", year 2
    // keeps "XI Ta'lim" as inserted above.
    QCOMPARE(count("select kodeskelas from tperiode where kodesiswa=:s and kodethnpelajaran=1",
                   {{"s", siswa}}),
             m_classX);
    QCOMPARE(count("select kodeskelas from tperiode where kodesiswa=:s and kodethnpelajaran=2",
                   {{"s", siswa}}),
             m_classTalim);
    QCOMPARE(
        scalar("select to_jsonb(s)::text from tsiswa s where kode=:s", {{"s", siswa}}).toString(),
        studentBefore);
    // The list shows the new class.
    QCOMPARE(list->list()->valueAt(rowOf(list->list(), "barcode", "K002"), "skelas").toString(),
             QString("X"));
}

// K001 was saved without photos. Opening him must show two empty boxes and no message, and saving
// must store the one photo chosen, not an empty one for the other kind.
void TestStudents::missingPhotosOpenEmptyAndSaveCreatesThem()
{
    QVERIFY(photoOf("siswa", "K001").isEmpty());
    PersonList *list = openInput();
    list->grid()->selectRow(rowOf(list->list(), "barcode", "K001"));
    Tfinputdatasiswa2 *entry = openEntry(list, "btnEdit");
    QVERIFY(entry);
    QVERIFY(entry->photoBox(0)->pixmap().isNull());
    QVERIFY(entry->photoBox(1)->pixmap().isNull());
    QCOMPARE(m_client.prompt().count(), 0);
    // The card code is shown, not written back.
    QVERIFY(entry->cardCode()->isReadOnly());
    type(entry->input("wali"), "Bpk. Slamet");
    QVERIFY(entry->loadPhoto(1, writeTempPicture("jpg", Qt::cyan)));
    button(entry, "btnSimpan")->click();
    QVERIFY(!entry->isVisible());
    QVERIFY(!photoOf("ortu", "K001").isEmpty());
    QVERIFY(photoOf("siswa", "K001").isEmpty());
    QCOMPARE(count("select count(*) from tsiswa where barcode='K001' and wali='Bpk. Slamet'"), 1);
}

void TestStudents::searchFindsTypedTextLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // The names are in sorted order because sortedColumn() sorts what it reads. Three come from
    // earlier tests, the other two are inserted by the test itself.
    const QStringList all {"Budi 100% Santoso", "Dewi Lestari", "Nur_Aini", "Rahmat O'Brien",
                           "Siti Aminah"};
    QTest::newRow("empty") << "" << all;
    // Blanks by themselves count as no search text and list everybody.
    QTest::newRow("blanks only") << "   " << all;
    QTest::newRow("lower case, inside the name") << "minah" << QStringList {"Siti Aminah"};
    QTest::newRow("apostrophe") << "o'brien" << QStringList {"Rahmat O'Brien"};
    // The search covers the registration number as well as the name: 25.0002 was given to K002.
    QTest::newRow("registration number") << "25.0002" << QStringList {"Rahmat O'Brien"};
    QTest::newRow("percent is a character") << "100%" << QStringList {"Budi 100% Santoso"};
    // Upper and lower case do not matter: "r_a" is found as "r_A" in "Nur_Aini".
    QTest::newRow("underscore is a character") << "r_a" << QStringList {"Nur_Aini"};
    // Inside an SQL text these quotes would end the string and add a condition of their own. Taken
    // as plain text they occur in no name, so the result is empty.
    QTest::newRow("quote ends nothing") << "' or ''='" << QStringList {};
    QTest::newRow("no match") << "zzz" << QStringList {};
}

void TestStudents::searchFindsTypedTextLiterally()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // The test runs once per data row on the same database, so the two students are inserted on
    // the first run and found on the others. They cannot move to initTestCase(), because the first
    // test needs an empty student table.
    if (count("select count(*) from tsiswa where barcode in ('K003', 'K004')") == 0)
        for (const auto &[code, name] :
             {std::pair {"K003", "Budi 100% Santoso"}, std::pair {"K004", "Nur_Aini"}}) {
            const qint64 s = scalar("insert into tsiswa (kodesekolah, barcode, nama) values "
                                    "(1, :b, :n) returning kode",
                                    {{"b", code}, {"n", name}})
                                 .toLongLong();
            // The lists show the students enrolled in the session's year, so the student row needs
            // its enrolment too.
            execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, "
                    "kodeskelas) values (1, 1, :s, :k)",
                    {{"s", s}, {"k", m_classX}});
        }
    // The same search in the picker and in both lists.
    Tfdtsiswa picker(m_client.main(), {});
    // The picker is searched by a direct call, the two windows below by typing and pressing
    // Return, so both ways in are covered.
    picker.searchBox()->setText(typed);
    picker.search();
    QCOMPARE(sortedColumn(picker.list(), "nama"), found);
    // Taken after the picker was made, so the final check counts the windows opened from here on:
    // the two lists and nothing more.
    const auto opened = m_client.opened().size();
    PersonList *input = openInput();
    type(input->searchBox(), typed);
    QTest::keyClick(input->searchBox(), Qt::Key_Return);
    QCOMPARE(sortedColumn(input->list(), "nama"), found);
    auto *daftar = qobject_cast<Tfdaftarsiswa *>(m_client.runCommand("AdvToolBar10"));
    type(daftar->searchBox(), typed);
    QTest::keyClick(daftar->searchBox(), Qt::Key_Return);
    QCOMPARE(sortedColumn(daftar->list(), "nama"), found);
    QCOMPARE(m_client.prompt().count(), 0);
    // Enter searched and pressed no button ("Tambah", "Filter") besides.
    QCOMPARE(m_client.opened().size(), opened + 2);
}

void TestStudents::pickerHandsOverCurrentRow()
{
    // Optional, so that "not called" can be told from "called with an empty student": "Batal" must
    // leave it unset, while "Ok" on an empty list must set it.
    std::optional<PickedStudent> handed;
    auto handOver = [&](const PickedStudent &s) { handed = s; };

    // "Ok" hands over the current row and closes.
    Tfdtsiswa::pick(m_client.main(), nullptr, handOver);
    auto *picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    QVERIFY(picker);
    QCOMPARE(picker->list()->recordCount(), 5);
    picker->grid()->selectRow(rowOf(picker->list(), "barcode", "K002"));
    button(picker, "btnOk")->click();
    QVERIFY(handed);
    QCOMPARE(handed->barcode, QString("K002"));
    QCOMPARE(handed->kodesiswa, count("select kode from tsiswa where barcode='K002'"));
    // The handed-over kode is the key of the enrolment, kodesiswa that of the student. K002 is
    // enrolled in two years, so the year is needed to pick out one row.
    QCOMPARE(handed->kode,
             count("select p.kode from tperiode p join tsiswa s on "
                   "s.kode=p.kodesiswa where barcode='K002' and "
                   "kodethnpelajaran=1"));
    QVERIFY(!picker->isVisible());

    // "Ok" on an empty list hands over nothing found: an empty code and key 0.
    handed.reset();
    Tfdtsiswa::pick(m_client.main(), nullptr, handOver);
    picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    type(picker->searchBox(), "zzz");
    // Return in the search box must search without pressing "Ok": the picker is still used on the
    // next lines.
    QTest::keyClick(picker->searchBox(), Qt::Key_Return);
    QCOMPARE(picker->list()->recordCount(), 0);
    button(picker, "btnOk")->click();
    QVERIFY(handed);
    QCOMPARE(handed->barcode, QString());
    QCOMPARE(handed->kode, 0);

    // "Batal" hands over nothing.
    handed.reset();
    Tfdtsiswa::pick(m_client.main(), nullptr, handOver);
    picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    button(picker, "btnBatal")->click();
    QVERIFY(!handed);
    QVERIFY(!picker->isVisible());

    // The barcode box of a cashier window: the pick lands in the box and is announced.
    StudentCardBox box(m_client.main());
    QSignalSpy picked(&box, &StudentCardBox::picked);
    box.pickButton()->click();
    picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    picker->grid()->selectRow(rowOf(picker->list(), "barcode", "K001"));
    // Return on a row picks it just as "Ok" does.
    QTest::keyClick(picker->grid(), Qt::Key_Return);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(box.edit()->text(), QString("K001"));
    // This spy starts after the pick, so it counts just the code typed next. The code is announced
    // without the blanks around it.
    QSignalSpy entered(&box, &StudentCardBox::barcodeEntered);
    type(box.edit(), " K003 ");
    QTest::keyClick(box.edit(), Qt::Key_Return);
    QCOMPARE(entered.size(), 1);
    QCOMPARE(entered.at(0).at(0).toString(), QString("K003"));
}

void TestStudents::listFiltersReplaceTheList()
{
    auto *daftar = qobject_cast<Tfdaftarsiswa *>(m_client.runCommand("AdvToolBar10"));
    QVERIFY(daftar);
    QCOMPARE(daftar->list()->recordCount(), 5);
    // The view behind the full list has a row with key 0, yet five are shown above: the list
    // leaves that row out.
    QCOMPARE(count("select count(*) from qrdaftarsiswalengkap where kode=0"), 1);

    // A status shows all students of that status, whatever the search box still says.
    type(daftar->searchBox(), "siti");
    QTest::keyClick(daftar->searchBox(), Qt::Key_Return);
    QCOMPARE(sortedColumn(daftar->list(), "nama"), QStringList {"Siti Aminah"});
    // Choosing a status takes effect at once, without a button. Rahmat does not match "siti", so
    // his appearing proves the typed text is not combined with the status.
    daftar->statusBox()->choose(rowOf(daftar->statusBox()->list(), "status", "Yatim"));
    QCOMPARE(sortedColumn(daftar->list(), "nama"), QStringList {"Rahmat O'Brien"});
    // The list's "-" takes the status back: every student again.
    daftar->statusBox()->choose(rowOf(daftar->statusBox()->list(), "status", "-"));
    QCOMPARE(daftar->list()->recordCount(), 5);

    // A class with an apostrophe in its name.
    execSql("update tperiode set kodeskelas=:k where kodesiswa=(select kode from tsiswa where "
            "barcode='K004')",
            {{"k", m_classTalim}});
    // K004 was just moved into this class, and K002 left it in an earlier test, so "Nur_Aini" is
    // the one name to expect for the current year.
    button(daftar, "btnFilter")->click();
    auto *filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
    QVERIFY(filter);
    filter->classBox()->choose(rowOf(filter->classBox()->list(), "skelas", "XI Ta'lim"));
    button(filter, "btnOk")->click();
    QCOMPARE(sortedColumn(daftar->list(), "nama"), QStringList {"Nur_Aini"});

    // "Batal" leaves the list as it was.
    button(daftar, "btnFilter")->click();
    filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
    filter->classBox()->choose(rowOf(filter->classBox()->list(), "skelas", "X"));
    button(filter, "btnBatal")->click();
    QCOMPARE(sortedColumn(daftar->list(), "nama"), QStringList {"Nur_Aini"});

    // A class chosen once is taken back by "Semua Kelas", by the list's "-", and by "Ok"
    // before anything was chosen (the first entry, "-", used to list nobody).
    for (const char *how : {"btnSemua", "-", "btnOk"}) {
        // Each pass first narrows the list to one student, so the five at the end can only come
        // from the way back being tried.
        button(daftar, "btnFilter")->click();
        filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
        filter->classBox()->choose(rowOf(filter->classBox()->list(), "skelas", "XI Ta'lim"));
        button(filter, "btnOk")->click();
        QCOMPARE(sortedColumn(daftar->list(), "nama"), QStringList {"Nur_Aini"});
        button(daftar, "btnFilter")->click();
        filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
        // Compared as QByteArray to compare the characters; == between two char pointers would
        // compare addresses.
        if (QByteArray(how) == "-")
            filter->classBox()->choose(rowOf(filter->classBox()->list(), "skelas", "-"));
        // "-" and "btnOk" both end with "Ok". They differ in the step before: one chooses the "-"
        // entry, the other leaves the newly opened filter untouched.
        button(filter, QByteArray(how) == "btnSemua" ? "btnSemua" : "btnOk")->click();
        QVERIFY2(daftar->list()->recordCount() == 5, how);
    }
}

// The printed register of the demo school.
class TestStudentRegister : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_client.setUpSuite(TestDatabase::Demo); }
    void cleanupTestCase() { m_client.tearDownSuite(); }
    void registerHasALinePerStudentAndTheClerk();

private:
    ShellFixture m_client;
};

// Prints the list as shown in the window and reads the prepared pages back as texts with
// positions, so the check covers what is on the paper rather than the query behind it.
void TestStudentRegister::registerHasALinePerStudentAndTheClerk()
{
    m_client.startClient();
    // This class has no init() and cleanup(), so the client is started here and the guard stops it
    // on every way out, including a failed check.
    auto stop = qScopeGuard([this] { m_client.stopClient(); });
    Tfmain &main = m_client.main();
    main.session() = {1, 2, 0};
    const qint64 clerk = count("select kode from tuser where usr='kasir'");
    // No login takes place in the test, so the clerk's row and the letterhead row are opened by
    // hand before printing.
    openQuery(*main.frxuser, "select * from tuser where kode=:k", {{"k", clerk}});
    openQuery(*main.frxkop, "select * from qrkop where kode=1");
    const QString clerkName = main.frxuser->value("nama").toString();
    // An empty name would make the comparison with the last text of the report meaningless.
    QVERIFY(!clerkName.isEmpty());

    auto *daftar = qobject_cast<Tfdaftarsiswa *>(m_client.runCommand("AdvToolBar10"));
    QVERIFY(daftar);
    const int students = daftar->list()->recordCount();
    // The expected number is counted straight from the enrolments of school 1 and year 2, without
    // alumni and the key 0 row, independently of the list's own query.
    QCOMPARE(students,
             count("select count(*) from tperiode where kodesekolah=1 and kodethnpelajaran=2 and "
                   "not isalumni and kode<>0"));
    // Enough students to fill more than one page; on a single page the check that headings repeat
    // would prove nothing.
    QVERIFY(students > 100);
    button(daftar, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const printing::PreparedDocument &doc = preview->document();
    QVERIFY(doc.pageCount() > 1);

    // One line per student: the running numbers 1..n in the first column, and every
    // registration number once.
    QList<int> numbers;
    QHash<QString, int> seen;
    QStringList texts;
    for (const auto &page : doc.pages)
        for (const auto &t : page.texts) {
            texts << t.text().toString();
            seen[t.text().toString()] += 1;
            // A running number is known by its place: left edge at 5.0, narrower than 9, and a
            // positive whole number. toInt() gives 0 for other text, so the column's heading drops
            // out. Moving or widening this column in the report means changing these limits.
            if (qAbs(t.x - 5.0f) < 0.01f && t.w < 9 && t.text().toInt() > 0)
                numbers << t.text().toInt();
        }
    // As many numbers as students, beginning with 1 and ending with their count, shows that
    // numbering runs on over the page breaks.
    QCOMPARE(numbers.size(), students);
    QCOMPARE(numbers.first(), 1);
    QCOMPARE(numbers.last(), students);
    for (int r = 0; r < students; ++r)
        QCOMPARE(seen.value(daftar->list()->valueAt(r, "noinduk").toString()), 1);
    // The title appears once in the whole document, unlike the column headings checked next.
    QCOMPARE(seen.value("DAFTAR SISWA"), 1);
    // The headings on every page, the clerk under the signature on the last.
    QCOMPARE(seen.value("No. HP Wali"), doc.pageCount());
    // The trailing blank belongs to the printed text; without it the lookup would fail.
    QVERIFY(texts.contains("Petugas "));
    QCOMPARE(texts.last(), clerkName);

    // Exported to PDF as a user would from the preview.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("daftar siswa.pdf");
    QVERIFY(preview->exportTo(printing::ReportPreview::Pdf, pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts the page objects in the raw PDF. The character after "/Page" is part of each pattern,
    // so that "/Type /Pages", the node that groups the pages, is not counted as one.
    QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ")
                 + bytes.count("/Type /Page>")),
             doc.pageCount());
    // The variable holds the target path for looking at the PDF afterwards, since the temporary
    // directory is removed at the end. QFile::copy() does not overwrite, so an existing file there
    // stays as it is.
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("LUMBARA_KEEP_PDF"));
}

// Runs the suites one after another in one process and adds up their failures, so the exit code is
// 0 when nothing failed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    {
        // The block destroys the suite with its fixture and temporary files before the next one is
        // created.
        TestStudents students;
        failed += QTest::qExec(&students, argc, argv);
    }
    {
        TestStudentRegister report;
        failed += QTest::qExec(&report, argc, argv);
    }
    failed += runImportSuites(argc, argv);
    failed += runYearSuites(argc, argv);
    return failed;
}

#include "tst_students.moc"
