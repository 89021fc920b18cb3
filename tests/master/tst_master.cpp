// The master-data editors and the identity windows, opened through the main window's commands
// and driven offscreen against a real database.
#include "base/passwordhash.h"
#include "clientwindows.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "context/commands.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "master/fidentitas.h"
#include "master/fmasteredit.h"
#include "shell/flogin.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"
#include "widgets/datagrid.h"
#include "widgets/editorbuttonbar.h"
#include "widgets/headerstrip.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/scriptedprompt.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lumbara;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// What a test types into each member, and a row elsewhere that puts a saved row in use.
struct MemberCase
{
    // Matched by caseOf() against the window's form name, the same name that masterMember() is
    // asked for.
    const char *form;
    // Compared after saving with the text in the grid's first column, so it must be what that
    // column shows. For "fskelas" that is the class name "VII", which the test first inserts into
    // tmkelas.
    const char *value; // typed into the required text input, or the list entry to choose
    // Typed three times: dropped once by "Batal", once by Esc, then saved. It has to differ from
    // value, or the checks after a cancelled edit would prove nothing.
    const char *edited; // typed when the row is edited
    // Run with the saved row's key while the window is open, so that "Hapus" meets a foreign key.
    // A statement that touches a further table or column needs its counterpart in
    // undoReferences().
    const char *inUse; // statement with :kode that makes the row referenced
};

// One entry for each form in masterMembers(); a form without one fails at the caseOf() check. Key
// 900 marks the rows made here, and kodesiswa 900 is the student that initTestCase() inserts, so
// the tperiode rows have a student to point to.
const MemberCase kCases[] = {
    {"fmkelas", "X", "XI",
     "insert into tskelas (kode, kodesekolah, kodekelas) values (900, 1, :kode)"},
    {"fmjurusan", "IPA", "IPS",
     "insert into tskelas (kode, kodesekolah, kodejurusan) values (900, 1, :kode)"},
    {"fmruang", "R1", "R2",
     "insert into tskelas (kode, kodesekolah, koderuang) values (900, 1, :kode)"},
    {"fskelas", "VII", "VIII",
     "insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
     "values (900, 1, 1, 900, :kode)"},
    {"fmjenispembayaran", "SPP", "Uang Gedung",
     "insert into tspembayaran (kodesekolah, kodethnpelajaran, kodejenispembayaran) values (1, 1, "
     ":kode)"},
    {"fmuraianpembayaran", "41041", "41042",
     "insert into tspembayaran (kodesekolah, kodethnpelajaran, kodejenispembayaran, "
     "kodeuraianpembayaran) values (1, 1, 0, :kode)"},
    {"fmkamar", "Abu Bakar", "Umar", "update tsiswa set kodekamar=:kode where kode=900"},
    {"fmdapur", "Dapur Putra", "Dapur Putri", "update tsiswa set kodedapur=:kode where kode=900"},
    {"fmstatussiswa", "Yatim", "Piatu", "update tsiswa set kodestatus=:kode where kode=900"},
    {"fmthnpelajaran", "2027/2028", "2028/2029",
     "insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values (900, :kode, 1, "
     "900)"},
};

// Returns a pointer into the static table, so it stays valid for the whole run, or null for a form
// that has no case.
const MemberCase *caseOf(const QString &form)
{
    for (const MemberCase &c : kCases)
        if (form == QLatin1String(c.form))
            return &c;
    return nullptr;
}

// The references made by the in-use statements, undone before the next member.
void undoReferences()
{
    // All four statements run whichever member was tested, so the caller passes nothing. The
    // tspembayaran rows carry no key 900 to find them by, hence the whole table is emptied; no
    // test may count on rows of its own there.
    execSql("delete from tperiode where kode=900");
    execSql("delete from tspembayaran");
    execSql("delete from tskelas where kode=900");
    // The student row itself is kept for the next member; only its three references go back to 0.
    execSql("update tsiswa set kodekamar=0, kodedapur=0, kodestatus=0 where kode=900");
}

// A one-colour picture as encoded JPEG bytes. JPEG is lossy, so decoding and encoding again need
// not give the same bytes; the logo tests use that by comparing the stored column with this array
// and not with pixels.
QByteArray jpegBytes(const QColor &colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// Qt Test runs the slots in declaration order on one database, prepared once by initTestCase(),
// while init() and cleanup() start and stop a client around each function and each data row.
// everyMemberThroughItsStates() expects nine of its ten lists to start empty and some keys to
// start at 1, so rows that another test leaves in a master table can break it.
class TestMaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyMemberThroughItsStates_data();
    void everyMemberThroughItsStates();
    void paymentTypeOptions();
    void classSettingListsOfferRowZero();
    void listsShowOnlyTheirRows();
    void closeBoxDiscardsPendingRow();
    void hooksCarryAMembersDifferences();
    void actionsNeedHighlightedRow_data();
    void actionsNeedHighlightedRow();

    void identityKeepsLogoUnlessSaved();
    void identityWindows_data();
    void identityNamesNotCut();
    // Borrows the rows of identityWindows_data(), so both identity windows run through the same
    // checks.
    void identityNamesNotCut_data() { identityWindows_data(); }
    void identityTabAndEscape();
    void identityTabAndEscape_data() { identityWindows_data(); }
    void identityAddressAndSchoolScope();
    void newLogoReachesNextLoginsLetterhead();

private:
    Tfmasteredit *openMember(const QString &form);
    Tfidentitas *openIdentity(const char *command);
    // The identity window of a command, over a school and a foundation with long names.
    Tfidentitas *openLongNamedIdentity(const QString &command);
    QDialog *runCommand(const QString &command) { return m_client.runCommand(command); }
    void fillRequired(Tfmasteredit *w, const QString &value);
    // Reads the first value of a query as a number. Besides counts it also fetches sequence values
    // and a school key; a null result reads as 0.
    static qint64 count(const QString &sql, const Params &p = {})
    {
        return scalar(sql, p).toLongLong();
    }
    void checkButtons(Tfmasteredit *w, Dataset::State state, int rows);
    // Adds a row, has the server drop the connection, presses "Simpan": the loss path.
    void loseConnectionWhileAdding(Tfmasteredit *w, const QString &typed);
    // The grid's text in the first column on the row of a key.
    static QString shownFor(Tfmasteredit *w, const QVariant &kode);
    // The payment-type options "Bulanan", "Angsuran", "Per Item", "Sukarela".
    static QRadioButton *option(Tfmasteredit *w, int index)
    {
        // Indexed by the options' order on the window, so index must be 0 to 3. For example,
        // option(w, 1) is the "isangsuran" button, "Angsuran".
        const char *flags[] = {"isbulanan", "isangsuran", "isperitem", "issukarela"};
        return qobject_cast<QRadioButton *>(w->input(QLatin1String(flags[index])));
    }

    ShellFixture m_client;
    // Set by openLongNamedIdentity() and run by cleanup(), so the shared rows are put back even
    // when a check fails and leaves the test early.
    std::function<void()> m_restore; // undoes a test's changes to shared rows
    // This and the two pointers below are borrowed from m_client and set anew by init(); they must
    // not be kept from one test to the next.
    ScriptedPrompt *m_prompt = nullptr;
    Tfmodul *m_modul = nullptr;
    Tfmain *m_main = nullptr;
};

// Prepares what the whole suite shares. A failed check here makes Qt Test skip the test functions,
// so a missing window command shows up once and not as a row of failures.
void TestMaster::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    // What the client registers at start: every master-data command has its window.
    registerAllWindows();
    for (const MasterMember &m : masterMembers())
        QVERIFY2(hasCommand(m.command), qPrintable(m.command));
    QVERIFY(hasCommand("AdvToolBar27"));
    QVERIFY(hasCommand("AdvToolBar50"));
    QVERIFY(hasCommand("AdvToolBar51"));
    // Keys from the tables' sequences, as the windows that add these rows get them.
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('SMA Satu', true, 'Sleman'), "
            "('SMA Dua', true, 'Bantul')");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027')");
    // The tests write school 1, school 2 and year 1 as plain numbers. These two checks stop the
    // run if the sequences handed out other keys.
    QCOMPARE(scalar("select max(kode) from tmsekolah").toLongLong(), 2);
    QCOMPARE(scalar("select max(kode) from tmthnpelajaran").toLongLong(), 1);
    // The student that the in-use statements of kCases refer to by its fixed key 900.
    execSql("insert into tsiswa (kode, kodesekolah, nama) values (900, 1, 'Siswa Uji')");
    // Rows of the other school, which no editor of school 1 may show.
    execSql("insert into tmkelas (kodesekolah, kelas) values (2, 'Lain')");
}

void TestMaster::cleanupTestCase()
{
    m_client.tearDownSuite();
}

// Gives each test function and data row a client of its own. The school and year are written
// straight into the session, with no login, so windows opened afterwards work for school 1 and
// year 1 unless a test changes that.
void TestMaster::init()
{
    m_client.startClient();
    m_prompt = &m_client.prompt();
    m_modul = &m_client.modul();
    m_main = &m_client.main();
    m_main->session().kodesekolah = 1;
    m_main->session().kodethnpelajaran = 1;
}

void TestMaster::cleanup()
{
    // std::exchange empties the member before the old function runs, so the undo of one test
    // cannot run a second time after the next one.
    if (m_restore)
        std::exchange(m_restore, {})();
    m_client.stopClient();
}

// Goes through the command that the main window would run, not through the constructor. Null means
// that the form is unknown or that the command opened another kind of window.
Tfmasteredit *TestMaster::openMember(const QString &form)
{
    const MasterMember *m = masterMember(form);
    return m ? qobject_cast<Tfmasteredit *>(runCommand(m->command)) : nullptr;
}

Tfidentitas *TestMaster::openIdentity(const char *command)
{
    return qobject_cast<Tfidentitas *>(runCommand(QString::fromLatin1(command)));
}

// Fills the member's first input, the one that its empty warning is about. Text goes in as key
// events, the way a user types it; a list entry is picked by its visible text. A failed check in
// here leaves only this helper, and the calling test goes on.
void TestMaster::fillRequired(Tfmasteredit *w, const QString &value)
{
    QWidget *in = w->input(w->member().inputs.first().field);
    if (auto *edit = qobject_cast<QLineEdit *>(in)) {
        // An edited row brings its old text along: without the clear, typing "XI" over a stored
        // "X" would mix the two.
        edit->clear();
        QTest::keyClicks(edit, value);
    } else if (auto *combo = qobject_cast<LookupCombo *>(in)) {
        const int row = combo->findText(value);
        // findText() gives -1 for an entry that is not listed; the check names the value instead
        // of choosing row -1.
        QVERIFY2(row >= 0, qPrintable(value));
        combo->choose(row);
    }
}

// Compares the whole window with what a dataset state calls for. With Browse and 0 rows, "Tambah"
// is enabled while "Edit" and "Hapus" are shown but disabled. With Insert or Edit, only "Simpan"
// and "Batal" of the six buttons show, the grid is disabled and the panel is opened to the
// member's height. A failed comparison returns from this helper only, not from the test that
// called it.
void TestMaster::checkButtons(Tfmasteredit *w, Dataset::State state, int rows)
{
    EditorButtonBar *b = w->buttons();
    const bool browsing = state == Dataset::Browse;
    const bool editing = state == Dataset::Insert || state == Dataset::Edit;
    QCOMPARE(w->list()->state(), state);
    // A row being added counts already, so callers pass base + 1 right after "Tambah" and base
    // again after "Batal".
    QCOMPARE(w->list()->recordCount(), rows);
    QCOMPARE(b->tambah()->isHidden(), editing);
    QCOMPARE(b->tambah()->isEnabled(), browsing);
    QCOMPARE(b->simpan()->isHidden(), !editing);
    QCOMPARE(b->edit()->isHidden(), editing);
    QCOMPARE(b->edit()->isEnabled(), browsing && rows > 0);
    QCOMPARE(b->batal()->isHidden(), !editing);
    QCOMPARE(b->hapus()->isHidden(), editing);
    QCOMPARE(b->hapus()->isEnabled(), browsing && rows > 0);
    QCOMPARE(b->keluar()->isHidden(), editing);
    QCOMPARE(w->grid()->isEnabled(), browsing);
    // The panel is folded by a maximum height of 0, so the height is compared here and not its
    // visibility.
    QCOMPARE(w->panel()->maximumHeight(), editing ? w->member().panelHeight : 0);
}

// Finds the row by key in the dataset, then reads the grid at the same row number, so it relies on
// both keeping the same order. It returns the displayed text, which for "fskelas" is the class
// name. The text for a missing row makes a failed comparison readable.
QString TestMaster::shownFor(Tfmasteredit *w, const QVariant &kode)
{
    for (int r = 0; r < w->list()->recordCount(); ++r)
        if (w->list()->valueAt(r, "kode") == kode)
            return w->grid()->model()->data(w->grid()->model()->index(r, 0)).toString();
    return QStringLiteral("<no row>");
}

// Rows come from masterMembers() itself, so a newly registered member is tested without a change
// here and fails until kCases has an entry for it.
void TestMaster::everyMemberThroughItsStates_data()
{
    QTest::addColumn<QString>("form");
    for (const MasterMember &m : masterMembers())
        QTest::newRow(qPrintable(m.form)) << m.form;
}

// Takes one member through its life in a single window: refused, cancelled, saved, edited, kept
// because it is in use, deleted, and at last cut off from the server. Each step starts from the
// state that the one before left, and checkButtons() confirms that state in between, so steps
// cannot be reordered freely.
void TestMaster::everyMemberThroughItsStates()
{
    QFETCH(QString, form);
    const MemberCase *c = caseOf(form);
    QVERIFY(c);
    const MasterMember &m = *masterMember(form);
    // The class setting picks its class from a list, so the classes must be in the table before
    // the window opens. They stay until the end because the connection-loss step adds a "VII" once
    // more.
    if (form == "fskelas") {
        execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'VII'), (1, 'VIII')");
        execSql("insert into tmjurusan (kodesekolah, jurusan) values (1, 'Reguler')");
    }

    Tfmasteredit *w = openMember(form);
    QVERIFY(w);
    QCOMPARE(w->objectName(), form);
    QCOMPARE(w->windowTitle(), m.caption);
    QCOMPARE(w->findChild<HeaderStrip *>()->title(), m.title);
    QCOMPARE(w->findChild<HeaderStrip *>()->subtitle(), m.subtitle);

    // The year editor lists the session's year; every other list starts empty.
    const int base = w->list()->recordCount();
    // The one year is "2026/2027" from initTestCase(). The later row counts are relative to base,
    // so the same steps fit both cases.
    QCOMPARE(base, form == "fmthnpelajaran" ? 1 : 0);
    checkButtons(w, Dataset::Browse, base);
    if (base == 0) {
        // An empty list: only "Tambah"; a double click does nothing.
        emit w->grid()->rowActivated(0);
        QCOMPARE(w->list()->state(), Dataset::Browse);
    }

    // "Tambah", then a required input of blanks: the member's warning, still adding.
    w->buttons()->tambah()->click();
    checkButtons(w, Dataset::Insert, base + 1);
    // Blanks test that the text is trimmed before it is judged empty. A list input is left as
    // "Tambah" shows it.
    if (m.inputs.first().kind == MasterInput::Text)
        fillRequired(w, QStringLiteral("   "));
    w->buttons()->simpan()->click();
    // The whole list of warnings is compared, so a second warning would fail as well.
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning), QStringList {m.emptyWarning});
    checkButtons(w, Dataset::Insert, base + 1);

    // "Batal" leaves the table as it was.
    const qint64 before = count(QStringLiteral("select count(*) from ") + m.table);
    w->buttons()->batal()->click();
    checkButtons(w, Dataset::Browse, base);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + m.table), before);

    // Esc in the middle of adding acts as "Batal": the row goes, the window stays.
    w->buttons()->tambah()->click();
    fillRequired(w, QString::fromUtf8(c->value));
    // Sent to the input and not to the window, since that is where a user's key press arrives
    // while typing.
    QTest::keyClick(w->input(m.inputs.first().field), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    checkButtons(w, Dataset::Browse, base);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + m.table), before);
    // Cancelling by Esc asks no question, even though text had been typed.
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm), QStringList());

    // Saved: the school is filled in, and a member keying its own rows starts at 1.
    w->buttons()->tambah()->click();
    fillRequired(w, QString::fromUtf8(c->value));
    w->buttons()->simpan()->click();
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error), QStringList());
    checkButtons(w, Dataset::Browse, base + 1);
    // The row just saved has the highest key, whatever place it took in the list. For the year
    // editor that is the row after the year from initTestCase().
    QVERIFY(w->list()->locate("kode", scalar(QStringLiteral("select max(kode) from ") + m.table)));
    const QVariant kode = w->list()->value("kode");
    if (m.clientKey)
        QCOMPARE(kode.toLongLong(), 1);
    if (m.fillsSchool)
        QCOMPARE(w->list()->value("kodesekolah").toLongLong(), 1);
    // Asks the table and not the window's list, which could show a row that was never stored.
    QCOMPARE(
        count(QStringLiteral("select count(*) from %1 where kode=:k").arg(m.table), {{"k", kode}}),
        1);
    QCOMPARE(shownFor(w, kode), QString::fromUtf8(c->value));

    // Edit then Batal (or Esc) restores; Edit then Simpan stores the new text (double
    // click = Edit).
    emit w->grid()->rowActivated(w->list()->currentRow());
    checkButtons(w, Dataset::Edit, base + 1);
    fillRequired(w, QString::fromUtf8(c->edited));
    w->buttons()->batal()->click();
    QCOMPARE(shownFor(w, kode), QString::fromUtf8(c->value));
    // Puts the list back on the saved row, since the next "Edit" has to be about that one. This
    // matters for the years, where a second row exists.
    QVERIFY(w->list()->locate("kode", kode));
    w->buttons()->edit()->click();
    fillRequired(w, QString::fromUtf8(c->edited));
    QTest::keyClick(w->input(m.inputs.first().field), Qt::Key_Escape);
    checkButtons(w, Dataset::Browse, base + 1);
    QCOMPARE(shownFor(w, kode), QString::fromUtf8(c->value));
    QVERIFY(w->isVisible());
    QVERIFY(w->list()->locate("kode", kode));
    w->buttons()->edit()->click();
    fillRequired(w, QString::fromUtf8(c->edited));
    w->buttons()->simpan()->click();
    checkButtons(w, Dataset::Browse, base + 1);
    QCOMPARE(shownFor(w, kode), QString::fromUtf8(c->edited));

    // A row still in use: the server's message, the row stays.
    m_prompt->clear();
    execSql(QString::fromUtf8(c->inUse), {{"kode", kode}});
    QVERIFY(w->list()->locate("kode", kode));
    // The answer and the expected error are set before the click, because question, delete and
    // error message have all run by the time click() returns.
    m_prompt->answerConfirm(true);
    m_prompt->expectError(QStringLiteral("foreign key"));
    w->buttons()->hapus()->click();
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm), QStringList {"Anda Ingin Hapus Data?"});
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY2(m_prompt->texts(ScriptedPrompt::Error).first().contains("foreign key"),
             qPrintable(m_prompt->last()));
    QCOMPARE(
        count(QStringLiteral("select count(*) from %1 where kode=:k").arg(m.table), {{"k", kode}}),
        1);
    // Without this the reference would still block the delete that is meant to succeed below.
    undoReferences();

    // "Hapus" answered No keeps the row; Yes deletes it and the list is as it was.
    m_prompt->answerConfirm(false);
    w->buttons()->hapus()->click();
    checkButtons(w, Dataset::Browse, base + 1);
    QVERIFY(w->list()->locate("kode", kode));
    m_prompt->answerConfirm(true);
    w->buttons()->hapus()->click();
    checkButtons(w, Dataset::Browse, base);
    QCOMPARE(
        count(QStringLiteral("select count(*) from %1 where kode=:k").arg(m.table), {{"k", kode}}),
        0);

    // The connection lost under the window: warning, list closed, only "Keluar" left.
    loseConnectionWhileAdding(w, QString::fromUtf8(c->value));

    // Browsing, Esc closes the window as "Keluar" does.
    QTest::keyClick(w->grid(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    if (form == "fskelas") {
        execSql("delete from tmkelas where kodesekolah=1");
        execSql("delete from tmjurusan where kodesekolah=1");
    }
}

// Lets a save run into a dead connection. With a row pending, the database is closed to new
// connections, the client's session is ended, and "Simpan" is pressed. Then the window and,
// through a second connection, the table are checked, and the database is opened again. The order
// matters: the second connection must exist before the database is closed, and the closing must
// come before the kill.
void TestMaster::loseConnectionWhileAdding(Tfmasteredit *w, const QString &typed)
{
    // Counted before anything is added and compared at the end, to show that the pending row never
    // reached the table.
    const qint64 rows = count(QStringLiteral("select count(*) from ") + w->member().table);
    w->buttons()->tambah()->click();
    fillRequired(w, typed);

    // The server drops this workstation's connection under the window and takes no new one,
    // so the client's one attempt to reopen it fails too.
    QSqlDatabase other = QSqlDatabase::contains("admin") ? QSqlDatabase::database("admin")
                                                         : m_client.db().openConnection("admin");
    // Switches whether the database accepts new connections and tells whether that worked. The
    // calls share one connection named "server"; its settings take effect only when it is opened,
    // so setting them again on an open one changes nothing.
    const auto allow = [&](bool on) {
        // Said from the maintenance database: a database cannot shut out its own sessions.
        QSqlDatabase server = QSqlDatabase::contains("server")
            ? QSqlDatabase::database("server")
            : QSqlDatabase::addDatabase("QPSQL", "server");
        server.setHostName(TestDatabase::host());
        server.setPort(TestDatabase::port());
        server.setUserName(TestDatabase::user());
        server.setPassword(TestDatabase::password());
        server.setDatabaseName("postgres");
        if (!server.isOpen() && !server.open())
            return false;
        // The database name goes in as text because PostgreSQL takes no bound values in ALTER
        // DATABASE.
        QSqlQuery q(server);
        return q.exec(QStringLiteral("alter database %1 with allow_connections %2")
                          .arg(m_client.db().name(), on ? "true" : "false"));
    };
    // QVERIFY returns from the function when it fails, which would leave the database closed for
    // the tests after it. The destructor opens it on every way out; after the normal path, which
    // has done so already, the second call changes nothing.
    struct Back
    {
        std::function<bool(bool)> allow;
        ~Back() { allow(true); }
    } back {allow};
    {
        // Closed before the kill, or the client could reconnect in between and the save would go
        // through.
        QVERIFY(allow(false));
        QSqlQuery kill(other);
        // Ends the sessions in this database that belong to other users. The one running the
        // statement is spared because its user is current_user.
        QVERIFY(kill.exec(
            QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                           "where datname=current_database() and usename<>current_user")));
    }
    m_prompt->clear();
    // The first use of the connection since it was ended, so this is where the client notices the
    // loss.
    w->buttons()->simpan()->click();
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning), QStringList {"Koneksi ke server Terputus!"});
    // Only "Keluar" stays usable; the pending row is gone.
    QCOMPARE(w->list()->state(), Dataset::Inactive);
    QCOMPARE(w->list()->recordCount(), 0);
    QVERIFY(!w->buttons()->tambah()->isEnabled());
    QVERIFY(!w->buttons()->edit()->isEnabled());
    QVERIFY(!w->buttons()->hapus()->isEnabled());
    QVERIFY(!w->buttons()->keluar()->isHidden());
    QVERIFY(w->buttons()->keluar()->isEnabled());
    QVERIFY(!w->grid()->isEnabled());
    QCOMPARE(w->panel()->maximumHeight(), 0);
    {
        // Read through the other connection, as the client's own cannot answer now.
        QSqlQuery stored(other);
        QVERIFY(stored.exec(QStringLiteral("select count(*) from ") + w->member().table)
                && stored.next());
        QCOMPARE(stored.value(0).toLongLong(), rows);
    }
    // Opening the window again retries; here the workstation reconnects for the next test.
    QVERIFY(allow(true));
    QSqlDatabase own = QSqlDatabase::database();
    // The handle still belongs to the ended session; it is closed first so that open() starts a
    // new one.
    own.close();
    QVERIFY(own.open());
}

// Follows payment type 70 from four unset flags to one chosen kind, then adds a second type in the
// same window. It covers the radio options, the "Dapur" box, the level list and the payment order,
// which are stored in seven columns.
void TestMaster::paymentTypeOptions()
{
    // A type stored before the one-kind rule, which an upgrade keeps as it was.
    const QString rule = scalar("select pg_get_constraintdef(oid) from pg_constraint "
                                "where conname='tmjenispembayaran_satu_jenis'")
                             .toString();
    QVERIFY(!rule.isEmpty());
    // PostgreSQL lets only a table's owner alter it, so these statements use the fixture's
    // connection and not the client's.
    const QSqlDatabase owner = m_client.db().fixture();
    execSql("alter table tmjenispembayaran drop constraint tmjenispembayaran_satu_jenis", {},
            owner);
    execSql("insert into tmjenispembayaran (kode, koderoot, jenispembayaran, kodesekolah) values "
            "(70, 4101, 'Tanpa Pilihan', 1)",
            {}, owner);
    // With "not valid", PostgreSQL does not check the rows already there, so row 70 may stay with
    // no kind. New and updated rows are checked, which is why saving row 70 unchanged is refused
    // below.
    execSql("alter table tmjenispembayaran add constraint tmjenispembayaran_satu_jenis " + rule
                + " not valid",
            {}, owner);
    Tfmasteredit *w = openMember("fmjenispembayaran");
    QVERIFY(w);
    // The account list was reloaded in account order and shows root3.
    QCOMPARE(m_modul->adolevel->value("kode").toLongLong(), 0);
    QVERIFY(option(w, 0)->isChecked()); // "Bulanan" when the window opens

    // All four flags false: no option shows, and saving without choosing a kind is refused.
    QVERIFY(w->list()->locate("kode", 70));
    w->buttons()->edit()->click();
    for (int i = 0; i < 4; ++i)
        QVERIFY(!option(w, i)->isChecked());
    // The row stores level 4101, and the list shows that level's name.
    QCOMPARE(qobject_cast<LookupCombo *>(w->input("koderoot"))->currentText(), QString("SPP"));
    m_prompt->clear();
    // The constraint's name in the message shows that the server's rule refused the row, and not a
    // check in the window.
    m_prompt->expectError(QStringLiteral("tmjenispembayaran_satu_jenis"));
    w->buttons()->simpan()->click();
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(m_prompt->last().contains("tmjenispembayaran_satu_jenis"));
    w->buttons()->batal()->click();
    QSqlQuery q;
    QVERIFY(q.exec("select isbulanan, isangsuran, isperitem, issukarela, isdapur from "
                   "tmjenispembayaran where kode=70"));
    QVERIFY(q.next());
    // Four kind flags and isdapur: the refused save has left none of them set.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(q.value(i).toBool(), false);

    // A choice sets its flag and clears the others; "Dapur" and the level are stored too.
    QVERIFY(w->list()->locate("kode", 70));
    w->buttons()->edit()->click();
    // Option 1 is "isangsuran", so of the four flags read back below only the second may be true.
    option(w, 1)->click();
    qobject_cast<QCheckBox *>(w->input("isdapur"))->click();
    auto *level = qobject_cast<LookupCombo *>(w->input("koderoot"));
    level->choose(level->findText("Uang Makan Asrama"));
    auto *order = qobject_cast<QSpinBox *>(w->input("urutbayar"));
    // A row without a payment order shows this word instead of a number. It stands for the box's
    // value 0, which is stored as null, as the step back to "Otomatis" confirms.
    QCOMPARE(order->text(), QStringLiteral("Otomatis"));
    order->setValue(2);
    w->buttons()->simpan()->click();
    QVERIFY(q.exec("select isbulanan, isangsuran, isperitem, issukarela, isdapur, koderoot, "
                   "urutbayar from tmjenispembayaran where kode=70"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toBool(), false);
    QCOMPARE(q.value(1).toBool(), true);
    QCOMPARE(q.value(2).toBool(), false);
    QCOMPARE(q.value(3).toBool(), false);
    QCOMPARE(q.value(4).toBool(), true);
    // The key behind the chosen "Uang Makan Asrama", so the list stores the key and not the text.
    QCOMPARE(q.value(5).toLongLong(), 4105);
    QCOMPARE(q.value(6).toInt(), 2);
    // Back to "Otomatis": the kind decides again.
    QVERIFY(w->list()->locate("kode", 70));
    w->buttons()->edit()->click();
    QCOMPARE(order->value(), 2);
    order->setValue(0);
    w->buttons()->simpan()->click();
    QCOMPARE(count("select count(*) from tmjenispembayaran where kode=70 and urutbayar is null"),
             1);

    // "Tambah" leaves the options as they are; the new type gets the next key of the table.
    const qint64 next = scalar("select case when is_called then last_value + 1 else last_value "
                               "end from tmjenispembayaran_kode_seq")
                            .toLongLong();
    w->buttons()->tambah()->click();
    // Still "Angsuran" from the edit of row 70. Choosing option 3 must therefore also clear this
    // flag, and the query below asks for both.
    QVERIFY(option(w, 1)->isChecked());
    fillRequired(w, "Infaq");
    option(w, 3)->click();
    w->buttons()->simpan()->click();
    QCOMPARE(count(QString("select count(*) from tmjenispembayaran where kode=%1 and issukarela "
                           "and not isangsuran and kodesekolah=1")
                       .arg(next)),
             1);
    execSql("delete from tmjenispembayaran where kode in (70, :k)", {{"k", next}});
}

// Checks the lists behind the class setting's inputs, which are datasets of the data module, and
// not the window's own rows.
void TestMaster::classSettingListsOfferRowZero()
{
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'IX')");
    Tfmasteredit *w = openMember("fskelas");
    QVERIFY(w);
    // Row 0 next to the school's own rows; another school's rows are not offered.
    QStringList kelas;
    for (int r = 0; r < m_modul->adokelas->recordCount(); ++r)
        kelas << m_modul->adokelas->valueAt(r, "kelas").toString();
    // Sorted, so the check depends on which entries there are and not on their order. "-" is row
    // 0; the class "Lain" of school 2 must be missing.
    kelas.sort();
    QCOMPARE(kelas, (QStringList {"-", "IX"}));
    // Row 0 has to be there, and each remaining row has to belong to school 1. With no rows of its
    // own in these tables, the school still gets row 0.
    for (Dataset *list : {m_modul->adojurusan, m_modul->adoruang}) {
        QVERIFY(list->locate("kode", 0));
        for (int r = 0; r < list->recordCount(); ++r)
            QVERIFY(list->valueAt(r, "kode").toLongLong() == 0
                    || list->valueAt(r, "kodesekolah").toLongLong() == 1);
    }
    execSql("delete from tmkelas where kodesekolah=1");
}

void TestMaster::listsShowOnlyTheirRows()
{
    // Status and year editors never show row 0; per-school editors show their school only.
    execSql("insert into tmstatus (kode, status) values (5, 'Reguler')");
    Tfmasteredit *status = openMember("fmstatussiswa");
    QCOMPARE(status->list()->recordCount(), 1);
    QVERIFY(!status->list()->locate("kode", 0));
    Tfmasteredit *years = openMember("fmthnpelajaran");
    QCOMPARE(years->list()->recordCount(), 1);
    QCOMPARE(years->list()->value("thnpelajaran").toString(), QString("2026/2027"));
    execSql("insert into tmkamar (kode, kodesekolah, kamar) values (50, 2, 'Lain')");
    Tfmasteredit *kamar = openMember("fmkamar");
    QCOMPARE(kamar->list()->recordCount(), 0);
    // The school is changed in the session and the editor opened again, which has to give the list
    // of school 2. init() sets school 1 again for the next test.
    m_main->session().kodesekolah = 2;
    Tfmasteredit *kamar2 = openMember("fmkamar");
    QCOMPARE(kamar2->list()->recordCount(), 1);
    QCOMPARE(kamar2->list()->value("kamar").toString(), QString("Lain"));
    // The first room that school 2 adds takes the next key of the table's sequence.
    const qint64 next = count("select case when is_called then last_value + 1 else last_value "
                              "end from tmkamar_kode_seq");
    kamar2->buttons()->tambah()->click();
    fillRequired(kamar2, "Baru");
    kamar2->buttons()->simpan()->click();
    // Selects the new room's school and not a count: the expected 2 is the key of the school in
    // the session.
    QCOMPARE(
        count(QString("select kodesekolah from tmkamar where kode=%1 and kamar='Baru'").arg(next)),
        2);
    execSql("delete from tmstatus where kode=5");
    execSql("delete from tmkamar where kode in (50, :k)", {{"k", next}});
}

// Closes the window with a typed row still pending. No question or message may appear, and the
// text must not be in the table.
void TestMaster::closeBoxDiscardsPendingRow()
{
    Tfmasteredit *w = openMember("fmdapur");
    w->buttons()->tambah()->click();
    fillRequired(w, "Tidak Disimpan");
    w->close();
    QCOMPARE(m_prompt->count(), 0);
    QCOMPARE(count("select count(*) from tmdapur where dapur='Tidak Disimpan'"), 0);
}

// Logs the order in which the window calls a member's hooks. The window is built directly from a
// changed copy of "fmkamar", so the registered member stays as it is. The hooks hold a reference
// to calls, which is declared before the window and so outlives it.
void TestMaster::hooksCarryAMembersDifferences()
{
    // A member described with hooks only, on the room table: the window calls each hook at
    // its moment and knows nothing else of the member.
    MasterMember m = *masterMember("fmkamar");
    QStringList calls;
    m.preload = [&](Tfmasteredit &w) {
        // Records whether the list is open at that moment. The expected "preload closed" means
        // that the hook can still prepare what the list needs.
        calls << QStringLiteral("preload %1").arg(w.list()->isOpen() ? "open" : "closed");
    };
    m.extraInputs = [&](Tfmasteredit &w, QFormLayout &form) {
        auto *capitals = new QCheckBox(QStringLiteral("Huruf Besar"), w.panel());
        form.addRow(QString(), capitals);
        // Registered under a name, so that beforePost can find the box again through input().
        w.addInput(QStringLiteral("capitals"), capitals);
        calls << QStringLiteral("inputs");
    };
    m.rowEdited = [&](Tfmasteredit &) { calls << QStringLiteral("edited"); };
    // Runs when the typed text is already in the row but not yet stored: "Utsman" is read from the
    // list, replaced by "UTSMAN", and that is what the table receives.
    m.beforePost = [&](Tfmasteredit &w) {
        calls << QStringLiteral("post %1").arg(w.list()->state() == Dataset::Insert ? "new"
                                                                                    : "old");
        if (qobject_cast<QCheckBox *>(w.input(QStringLiteral("capitals")))->isChecked())
            w.list()->setValue(QStringLiteral("kamar"),
                               w.list()->value("kamar").toString().toUpper());
    };
    Tfmasteredit w(m_main->context(), m);
    w.show();
    QCOMPARE(calls, (QStringList {"inputs", "preload closed"}));

    w.buttons()->tambah()->click();
    fillRequired(&w, QStringLiteral("Utsman"));
    qobject_cast<QCheckBox *>(w.input(QStringLiteral("capitals")))->setChecked(true);
    w.buttons()->simpan()->click();
    QVERIFY(w.list()->locate("kamar", QStringLiteral("UTSMAN")));
    w.buttons()->edit()->click();
    w.buttons()->simpan()->click();
    // "edited" stands only before the second save: adding a row does not call rowEdited, while
    // both saves call beforePost. The box is still ticked the second time, but the name is in
    // capitals already.
    QCOMPARE(calls, (QStringList {"inputs", "preload closed", "post new", "edited", "post old"}));
    QCOMPARE(count("select count(*) from tmkamar where kamar='UTSMAN'"), 1);
    execSql("delete from tmkamar where kamar='UTSMAN'");
}

void TestMaster::actionsNeedHighlightedRow_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Hapus") << "Hapus";
    QTest::newRow("Edit") << "Edit";
}

// Shows that "Hapus" and "Edit" go by the highlighted row and not by the row that was current
// last. The highlight is removed with a real mouse click, then set on another row.
void TestMaster::actionsNeedHighlightedRow()
{
    QFETCH(QString, action);
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'Satu'), (1, 'Dua')");
    // Deletes the two classes on every way out, also when a failed check returns early.
    const auto cleanup = qScopeGuard([] { execSql("delete from tmkelas where kodesekolah=1"); });
    Tfmasteredit *w = openMember("fmkelas");
    QVERIFY(w);
    // The clicks below aim at row positions, so the window has to be shown and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    DataGrid *grid = w->grid();
    QCOMPARE(w->list()->recordCount(), 2);
    const auto rowAt = [grid](int row) { return grid->visualRect(grid->model()->index(row, 0)); };
    QPushButton *button = action == "Hapus" ? w->buttons()->hapus() : w->buttons()->edit();
    // Should the question appear by mistake, it would be answered with Yes and a row would go,
    // which the row count below would show.
    m_prompt->setDefaultConfirm(true);

    // The second row is chosen, then a click below the last row clears the highlight.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(1).center());
    QCOMPARE(w->list()->currentRow(), 1);
    // Aims two row heights below the last row, where the grid is empty. The x position stays
    // within the first column.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(rowAt(1).center().x(), rowAt(1).bottom() + 2 * DataGrid::RowHeight));
    QVERIFY(grid->selectionModel()->selectedRows().isEmpty());

    // No row highlighted: the action does nothing, no question, no row touched.
    button->click();
    QCOMPARE(m_prompt->count(), 0);
    QCOMPARE(w->list()->state(), Dataset::Browse);
    QCOMPARE(count("select count(*) from tmkelas where kodesekolah=1"), 2);

    // A row highlighted again is the row the action is about.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(0).center());
    // Key and text are read before the click, because after "Hapus" the row is gone from the list.
    const QVariant chosen = w->list()->valueAt(0, "kode");
    const QString kelas = w->list()->valueAt(0, "kelas").toString();
    button->click();
    if (action == "Hapus") {
        QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm), QStringList {"Anda Ingin Hapus Data?"});
        QCOMPARE(count("select count(*) from tmkelas where kode=:k", {{"k", chosen}}), 0);
        QCOMPARE(count("select count(*) from tmkelas where kodesekolah=1"), 1);
    } else {
        QCOMPARE(w->list()->state(), Dataset::Edit);
        QCOMPARE(w->list()->value("kode"), chosen);
        QCOMPARE(qobject_cast<QLineEdit *>(w->input("kelas"))->text(), kelas);
        w->buttons()->batal()->click();
    }
}

// Follows the stored logo through three cases: a save that leaves the picture alone, a picture
// loaded and then cancelled, and a file that does not exist.
void TestMaster::identityKeepsLogoUnlessSaved()
{
    const QByteArray logo = jpegBytes(Qt::red);
    execSql("update tidentitas set logo=:l, nama='Yayasan Lama' where kode=1", {{"l", logo}});
    Tfidentitas *w = openIdentity("AdvToolBar27");
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("fidentitasyayasan"));
    // Page 0 is the view with the grid, page 1 the edit form; "Edit" leads to the second, and
    // "Simpan" back to the first.
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(w->grid()->model()->data(w->grid()->model()->index(0, 0)).toString(),
             QString("Yayasan Lama"));

    // Saving without touching the picture keeps the logo, byte for byte.
    w->findChild<QPushButton *>("btnEdit")->click();
    QCOMPARE(w->picture()->actions().size(), 1); // its menu, in Indonesian
    QCOMPARE(w->picture()->actions().first()->text(), QString("Muat Gambar..."));
    QCOMPARE(w->pages()->currentIndex(), 1);
    QVERIFY(!w->picture()->pixmap().isNull());
    auto *nama = qobject_cast<QLineEdit *>(w->input("nama"));
    nama->clear();
    QTest::keyClicks(nama, "Yayasan Baru");
    w->findChild<QPushButton *>("btnSimpan")->click();
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(scalar("select nama from tidentitas where kode=1").toString(),
             QString("Yayasan Baru"));
    // Equal bytes show that the save did not write the displayed picture back, since a new
    // encoding could differ from the original.
    QCOMPARE(scalar("select logo from tidentitas where kode=1").toByteArray(), logo);

    // A loaded picture is dropped by "Batal".
    const QString png = QDir(m_client.folder()).filePath("logo.png");
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(png));
    w->findChild<QPushButton *>("btnEdit")->click();
    QVERIFY(w->loadPicture(png));
    w->findChild<QPushButton *>("btnBatal")->click();
    // loadPicture() succeeded, yet the table still has the red logo: a loaded picture stays
    // pending until "Simpan".
    QCOMPARE(scalar("select logo from tidentitas where kode=1").toByteArray(), logo);
    QVERIFY(!w->loadPicture(QDir(m_client.folder()).filePath("nothing.jpg")));
}

void TestMaster::identityAddressAndSchoolScope()
{
    Tfidentitas *w = openIdentity("AdvToolBar50");
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("fidentitassekolah"));
    // Two schools are in the table, but the window holds only the session's school.
    QCOMPARE(w->row()->recordCount(), 1);
    QCOMPARE(w->row()->value("sekolah").toString(), QString("SMA Satu"));
    w->findChild<QPushButton *>("btnEdit")->click();
    auto *alamat = qobject_cast<QPlainTextEdit *>(w->input("alamat"));
    QVERIFY(alamat);
    alamat->setPlainText("Jl. Kaliurang Km 9\nNgaglik, Sleman");
    w->findChild<QPushButton *>("btnSimpan")->click();
    QCOMPARE(scalar("select alamat from tmsekolah where kode=1").toString(),
             QString("Jl. Kaliurang Km 9\nNgaglik, Sleman"));
    // With two schools stored, a count of 1 shows that the save did not change the other one.
    QCOMPARE(
        scalar("select count(*) from tmsekolah where alamat like 'Jl. Kaliurang%'").toLongLong(),
        1);
}

// nameField is the column with the window's long name. Only identityNamesNotCut() reads it;
// identityTabAndEscape() needs just the command.
void TestMaster::identityWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("nameField");
    QTest::newRow("Identitas Sekolah") << "AdvToolBar50"
                                       << "sekolah";
    QTest::newRow("Identitas Yayasan") << "AdvToolBar27"
                                       << "nama";
}

// Lengthens the names in both tables whichever window is asked for, then opens the window and
// waits until it is active. Null stands for a failed query, another kind of window or one that did
// not become active, so callers check one pointer.
Tfidentitas *TestMaster::openLongNamedIdentity(const QString &command)
{
    // The names and addresses are put back after the test.
    QSqlQuery before;
    if (!before.exec("select s.sekolah, s.alamat, i.nama, i.alamat from tmsekolah s, "
                     "tidentitas i where s.kode=1 and i.kode=1")
        || !before.next())
        return nullptr;
    const QVariantList was {before.value(0), before.value(1), before.value(2), before.value(3)};
    // Set before the updates, so cleanup() undoes them even if the window does not open. The old
    // values are captured by copy, because the function runs long after this one has returned.
    m_restore = [was] {
        execSql("update tmsekolah set sekolah=:s, alamat=:a where kode=1",
                {{"s", was[0]}, {"a", was[1]}});
        execSql("update tidentitas set nama=:n, alamat=:a where kode=1",
                {{"n", was[2]}, {"a", was[3]}});
    };
    execSql("update tmsekolah set sekolah='Sekolah Menengah Atas Islam Terpadu Lumbara "
            "Nusantara', alamat='Jl. Kaliurang Km 9' where kode=1");
    execSql("update tidentitas set nama='Yayasan Pendidikan dan Dakwah Lumbara Nusantara Raya', "
            "alamat='Jl. Kaliurang Km 9' where kode=1");
    auto *w = qobject_cast<Tfidentitas *>(runCommand(command));
    if (w) {
        w->activateWindow();
        // Keyboard focus needs an active window; without it the test that follows Tab could find
        // no focus widget.
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
    }
    return w;
}

void TestMaster::identityNamesNotCut()
{
    QFETCH(QString, command);
    QFETCH(QString, nameField);
    Tfidentitas *w = openLongNamedIdentity(command);
    QVERIFY(w);
    // The name column shows the whole name; the address column starts within sight.
    DataGrid *grid = w->grid();
    const QString name = w->row()->value(nameField).toString();
    // Wider than the text alone in the grid's own font, so that some room is left around it.
    QVERIFY2(grid->columnWidth(0) > grid->fontMetrics().horizontalAdvance(name),
             qPrintable(QString::number(grid->columnWidth(0))));
    // At least 40 pixels of the second column must be in view without scrolling. In a grid 600
    // pixels wide it has to start before 560.
    QVERIFY(grid->columnViewportPosition(1) + 40 < grid->viewport()->width());
}

void TestMaster::identityTabAndEscape()
{
    QFETCH(QString, command);
    Tfidentitas *w = openLongNamedIdentity(command);
    QVERIFY(w);
    // Tab leaves "Alamat" for the next box without typing into the address.
    w->findChild<QPushButton *>("btnEdit")->click();
    auto *alamat = qobject_cast<QPlainTextEdit *>(w->input("alamat"));
    QVERIFY(alamat);
    alamat->setFocus();
    // Puts the cursor behind the stored address, so the typed text is added at its end.
    alamat->moveCursor(QTextCursor::End);
    QTest::keyClicks(alamat, ", Sleman");
    QTest::keyClick(alamat, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->input("kota"));
    // The typed text has reached the row already, with no tab character in it, but it is not
    // saved. That gives the Esc below something to take back.
    QCOMPARE(w->row()->value("alamat").toString(), QString("Jl. Kaliurang Km 9, Sleman"));

    // Esc on the edit page is "Batal": back to the view, nothing stored, the window open.
    QTest::keyClick(w->input("kota"), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(w->row()->value("alamat").toString(), QString("Jl. Kaliurang Km 9"));
    QCOMPARE(scalar("select alamat from tmsekolah where kode=1").toString(),
             QString("Jl. Kaliurang Km 9"));
    // On the view page Esc closes the window.
    QTest::keyClick(w->grid(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

// Follows a logo from a file through the school's window into the table and, with a second login,
// into the letterhead data. The user is added for this test, with a hashed password in tuser and a
// login of its own.
void TestMaster::newLogoReachesNextLoginsLetterhead()
{
    execSql("insert into tuser (kode, usr, nama, pwd, kodesekolah) values (30, 'tu', 'Tata Usaha', "
            ":p, 1)",
            {{"p", hashLoginPassword("rahasia")}}, m_client.db().fixture());
    m_client.db().giveLogin("tuser", 30, "rahasia");
    Tfidentitas *w = openIdentity("AdvToolBar50");
    const QString file = QDir(m_client.folder()).filePath("sekolah.jpg");
    const QByteArray green = jpegBytes(Qt::green);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The encoded bytes are written as they are, so the column can be compared with the same array
    // after the save.
    f.write(green);
    f.close();
    w->findChild<QPushButton *>("btnEdit")->click();
    QVERIFY(w->loadPicture(file));
    w->findChild<QPushButton *>("btnSimpan")->click();
    QCOMPARE(scalar("select logo from tmsekolah where kode=1").toByteArray(), green);

    // The next login loads the letterhead with the new logo.
    QVERIFY(runCommand("AdvToolBar3"));
    // The login window is fetched from the fixture as the one opened last and then checked for its
    // type.
    auto *login = qobject_cast<Tflogin *>(m_client.lastOpened());
    QVERIFY(login);
    auto *school = login->findChild<LookupCombo *>("cbSekolah");
    school->choose(school->findText("SMA Satu"));
    login->yearBox()->choose(login->yearBox()->count() - 1); // the newest year
    QTest::keyClicks(login->findChild<QLineEdit *>("edUser"), "tu");
    QTest::keyClicks(login->findChild<QLineEdit *>("edPassword"), "rahasia");
    login->findChild<QPushButton *>("btnLogin")->click();
    QCOMPARE(m_main->session().kodeuser, 30);
    // The same bytes as in the file, so the picture passed through both windows without being
    // encoded again.
    QCOMPARE(m_main->frxkop->value("logo").toByteArray(), green);
    QCOMPARE(m_main->frxkop->value("sekolah").toString(), QString("SMA Satu"));
}

// Supplies main() with an application object, since the tests open widgets. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMaster)
#include "tst_master.moc"
