// The shell driven offscreen: start-up and configuration, connection, the command map,
// login and logout with menu rights, the SMS link and the way out.
#include "base/casefold.h"
#include "base/inifile.h"
#include "base/passwordhash.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "context/commands.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "shell/commandmap.h"
#include "shell/fconnection.h"
#include "shell/finfo.h"
#include "shell/flogin.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"
#include "widgets/fonts.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/scriptedprompt.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <sodium.h>

#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

namespace {
// Compared as a whole string, so each blank counts, including the one before the second line
// break. The tests expect exactly one such warning per attempt.
const QString EmptyNameWarning
    = QStringLiteral("Peringatan !\r\nAlamat IP Server kosong ! \r\n"
                     "Mohon cek kembali alamat ip server postgresql di Menu KoneksiDB.");

// Gives the same empty result for a file that cannot be opened and for a file of no bytes. Tests
// that care about the difference ask QFileInfo::exists as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY needs a void function and returns only from this helper. After a failure the test is
// marked as failed, but the caller goes on with its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open does not create folders, so the "config" folder has to exist before the file is
    // opened. mkpath also succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes reach the disk when f is destroyed at the end of the function, so a client started
    // after the call reads the complete file.
    f.write(bytes);
}

// A role of the test server whose password is not ASCII, as a workstation's pwd may be.
QString latinRole()
{
    // Roles belong to the whole PostgreSQL server and not to one database, so the process id keeps
    // two test runs on one server apart. The name stays the same for the life of the process,
    // which lets cleanupTestCase drop what initTestCase created.
    return QStringLiteral("lt_latin_%1").arg(QCoreApplication::applicationPid());
}

// Whether the server lets anybody open a new connection to the database.
void allowConnections(const QString &database, bool allow)
{
    // An identifier built by the test database itself; it cannot be bound.
    execSql(QStringLiteral("alter database %1 with allow_connections %2")
                .arg(database, allow ? QStringLiteral("true") : QStringLiteral("false")),
            {}, TestDatabase::server());
}

// What lumbara-pwhash (used by scripts/dbinit) stores for a login password.
QString hashByTool(const QString &password)
{
    // The password travels over the tool's standard input as one UTF-8 line, not as an argument. A
    // tool that cannot be started gives an empty string, which nonAsciiLogins catches when it
    // checks the prefix of the hash.
    QProcess tool;
    tool.start(QStringLiteral(LUMBARA_PWHASH), {});
    if (!tool.waitForStarted())
        return {};
    tool.write(password.toUtf8() + '\n');
    // Closing the input after the queued bytes are written shows the tool that no more text
    // follows. The result of the wait below is not looked at, so after 60 seconds whatever was
    // printed by then is returned.
    tool.closeWriteChannel();
    tool.waitForFinished(60000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

// The texts of a menu's actions, without separators and shortcut texts.
QStringList actionTexts(const QMenu *menu)
{
    // An action's text may carry its shortcut after a tab: "&Salin\tCtrl+C" becomes "&Salin". The
    // ampersands of the mnemonics stay, so the expected lists must contain them.
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().section(u'\t', 0, 0);
    return texts;
}
} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstStartWithoutConfigFolder();
    void loginOpensByItselfWhenTheWorkstationSaysSo();
    void readDbNameFromTheFile_data();
    void readDbNameFromTheFile();
    void installedWorkstationReadsMachineThenUserSettings();
    void unreadableSettingsFileIsNamed();
    void emptyNameGivesThreeLineWarning();
    void otherKeysOfTheFileSurvive();
    void batalLeavesFileUntouched();
    void wrongDatabaseThenRetry();
    void connectionErrorsExplainedInIndonesian_data();
    void connectionErrorsExplainedInIndonesian();
    void isConnectedNoticesLostServer_data();
    void isConnectedNoticesLostServer();
    void configurationCases_data();
    void configurationCases();
    void iniWriterRefusesLineBreaks_data();
    void iniWriterRefusesLineBreaks();

    void ribbonPagesAndToolbars();
    void windowsUseTheInterfaceFont();
    void ribbonMatchesRightsRowsOfTheDemo();
    void hideAndShowCommandPages();
    void commandsOpenRegisteredWindowsOnly();
    void infoWindowBeforeLogin();

    void loginCases_data();
    void loginCases();
    void emptyBoxesMoveFocusOnly();
    void titlesSessionAndReportDatasets();
    void schoolsNotShownCannotBeChosen();
    void superUserSessionAndLetterhead();
    void rightsHideAndShowPagesAndToolbars();
    void rightsRowsMissingAndInfoPage();
    void oneCaseFoldingEverywhere_data();
    void oneCaseFoldingEverywhere();
    void nonAsciiLogins_data();
    void nonAsciiLogins();
    void everyRefusedLoginCostsTheSame_data();
    void everyRefusedLoginCostsTheSame();
    void dearerHashesAreRefused_data();
    void dearerHashesAreRefused();
    void upgradedUsersKeepTheirPasswords_data();
    void upgradedUsersKeepTheirPasswords();

    void textBoxMenusSpeakIndonesian_data();
    void textBoxMenusSpeakIndonesian();
    void fileDialogSpeaksIndonesian();
    void smsMessagesSpeakIndonesian_data();
    void smsMessagesSpeakIndonesian();

    void smsCheckBoxConnectsOnEveryChange();
    void smsConnectFailureShowsErrorBox();
    void smsBeforeConnectionReportsClosedQuery();
    void closeAsksFirst();
    void updateStartsUpdaterAndEnds();

private:
    // Depends on m_dir, so it may be called only between init and cleanup.
    QString configPath() const { return Tfmodul::configFile(m_dir->path()); }
    void writeConfig(const QByteArray &content) { writeFile(configPath(), content); }
    void start();
    void startConnected();
    void reopenAsFixture();
    // The list holds QPointers, so a dialog that has been destroyed reads as null while its entry
    // stays. Null can thus mean that nothing was opened or that the last dialog is gone, and
    // m_opened.size() still counts the openings.
    QDialog *lastOpened() const { return m_opened.isEmpty() ? nullptr : m_opened.last().data(); }
    void click(const QString &command);
    // Returns null when the press did not open a login window, for example when somebody is logged
    // in and the same button logs out instead.
    Tflogin *openLogin();
    // Fills the login window and presses "Login"; yearRow -1 leaves the year unchosen.
    void login(int schoolRow, int yearRow, const QString &user, const QString &password);
    bool tabVisible(const QString &page) const;
    // isHidden tells whether the toolbar itself was hidden, whatever its page does, so it also
    // works for toolbars on a tab that is not in front. The name must exist, since the pointer is
    // not checked.
    bool shown(const QString &toolbar) const { return !m_main->toolBar(toolbar)->isHidden(); }

    // Lives from initTestCase to cleanupTestCase. Rows changed by one test are seen by the tests
    // after it.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the prompt that m_prompt points into, so m_prompt is valid only while this scope lives.
    // cleanup clears the pointer before it ends the scope.
    std::unique_ptr<ScopedScriptedPrompt> m_scope;
    ScriptedPrompt *m_prompt = nullptr;
    // Tfmain is built with a reference to this object, so it has to outlive m_main. The order of
    // these two members gives that on destruction, and cleanup keeps the same order by hand.
    std::unique_ptr<Tfmodul> m_modul;
    std::unique_ptr<Tfmain> m_main;
    // Filled by the modal runner in the order of opening and emptied by init. Tests compare its
    // size before and after a click to see whether a window came up.
    QList<QPointer<QDialog>> m_opened;
};

void TestShell::initTestCase()
{
    setUpClient();
    // The demo data supplies the users kasir, kasir2, tu and admin, the two schools and the years
    // that the tests log in with.
    m_db = std::make_unique<TestDatabase>(TestDatabase::Demo);
    // The workstation defaults point at the test server, so that a file holding only
    // "dbfile" connects.
    lumbara::test::ShellFixture::pointDefaultsAtTestServer();
    // Replaces the blocking run of a modal dialog by a plain show, so click() returns while the
    // dialog is still open and the test can fill it in. The lambda captures this and is therefore
    // removed again in cleanupTestCase.
    setModalRunner([this](QDialog *d) {
        m_opened << d;
        d->show();
    });
    // A user whose name and password carry quotes, and one with a few rights rows only.
    execSql(QStringLiteral("insert into tuser (kode, usr, nama, pwd, kodesekolah) values "
                           "(90, :u, 'Pak O''Brien', :p, 1), (91, 'sebagian', 'Sebagian', :p2, 1)"),
            {{QStringLiteral("u"), QStringLiteral("o'brien")},
             {QStringLiteral("p"), hashLoginPassword(QStringLiteral("pa'ss"))},
             {QStringLiteral("p2"), hashLoginPassword(QStringLiteral("sebagian"))}},
            m_db->fixture());
    // The plain password goes here, while the row above holds its hash, so both texts have to stay
    // equal. loginCases logs in as this user with "O'Brien" and "PA'SS".
    m_db->giveLogin(QStringLiteral("tuser"), 90, QStringLiteral("pa'ss"));
    m_db->giveLogin(QStringLiteral("tuser"), 91, QStringLiteral("sebagian"));
    // The password of a role is DDL; the text is the test's own. The role reads this
    // database only.
    execSql(QStringLiteral("create role %1 login password 'r\u00e9sum\u00e9'").arg(latinRole()));
    // Together with the next grant this lets the role read the tables that exist now, which is
    // enough to connect and look at the schema. Whatever is granted here must be revoked in
    // cleanupTestCase before the role can be dropped.
    execSql(QStringLiteral("grant usage on schema public to %1").arg(latinRole()));
    execSql(QStringLiteral("grant select on all tables in schema public to %1").arg(latinRole()));
    // User 91 gets three rights rows. In tmenu, lvl 0 names a page and lvl 1 a toolbar, and
    // isstatus says whether it shows. This row hides "Info"; kode is the highest number plus one,
    // or 1 in an empty table.
    execSql(QStringLiteral(
                "insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus) "
                "select coalesce(max(kode),0)+1, 91, 'AdvPage9', 'INFO', 0, false from tmenu"),
            {}, m_db->fixture());
    // A statement of its own, because the highest kode has to be read again after the previous
    // insert. It hides the single toolbar "Kelas".
    execSql(QStringLiteral(
                "insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus) "
                "select coalesce(max(kode),0)+1, 91, 'AdvToolBar5', 'Kelas', 1, false from tmenu"),
            {}, m_db->fixture());
    // The one row that shows something: "Master" is hidden before a login, so its tab can become
    // visible only through this row. rightsRowsMissingAndInfoPage relies on there being no rows
    // for the other pages.
    execSql(QStringLiteral(
                "insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus) "
                "select coalesce(max(kode),0)+1, 91, 'AdvPage2', 'MASTER', 0, true from tmenu"),
            {}, m_db->fixture());
}

void TestShell::cleanupTestCase()
{
    // The last test may have left the connection closed or under another login, and the revokes
    // below need the fixture login on the test database.
    reopenAsFixture();
    execSql(QStringLiteral("revoke all on all tables in schema public from %1").arg(latinRole()));
    execSql(QStringLiteral("revoke all on schema public from %1").arg(latinRole()));
    // PostgreSQL refuses to drop a role that still holds privileges, so the two revokes come
    // first. The drop runs on the server connection, as a role is not part of one database.
    execSql(QStringLiteral("drop role if exists %1").arg(latinRole()), {}, TestDatabase::server());
    // The installed lambda points to this object and must not stay behind after the suite.
    setModalRunner({});
    m_db.reset();
}

void TestShell::init()
{
    // A new empty folder for each test stands for the client's own folder. Without writeConfig
    // there is no "config" folder in it, which is the state of a first start.
    m_dir = std::make_unique<QTemporaryDir>();
    m_scope = std::make_unique<ScopedScriptedPrompt>();
    // The first star unwraps the unique_ptr, the second asks the scope for its prompt. The pointer
    // is borrowed and not owned.
    m_prompt = &**m_scope;
    installStandardErrorBox();
    // Entries of the previous test would otherwise spoil checks such as the one in loginCases that
    // exactly one window was opened.
    m_opened.clear();
    reopenAsFixture();
    // The SMS tests write the port of their own listener into this row, so it is set back before
    // each test. The update needs the fixture login, hence the call above.
    execSql(QStringLiteral("update tsserver set ipserver='localhost', port=8181 where kode=1"));
}

void TestShell::reopenAsFixture()
{
    // A test may have pointed the connection elsewhere, or logged in as a person; helpers
    // below need the test database as the fixture login.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    // Qt uses host, user and database name only when a connection is opened, so it is closed first
    // and opened again with the new values below.
    db.close();
    db.setHostName(TestDatabase::host());
    db.setPort(TestDatabase::port());
    db.setUserName(TestDatabase::user());
    db.setPassword(TestDatabase::password());
    db.setDatabaseName(m_db->name());
    QVERIFY(db.open());
}

void TestShell::cleanup()
{
    // The window goes before the module it refers to, and both go before the prompt, so a message
    // during their destruction still meets the scripted prompt. The folder is removed last.
    // updateStartsUpdaterAndEnds also calls this by hand.
    m_main.reset();
    m_modul.reset();
    m_prompt = nullptr;
    m_scope.reset();
    m_dir.reset();
}

void TestShell::start()
{
    // The module must exist first, as the window takes a reference to it. The window is given the
    // test's folder, so it looks there for the configuration and the updater.
    m_modul = std::make_unique<Tfmodul>();
    m_main = std::make_unique<Tfmain>(*m_modul, m_dir->path());
    m_main->start();
}

void TestShell::startConnected()
{
    // The file names only the database. Host, port and login come from the defaults that
    // initTestCase pointed at the test server.
    writeConfig("[config]\ndbfile=" + m_db->name().toUtf8() + "\n");
    start();
    // A failure here returns only from this helper, so the calling test still runs on, without a
    // connection.
    QVERIFY(m_modul->connection().isOpen());
}

void TestShell::click(const QString &command)
{
    // Goes through the real button, so the test takes the same path as a user. The button is
    // looked up by the name of its toolbar or, for the quick bar, by its own name.
    QAbstractButton *b = m_main->commandButton(command);
    QVERIFY2(b, qPrintable(command));
    // click() on a disabled button does nothing at all. Without this check a test would go on as
    // if the command had run.
    QVERIFY2(b->isEnabled(), qPrintable(command));
    b->click();
}

Tflogin *TestShell::openLogin()
{
    // Counts openings instead of looking at the last dialog, since an earlier login window may
    // still be in the list.
    const int before = int(m_opened.size());
    click(QStringLiteral("AdvToolBar3"));
    if (m_opened.size() != before + 1)
        return nullptr;
    return qobject_cast<Tflogin *>(lastOpened());
}

void TestShell::login(int schoolRow, int yearRow, const QString &user, const QString &password)
{
    // Does not check whether the login succeeded: refused logins use the same path, so callers ask
    // isLoggedIn afterwards. A button that logs out instead of opening the window fails the check
    // below.
    Tflogin *dlg = openLogin();
    QVERIFY(dlg);
    // Rows count from 0 in the order of the list: school row 0 is kode 1 and row 1 is kode 2. The
    // first row of the years is "-", so year row 2 is kode 2.
    dlg->schoolBox()->choose(schoolRow);
    if (yearRow >= 0)
        dlg->yearBox()->choose(yearRow);
    QTest::keyClicks(dlg->userBox(), user);
    QTest::keyClicks(dlg->passwordBox(), password);
    dlg->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
}

bool TestShell::tabVisible(const QString &page) const
{
    // A page that the ribbon does not hold gives index -1, which reads as not visible. A misspelt
    // name would therefore satisfy a negative check.
    return m_main->ribbon()->isTabVisible(m_main->ribbon()->indexOf(m_main->page(page)));
}

void TestShell::firstStartWithoutConfigFolder()
{
    // init left the connection open for the fixture. It is closed here so that isOpen below tells
    // what the client did.
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    start();
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/config")));
    QCOMPARE(m_prompt->count(), 0); // no message on a new workstation
    // The three toolbars show the state of the shell: "AdvToolBar2" connects, "AdvToolBar3" logs
    // in or out and "AdvToolBar4" leaves. The first two exclude each other, depending on the
    // connection.
    QVERIFY(shown(QStringLiteral("AdvToolBar2")));
    QVERIFY(!shown(QStringLiteral("AdvToolBar3")));
    QVERIFY(shown(QStringLiteral("AdvToolBar4")));
    QCOMPARE(m_main->commandButton(QStringLiteral("AdvToolBar2"))->text(),
             QStringLiteral("Connect Database"));
    QCOMPARE(m_main->ribbon()->currentIndex(), 0);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Lumbara Enterprise Yayasan [Client]"));
    QVERIFY(!m_modul->connection().isOpen());

    click(QStringLiteral("AdvToolBar2"));
    auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
    QVERIFY(dlg);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Connect Database"));
    QCOMPARE(dlg->nameEdit()->text(), QString());
    // The blanks around the name are typed on purpose. The file compared below holds the bare
    // name, so the trimming happens before the write.
    QTest::keyClicks(dlg->nameEdit(), QStringLiteral("  ") + m_db->name() + QStringLiteral("   "));
    dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();

    // The folder and the file with the one key, trimmed; readable by the owner only.
    QCOMPARE(readFile(configPath()), "[config]\ndbfile=" + m_db->name().toUtf8() + "\n");
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Masking with the bits of group and others has to leave nothing. The same is asked of the
    // folder, not only of the file.
    QCOMPARE(QFile::permissions(configPath()) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(QFileInfo(configPath()).path()) & others, QFile::Permissions());
    // Then connected: "Login" instead of "Connect Database", and the SMS question.
    QVERIFY(m_modul->connection().isOpen());
    QVERIFY(!shown(QStringLiteral("AdvToolBar2")));
    QVERIFY(shown(QStringLiteral("AdvToolBar3")));
    QVERIFY(shown(QStringLiteral("AdvToolBar4")));
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm),
             QStringList {QStringLiteral("Ingin Aktifkan SMS?")});
    // The one message is the SMS question. The scripted prompt was given no answer and the box
    // stays clear, so an unanswered question counts as No here.
    QCOMPARE(m_prompt->count(), 1);
    QVERIFY(!m_main->smsCheck()->isChecked());
    QCOMPARE(m_main->dbName(), m_db->name()); // as read back from the file
    // Host, port and password are not in the file, so these values show that the defaults fill in
    // for missing keys.
    QCOMPARE(m_main->serverHost(), TestDatabase::host());
    QCOMPARE(m_main->serverPort(), QString::number(TestDatabase::port()));
    QCOMPARE(m_main->serverPassword(), TestDatabase::password());
    QVERIFY(m_main->exeFolder().endsWith(u'/'));
}

void TestShell::readDbNameFromTheFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" for a "config" folder without the file
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QByteArray("[config]\ndbfile=lumbara\n") << true << "lumbara";
    QTest::newRow("names without case, CR LF, blanks")
        << QByteArray("[CONFIG]\r\nDbFile = lumbara \r\n") << true << "lumbara";
    // Looking for the key without regard to its section would give "salah". The file exists, so
    // the result is found with an empty name.
    QTest::newRow("key of another section")
        << QByteArray("[lain]\ndbfile=salah\n[config]\nhost=h\n") << true << "";
    QTest::newRow("commented out") << QByteArray("[config]\n;dbfile=salah\n") << true << "";
    QTest::newRow("empty file") << QByteArray() << true << "";
    // A missing file is the one case here that is reported as not found. It stays without a
    // message, unlike a file that cannot be read.
    QTest::newRow("folder without the file") << QByteArray("-") << false << "";
}

void TestShell::readDbNameFromTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, found);
    QFETCH(QString, name);
    if (content == "-")
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("config")));
    else
        writeConfig(content);
    Tfmodul modul;
    // Filled beforehand so that the comparison below proves the name is overwritten in every row,
    // also when no file is found.
    QString read = QStringLiteral("sisa");
    QCOMPARE(modul.readDbName(m_dir->path(), read), found);
    QCOMPARE(read, name);
    QCOMPARE(m_prompt->count(), 0);
}

void TestShell::installedWorkstationReadsMachineThenUserSettings()
{
    // An installed client (no config/config.ini beside it): the technician's machine file
    // names the server and the gate, a first "Connect Database" writes the database into the
    // user's own file, and the machine's file stays as it was.
    QStandardPaths::setTestModeEnabled(true);
    // A run that was broken off may have left this file behind, and it would name a database
    // before the first click.
    QFile::remove(userSettingsFile());
    QTemporaryDir etc;
    const QString machine = QDir(etc.path()).filePath(QStringLiteral("config.ini"));
    const QByteArray machineText = "[config]\nhost=" + TestDatabase::host().toUtf8() + "\nport="
        + QByteArray::number(TestDatabase::port()) + "\nuser=" + TestDatabase::gateUser().toUtf8()
        + "\npwd=" + TestDatabase::gatePassword().toUtf8() + "\n";
    writeFile(machine, machineText);
    setMachineSettingsFile(machine);
    const auto restore = qScopeGuard([] {
        setMachineSettingsFile(QStringLiteral("/nonexistent/lumbara/config.ini"));
        // Comes before test mode is switched off, so that the path still lies in the test location
        // and not among the person's own settings.
        QFile::remove(userSettingsFile());
        QStandardPaths::setTestModeEnabled(false);
    });
    // Defaults that lead nowhere: nothing is expected to answer on port 1. A connection can then
    // come about only through the host and port of the machine's file.
    ConnectionSettings bogus;
    bogus.host = QStringLiteral("127.0.0.1");
    bogus.port = QStringLiteral("1");
    const ConnectionSettings saved = Tfmodul::defaultSettings();
    Tfmodul::setDefaultSettings(bogus);
    // Guards run in reverse order of declaration, so the defaults return first, then the settings
    // files, and the temporary folder goes last. The saved settings are captured by value.
    const auto defaults = qScopeGuard([saved] { Tfmodul::setDefaultSettings(saved); });

    // The order is the rule of precedence: the machine's file is read first and the user's file
    // after it, so the later value replaces the earlier one.
    QCOMPARE(settingsFiles(m_dir->path()).read, (QStringList {machine, userSettingsFile()}));
    start();
    QVERIFY(shown(QStringLiteral("AdvToolBar2"))); // no database named yet
    click(QStringLiteral("AdvToolBar2"));
    auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
    QVERIFY(dlg);
    QTest::keyClicks(dlg->nameEdit(), m_db->name());
    dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();
    QVERIFY(m_modul->connection().isOpen());
    QCOMPARE(m_modul->connection().userName(), TestDatabase::gateUser());
    // The whole file is compared, so it also shows that host, user and pwd of the machine's file
    // are not copied into the user's.
    QCOMPARE(readFile(userSettingsFile()), "[config]\ndbfile=" + m_db->name().toUtf8() + "\n");
    // In Qt's permission flags the two lowest hex digits are those of group and others, so 0x0077
    // covers read, write and execute for both.
    QCOMPARE(QFileInfo(userSettingsFile()).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(readFile(machine), machineText);
    QVERIFY(!QFileInfo::exists(configPath()));

    // The next start reads both; the user's file wins where both have a key.
    m_main.reset();
    // The module goes after the window that refers to it.
    m_modul.reset();
    writeFile(userSettingsFile(), "[config]\ndbfile=" + m_db->name().toUtf8() + "\nport=1\n");
    // Both files have a port: the machine's names the real one, the user's says 1, and 1 is
    // returned. The user key is only in the machine's file and still comes through on the next
    // line.
    QCOMPARE(Tfmodul::readConnectionSettings(m_dir->path()).port, QStringLiteral("1"));
    QCOMPARE(Tfmodul::readConnectionSettings(m_dir->path()).user, TestDatabase::gateUser());
}

void TestShell::unreadableSettingsFileIsNamed()
{
    // A settings file the user may not read (here a folder where the file should be): the
    // warning names it.
    QTemporaryDir etc;
    const QString machine = QDir(etc.path()).filePath(QStringLiteral("config.ini"));
    // A folder in place of the file cannot be opened for reading by anybody. Taking away
    // permissions would not stop a test that runs as root.
    QVERIFY(QDir().mkdir(machine));
    setMachineSettingsFile(machine);
    const auto restore = qScopeGuard(
        [] { setMachineSettingsFile(QStringLiteral("/nonexistent/lumbara/config.ini")); });
    Tfmodul modul;
    QString name;
    // The result is the same as for a missing file. The warning checked below is what tells the
    // two apart.
    QVERIFY(!modul.readDbName(m_dir->path(), name));
    const QStringList warnings = m_prompt->texts(ScriptedPrompt::Warning);
    QCOMPARE(warnings.size(), 1);
    // Only the start is compared, up to the colon after the path. The reason that follows comes
    // from the system and may vary.
    QVERIFY2(warnings.first().startsWith(QStringLiteral("Peringatan !\r\n") + machine + u':'),
             qPrintable(warnings.first()));
}

void TestShell::emptyNameGivesThreeLineWarning()
{
    // A file whose key is empty: the warning at start, not connected.
    writeConfig("[config]\ndbfile=\n");
    start();
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning), QStringList {EmptyNameWarning});
    QVERIFY(shown(QStringLiteral("AdvToolBar2")));
    QVERIFY(!shown(QStringLiteral("AdvToolBar3")));

    // A name of blanks only is stored empty and warns again.
    m_prompt->clear();
    click(QStringLiteral("AdvToolBar2"));
    auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
    QVERIFY(dlg);
    dlg->nameEdit()->clear();
    // Four blanks are trimmed to nothing. The empty name is written as "dbfile=" before the
    // attempt to connect, which then warns as at start-up.
    QTest::keyClicks(dlg->nameEdit(), QStringLiteral("    "));
    dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();
    QCOMPARE(readFile(configPath()), QByteArray("[config]\ndbfile=\n"));
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning), QStringList {EmptyNameWarning});
    QVERIFY(!m_modul->connection().isOpen());
    QVERIFY(shown(QStringLiteral("AdvToolBar2")));
}

void TestShell::otherKeysOfTheFileSurvive()
{
    // The file's own server keys are used (the defaults would fail) and survive the write.
    ConnectionSettings bogus;
    bogus.host = QStringLiteral("127.0.0.1");
    bogus.port = QStringLiteral("1");
    bogus.user = QStringLiteral("nobody");
    // Taken before the defaults are replaced, so that the other tests get the server of the suite
    // back.
    const ConnectionSettings saved = Tfmodul::defaultSettings();
    Tfmodul::setDefaultSettings(bogus);
    // Has a comment, CR LF line ends, a blank line and a second section, so that a writer which
    // builds the file anew from its keys would be noticed.
    const QByteArray before = "; workstation settings\r\n[config]\r\nhost="
        + TestDatabase::host().toUtf8() + "\r\nport=" + QByteArray::number(TestDatabase::port())
        + "\r\nuser=" + TestDatabase::user().toUtf8() + "\r\npwd="
        + TestDatabase::password().toUtf8() + "\r\n\r\n[update]\r\nfolder=C:\\lumbara\r\n";
    writeConfig(before);
    start();
    QVERIFY(shown(QStringLiteral("AdvToolBar2"))); // no dbfile yet: the empty-name warning
    click(QStringLiteral("AdvToolBar2"));
    auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
    QVERIFY(dlg);
    QTest::keyClicks(dlg->nameEdit(), m_db->name());
    dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();
    Tfmodul::setDefaultSettings(saved);

    QByteArray expected = before;
    // The new key goes to the end of its section, before the blank line: "pwd=...\r\n\r\n[update]"
    // becomes "pwd=...\r\ndbfile=NAME\r\n\r\n[update]". The line end is the CR LF of the rest of
    // the file.
    expected.replace("\r\n\r\n[update]",
                     "\r\ndbfile=" + m_db->name().toUtf8() + "\r\n\r\n[update]");
    QCOMPARE(readFile(configPath()), expected);
    QVERIFY(m_modul->connection().isOpen());
    QVERIFY(shown(QStringLiteral("AdvToolBar3")));
    QCOMPARE(m_main->serverPassword(), TestDatabase::password());

    // Writing again replaces only the one line.
    QVERIFY(m_modul->writeDbName(m_dir->path(), QStringLiteral("lain")));
    // The key exists by now, so its line is replaced where it stands and no second one is added.
    expected.replace("dbfile=" + m_db->name().toUtf8(), "dbfile=lain");
    QCOMPARE(readFile(configPath()), expected);
}

void TestShell::batalLeavesFileUntouched()
{
    const QByteArray before = "[config]\nhost=nowhere\ndbfile=tidakada\n";
    writeConfig(before);
    start();
    m_prompt->clear();
    click(QStringLiteral("AdvToolBar2"));
    auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
    QVERIFY(dlg);
    // The dialog opens with the name from the file, also when that name could not be connected to.
    QCOMPARE(dlg->nameEdit()->text(), QStringLiteral("tidakada"));
    // A database that exists, so a cancel treated like "Connect" would write the file and connect,
    // and the checks below would notice.
    dlg->nameEdit()->setText(m_db->name());
    dlg->findChild<QPushButton *>(QStringLiteral("btnBatal"))->click();
    QCOMPARE(readFile(configPath()), before);
    QCOMPARE(m_prompt->count(), 0);
    QVERIFY(shown(QStringLiteral("AdvToolBar2")));
}

// A refused connection is explained in Indonesian first, the server's own words below.
void TestShell::connectionErrorsExplainedInIndonesian_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("explained");
    QTest::addColumn<QString>("server"); // what the server's words contain
    const QByteArray at = "\nhost=" + TestDatabase::host().toUtf8()
        + "\nport=" + QByteArray::number(TestDatabase::port());
    QTest::newRow("wrong gate password")
        << ("[config]\ndbfile=" + m_db->name().toUtf8() + at
            + "\nuser=" + TestDatabase::gateUser().toUtf8() + "\npwd=salah-sekali\n")
        << QStringLiteral("Server database menolak login %1: password di config.ini salah.")
               .arg(TestDatabase::gateUser())
        << QStringLiteral("password authentication failed");
    QTest::newRow("no such database")
        << QByteArray("[config]\ndbfile=lumbara_tidak_ada\n")
        << QStringLiteral("Database lumbara_tidak_ada tidak ada di server.")
        << QStringLiteral("lumbara_tidak_ada");
}

void TestShell::connectionErrorsExplainedInIndonesian()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, explained);
    QFETCH(QString, server);
    writeConfig(config);
    start();
    const QStringList warnings = m_prompt->texts(ScriptedPrompt::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(QStringLiteral("Peringatan !\r\n") + explained
                                         + QStringLiteral("\r\n")),
             qPrintable(warnings.first()));
    QVERIFY2(warnings.first().contains(server), qPrintable(warnings.first()));
}

void TestShell::wrongDatabaseThenRetry()
{
    writeConfig("[config]\ndbfile=lumbara_tidak_ada\n");
    start();
    const QStringList warnings = m_prompt->texts(ScriptedPrompt::Warning);
    // One warning per failed attempt. The full text comes partly from the server, so only its
    // start and the name of the database are checked.
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Peringatan !\r\n")));
    QVERIFY2(warnings.first().contains(QStringLiteral("lumbara_tidak_ada")),
             qPrintable(warnings.first()));
    QVERIFY(shown(QStringLiteral("AdvToolBar2")));
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm), QStringList()); // no SMS question

    // The first round types another wrong name, the second the right one. The same button must
    // work again after each failure, without a restart.
    for (int attempt = 0; attempt < 2; ++attempt) {
        click(QStringLiteral("AdvToolBar2"));
        auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
        QVERIFY(dlg);
        dlg->nameEdit()->setText(attempt == 0 ? QStringLiteral("juga_tidak_ada") : m_db->name());
        dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();
    }
    // The prompt was not cleared, so this is one warning from the start and one from the first
    // round. The second round adds none.
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning).size(), 2);
    QVERIFY(m_modul->connection().isOpen());
    QCOMPARE(m_modul->connection().databaseName(), m_db->name());
    QVERIFY(shown(QStringLiteral("AdvToolBar3")));
}

void TestShell::isConnectedNoticesLostServer_data()
{
    QTest::addColumn<bool>("loggedIn"); // logged in, an editor asks before acting; else "Login"
    QTest::addColumn<bool>("serverBack"); // the server takes a new connection again

    QTest::newRow("server back, Login pressed") << false << true;
    QTest::newRow("server back, editor asks") << true << true;
    QTest::newRow("server gone, Login pressed") << false << false;
    QTest::newRow("server gone, editor asks") << true << false;
}

void TestShell::isConnectedNoticesLostServer()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, serverBack);
    startConnected();
    if (loggedIn) {
        // After a login the connection runs under a person's login, so a reconnect has to bring
        // back more than the bare connection.
        login(0, 2, QStringLiteral("kasir"), QStringLiteral("kasir"));
        QVERIFY(m_main->isLoggedIn());
    }
    QVERIFY(m_modul->isConnected());
    m_prompt->clear();
    // Taken before the session is ended, so that a login window opened afterwards can be counted.
    const int opened = int(m_opened.size());
    bool answered = false;
    {
        // The server ends this session, as a restart or a network failure would; a server
        // that is gone takes no new one either.
        QSqlDatabase other = m_db->openConnection(QStringLiteral("killer"));
        // Lets the server accept connections again when the block ends, also when a QVERIFY in
        // between returns early. Otherwise the shared database would stay closed to the tests that
        // follow.
        struct Reopen
        {
            QString database;
            ~Reopen() { allowConnections(database, true); }
        } reopen {m_db->name()};
        // The extra connection has to be open by now: the setting turns away new sessions but
        // leaves existing ones alone. The client's session is ended by the query below, and its
        // attempt to open a new one then fails.
        if (!serverBack)
            allowConnections(m_db->name(), false);
        QSqlQuery kill(other);
        // Spares the sessions of its own role, the "killer" connection among them. It reaches the
        // client only because that is connected under a different role.
        QVERIFY(kill.exec(
            QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                           "where datname=current_database() and usename<>current_user")));
        if (loggedIn) {
            answered = m_modul->isConnected();
        } else {
            click(QStringLiteral("AdvToolBar3"));
            // When nobody is logged in, the button checks the connection before it opens the login
            // window. A new window therefore means that the connection was found or restored.
            answered = m_opened.size() > opened;
        }
        kill.finish();
        // Qt wants no query or copy of a connection in use when it is removed. Both go out of
        // scope with this block, so removeDatabase stands after it.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));

    if (serverBack) {
        // Opened again at once: nothing shown, the session and the window as they were.
        QVERIFY(answered);
        QCOMPARE(m_prompt->count(), 0);
        QVERIFY(shown(QStringLiteral("AdvToolBar3")));
        QCOMPARE(m_main->isLoggedIn(), loggedIn);
        if (!loggedIn)
            QVERIFY(qobject_cast<Tflogin *>(lastOpened()));
        // Asks the server itself, since an object that merely believes it is open would not notice
        // the lost session.
        QCOMPARE(scalar(QStringLiteral("select 1")).toInt(), 1);
        // The new server session still names the cashier in the audit trail.
        if (loggedIn)
            QCOMPARE(scalar(QStringLiteral("select current_setting('lumbara.kodeuser', true)"))
                         .toString(),
                     QString::number(m_main->session().kodeuser));
        // The rest of the test describes a server that is gone.
        return;
    }
    // Not connected any more: said once, "Connect Database" offered, nobody logged in.
    QVERIFY(!answered);
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Information),
             QStringList {QStringLiteral("Koneksi Database Terputus")});
    QCOMPARE(m_prompt->count(), 1);
    QVERIFY(!m_modul->connection().isOpen());
    QVERIFY(shown(QStringLiteral("AdvToolBar2")));
    QVERIFY(!shown(QStringLiteral("AdvToolBar3")));
    QVERIFY(!m_main->isLoggedIn());
    // Indexes 1 to 7 are the command pages. "System" at 0 and "Info" at 8 do not depend on a
    // login.
    for (int i = 1; i < 8; ++i)
        QVERIFY(!m_main->ribbon()->isTabVisible(i));
    QCOMPARE(m_main->ribbon()->currentIndex(), 0);
    QCOMPARE(m_modul->isConnected(), false); // closed: asked again, nothing more is shown
    QCOMPARE(m_prompt->count(), 1);

    // Once the server is back, "Connect Database" connects again without a restart.
    click(QStringLiteral("AdvToolBar2"));
    // The guard in the block above has already opened the database again, so this attempt can
    // succeed. The name comes from the file, which the lost connection did not touch.
    auto *dlg = qobject_cast<Tfconnection *>(lastOpened());
    QVERIFY(dlg);
    QCOMPARE(dlg->nameEdit()->text(), m_db->name());
    dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();
    QVERIFY(m_modul->connection().isOpen());
    QVERIFY(shown(QStringLiteral("AdvToolBar3")));
    QVERIFY(!shown(QStringLiteral("AdvToolBar2")));
}

void TestShell::configurationCases_data()
{
    // In the texts: @DB@ the test database, @HOST@ and @PORT@ the test server, @LATIN@ a role
    // whose password "résumé" the file holds in Latin-1.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed"); // pasted into "Connect Database"; empty: start-up only
    QTest::addColumn<QString>("warning"); // the one warning of the attempt; empty: none
    QTest::addColumn<QByteArray>("after"); // the file afterwards; empty: as it was
    QTest::addColumn<bool>("connected");

    const QString badName
        = QStringLiteral("Peringatan !\r\nNama database tidak boleh memuat baris baru atau "
                         "karakter kontrol lain");
    const QString longName
        = QStringLiteral("Peringatan !\r\nNama database terlalu panjang (paling banyak 63 byte)");
    // The limits are counted in bytes and differ by key. The message names the key and the limit
    // but not the overlong value.
    const auto tooLong = [](const char *key, int limit) {
        return QStringLiteral("Peringatan !\r\nPengaturan %1 di config.ini terlalu panjang "
                              "(paling banyak %2 byte)")
            .arg(QLatin1String(key))
            .arg(limit);
    };
    const auto badPort = [](const QString &shown) {
        return QStringLiteral("Peringatan !\r\n'%1' bukan nomor port yang sah").arg(shown);
    };
    const QString notOurs
        = QStringLiteral("Peringatan !\r\nDatabase postgres bukan database Lumbara Enterprise: "
                         "tabel tsserver, tmsekolah, tmthnpelajaran, tuser, tsuperuser, tmenu, "
                         "qrkop tidak ada");
    // One megabyte, 1,048,576 characters, far above each limit. The rows that use it expect the
    // exact warning and an unchanged file.
    const QByteArray mega(1 << 20, 'x');
    // The byte \xe9 is "é" in Latin-1 and not valid UTF-8 in this place. A writer that decodes the
    // file and encodes it again would damage the password and the comment in the last line.
    const QByteArray latin = "[config]\r\nhost=@HOST@\r\nport=@PORT@\r\nuser=@LATIN@\r\n"
                             "pwd=r\xe9sum\xe9\r\ndbfile=tidak_ada\r\n; kas: Rp caf\xe9\r\n";
    QByteArray latinAfter = latin;
    // The only difference allowed after the write is the value of dbfile.
    latinAfter.replace("dbfile=tidak_ada", "dbfile=@DB@");

    // Written as it is, this text would add host and port lines to the file. The whole name is
    // refused, rather than cut at the first line break, and the file stays as it was.
    QTest::newRow("pasted name brings host and port lines")
        << QByteArray("[config]\n") << "@DB@\nhost=evil.example\nport=1" << badName << QByteArray()
        << false;
    QTest::newRow("pasted name brings a section line")
        << QByteArray("[config]\r\nhost=@HOST@\r\n") << "@DB@\r\n[lain]\r\ndbfile=x" << badName
        << QByteArray() << false;
    // The \a is the bell character, so the name consists of "lum", a control character and "bara".
    // Characters other than line breaks are refused as well.
    QTest::newRow("name with another control character")
        << QByteArray("[config]\n") << QStringLiteral("lum\abara") << badName << QByteArray()
        << false;
    // 64 bytes, one more than the limit of 63.
    QTest::newRow("name longer than a database name")
        << QByteArray("[config]\n") << QString(64, u'a') << longName << QByteArray() << false;
    // Connecting works only if the \xe9 bytes are read as Latin-1, since the role was created with
    // the password "résumé".
    QTest::newRow("pwd in Latin-1 kept byte for byte")
        << latin << "@DB@" << QString() << latinAfter << true;
    QTest::newRow("database without the schema") << QByteArray("[config]\ndbfile=postgres\n")
                                                 << QString() << notOurs << QByteArray() << false;
    // Unlike a malformed name, this one is written before the connection is tried. The file keeps
    // "postgres" although the database is then refused for its missing tables.
    QTest::newRow("database without the schema, typed")
        << QByteArray("[config]\n") << "postgres" << notOurs
        << QByteArray("[config]\ndbfile=postgres\n") << false;
    QTest::newRow("a megabyte of host")
        << "[config]\nhost=" + mega + "\ndbfile=@DB@\n"
        << QString() << tooLong("host", 255) << QByteArray() << false;
    QTest::newRow("a megabyte of pwd")
        << "[config]\npwd=" + mega + "\ndbfile=@DB@\n"
        << QString() << tooLong("pwd", 1024) << QByteArray() << false;
    // 64 bytes against a limit of 63, the first length that is refused.
    QTest::newRow("user longer than a role name")
        << "[config]\nuser=" + QByteArray(64, 'u') + "\ndbfile=@DB@\n"
        << QString() << tooLong("user", 63) << QByteArray() << false;
    QTest::newRow("a megabyte of dbfile") << "[config]\ndbfile=" + mega + "\n"
                                          << QString() << longName << QByteArray() << false;
    QTest::newRow("port -1") << QByteArray("[config]\nport=-1\ndbfile=@DB@\n") << QString()
                             << badPort("-1") << QByteArray() << false;
    // The highest port is 65535, so this is the first number past the range.
    QTest::newRow("port above 65535") << QByteArray("[config]\nport=65536\ndbfile=@DB@\n")
                                      << QString() << badPort("65536") << QByteArray() << false;
    // The message shows the first 20 digits followed by "...", so a huge value does not end up in
    // a message box.
    QTest::newRow("a megabyte of port")
        << "[config]\nport=" + QByteArray(1 << 20, '9') + "\ndbfile=@DB@\n"
        << QString() << badPort(QString(20, u'9') + "...") << QByteArray() << false;
}

void TestShell::configurationCases()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QByteArray, after);
    QFETCH(bool, connected);
    // Takes a copy and replaces the marks in it, so file and after can use the same function. It
    // works on bytes and leaves the Latin-1 characters alone.
    const auto fill = [this](QByteArray text) {
        return text.replace("@DB@", m_db->name().toUtf8())
            .replace("@HOST@", TestDatabase::host().toUtf8())
            .replace("@PORT@", QByteArray::number(TestDatabase::port()))
            .replace("@LATIN@", latinRole().toUtf8());
    };
    file = fill(file);
    // Uses the file with its marks already replaced, so the line above has to come first.
    after = after.isEmpty() ? file : fill(after);
    typed.replace(QStringLiteral("@DB@"), m_db->name());
    // Closes the fixture's connection. Otherwise a refused configuration could look connected in
    // the checks below.
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    writeConfig(file);

    start();
    // A dialog that closes destroys itself, and the pointer then reads null. The last check
    // expects the dialog to remain only if the name never reached the file: a bad name keeps it
    // open, while "postgres" is written, refused by its schema and closes it.
    QPointer<Tfconnection> dlg;
    if (!typed.isEmpty()) {
        // Whatever start-up made of the file before, the name is pasted in the dialog.
        m_prompt->clear();
        click(QStringLiteral("AdvToolBar2"));
        dlg = qobject_cast<Tfconnection *>(lastOpened());
        QVERIFY(dlg);
        // Pasting brings line breaks and control characters into the box, as a copied text would.
        QGuiApplication::clipboard()->setText(typed);
        dlg->nameEdit()->clear();
        dlg->nameEdit()->paste();
        // Makes sure that the box kept the odd characters. If it dropped them, the refusal below
        // would be tested with an ordinary name.
        QCOMPARE(dlg->nameEdit()->text(), typed);
        dlg->findChild<QPushButton *>(QStringLiteral("btnConnect"))->click();
    }

    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning),
             warning.isEmpty() ? QStringList() : QStringList {warning});
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error), QStringList());
    QCOMPARE(readFile(configPath()), after);
    QCOMPARE(m_modul->connection().isOpen(), connected);
    // Exactly one of the two toolbars shows, and the state of the connection decides which.
    QCOMPARE(shown(QStringLiteral("AdvToolBar3")), connected);
    QCOMPARE(shown(QStringLiteral("AdvToolBar2")), !connected);
    // A refused name keeps the dialog open for correcting.
    if (!typed.isEmpty())
        QCOMPARE(dlg && dlg->isVisible(), readFile(configPath()) == file && !connected);
}

void TestShell::iniWriterRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written without a check, the value would end its line after "a" and add a line "host=evil".
    QTest::newRow("line feed in a value") << "config"
                                          << "pwd"
                                          << "a\nhost=evil";
    QTest::newRow("carriage return in a value") << "config"
                                                << "host"
                                                << "a\r[lain]";
    QTest::newRow("line break in a key") << "config"
                                         << "dbfile\r\nhost"
                                         << "x";
    // The text closes the bracket itself, so it would write a "[config]" header followed by a
    // second one.
    QTest::newRow("line break in a section") << "config]\n[lain"
                                             << "dbfile"
                                             << "x";
}

void TestShell::iniWriterRefusesLineBreaks()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Has CR LF ends and the keys that the rows try to overwrite, so that a partial write would
    // show in the comparison.
    const QByteArray before = "[config]\r\nhost=server\r\ndbfile=lumbara\r\n";
    writeConfig(before);
    QString error;
    QVERIFY(!writeIniValue(configPath(), section, key, value, &error));
    QCOMPARE(error, QStringLiteral("Nilai untuk config.ini tidak boleh memuat baris baru"));
    QCOMPARE(readFile(configPath()), before);
    // A file that does not exist yet is not created either.
    QFile::remove(configPath());
    // The check has to come before the file is opened for writing, as opening it would already
    // create it.
    QVERIFY(!writeIniValue(configPath(), section, key, value, &error));
    QVERIFY(!QFileInfo::exists(configPath()));
}

// The client's windows are drawn with the interface font it sets up (DejaVu Sans), not with
// the desktop's or fontconfig's choice.
void TestShell::windowsUseTheInterfaceFont()
{
    start();
    QCOMPARE(QApplication::font(), interfaceFont());
    // QFontInfo tells which family is really used, while the font itself would only repeat what
    // was asked for.
    QCOMPARE(QFontInfo(m_main->ribbon()->font()).family(), QStringLiteral("DejaVu Sans"));
    // Reads the family name from the loaded font, which also rules out a substitution under the
    // same name.
    QCOMPARE(QRawFont::fromFont(m_main->font()).familyName(), QStringLiteral("DejaVu Sans"));
}

void TestShell::ribbonPagesAndToolbars()
{
    start();
    const QStringList captions = {"System",   "Master",  "Data Siswa", "Transaksi", "Tabungan",
                                  "Keuangan", "Absensi", "Admin",      "Info"};
    QTabWidget *ribbon = m_main->ribbon();
    QCOMPARE(ribbon->count(), 9);
    for (int i = 0; i < 9; ++i) {
        // Page names count from 1 and tab indexes from 0, so "AdvPage9" is at index 8.
        QCOMPARE(ribbon->widget(i)->objectName(), QStringLiteral("AdvPage%1").arg(i + 1));
        QCOMPARE(ribbon->tabText(i), captions[i]);
    }
    // Looks at the direct children of each page and collects their names in a set. A toolbar made
    // twice would not show in a set, so one of them is counted separately below.
    auto toolbarsOnThePages = [&] {
        QSet<QString> toolbars;
        for (int i = 0; i < 9; ++i) {
            for (QObject *child : ribbon->widget(i)->children())
                if (child->objectName().startsWith(QStringLiteral("AdvToolBar")))
                    toolbars << child->objectName();
        }
        return toolbars;
    };
    // Before a login only "System" and "Info" show, and only they carry their toolbars yet.
    QCOMPARE(toolbarsOnThePages(),
             (QSet<QString> {"AdvToolBar2", "AdvToolBar3", "AdvToolBar4", "AdvToolBar49"}));
    // Showing the command pages (as a login does) makes the rest, each once.
    m_main->showCommandPages();
    m_main->showCommandPages();
    QSet<QString> expected;
    // Names 2 to 55 give 54 toolbars. "AdvToolBar49" among them belongs to "Info" and was there
    // from the start.
    for (int n = 2; n <= 55; ++n)
        expected << QStringLiteral("AdvToolBar%1").arg(n);
    QCOMPARE(toolbarsOnThePages(), expected);
    // The second call of showCommandPages must not build the pages again. A repeat would give 2
    // here.
    QCOMPARE(ribbon->findChildren<QFrame *>(QStringLiteral("AdvToolBar12")).size(), 1);
    // Captions that differ from their buttons stay as they are.
    QCOMPARE(m_main->toolBar(QStringLiteral("AdvToolBar41"))->windowTitle(),
             QStringLiteral("Dapur"));
    QCOMPARE(m_main->commandButton(QStringLiteral("AdvToolBar41"))->text(),
             QStringLiteral("Setting Pembayaran Per Siswa"));
    // The blank at the end belongs to the caption and is compared too, as with "Update " below.
    QCOMPARE(m_main->commandButton(QStringLiteral("AdvToolBar44"))->text(),
             QStringLiteral("Cetak Rekap Absensi "));
    QCOMPARE(m_main->commandButton(QStringLiteral("AdvToolBar49"))->text(), QStringLiteral("Info"));
    // Quick-access bar and status bar.
    QCOMPARE(m_main->commandButton(QStringLiteral("btnUpdate"))->text(), QStringLiteral("Update "));
    QCOMPARE(m_main->commandButton(QString::fromLatin1(QuickBackup))->text(),
             QStringLiteral("Backup Database"));
    QCOMPARE(m_main->commandButton(QString::fromLatin1(QuickRestore))->text(),
             QStringLiteral("Restore Database"));
    QCOMPARE(m_main->commandButton(QString::fromLatin1(QuickThnPelajaran))->text(),
             QStringLiteral("Thn Pelajaran"));
    QCOMPARE(m_main->smsCheck()->text(), QStringLiteral("SMS"));
    QCOMPARE(m_main->statusPanel(0)->width(), 300);
    QCOMPARE(m_main->statusPanel(1)->width(), 100);
    QVERIFY(!m_main->statusPanel(0)->text().isEmpty());
    QVERIFY(m_main->statusPanel(1)->text().isEmpty());
}

void TestShell::ribbonMatchesRightsRowsOfTheDemo()
{
    // The demo data created user 2's rights rows as the rights editor does; they name every
    // page and toolbar of the command pages with their captions, in ribbon order.
    start();
    Dataset rows;
    // There is no configuration file in this test, so the query depends on the connection that
    // init opened. The order by kode is the order in which the rights rows were made.
    openQuery(rows, QStringLiteral("select * from tmenu where kodeuser=2 order by kode"));
    QTabWidget *ribbon = m_main->ribbon();
    // Starts at "System", which has no rights row. Each page row raises the index before it is
    // used, so the first one, "AdvPage2", is compared with tab 1.
    int pageIndex = 0;
    int toolbarsSeen = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.valueAt(r, "namamenu").toString();
        const QString caption = rows.valueAt(r, "captionmenu").toString();
        if (rows.valueAt(r, "lvl").toInt() == 0) {
            ++pageIndex;
            QCOMPARE(ribbon->widget(pageIndex)->objectName(), name);
            // The rights rows store page captions in capitals: "Master" on the tab is "MASTER" in
            // the row. Toolbar captions are compared as they are.
            QCOMPARE(ribbon->tabText(pageIndex).toUpper(), caption);
        } else {
            // The command pages have not been shown here, yet their toolbars must be found. A
            // toolbar row belongs to the last page row before it.
            QWidget *bar = m_main->toolBar(name);
            QVERIFY2(bar, qPrintable(name));
            QCOMPARE(bar->parentWidget(), ribbon->widget(pageIndex));
            QCOMPARE(bar->windowTitle(), caption);
            ++toolbarsSeen;
        }
    }
    QCOMPARE(pageIndex, 7);
    int toolbarsOnCommandPages = 0;
    for (int i = 1; i <= 7; ++i)
        toolbarsOnCommandPages += int(ribbonPages().at(i).commands.size());
    // The loop proves that each row has its toolbar. Equal numbers also show that no command of
    // these pages lacks a row.
    QCOMPARE(toolbarsSeen, toolbarsOnCommandPages);
}

void TestShell::hideAndShowCommandPages()
{
    start();
    QTabWidget *ribbon = m_main->ribbon();
    // One digit per tab from left to right, 1 for visible, so a failed comparison shows the state
    // of the whole ribbon at once.
    auto tabs = [&] {
        QString s;
        for (int i = 0; i < ribbon->count(); ++i)
            s += ribbon->isTabVisible(i) ? u'1' : u'0';
        return s;
    };
    QCOMPARE(tabs(), QStringLiteral("100000001"));
    m_main->showCommandPages();
    QCOMPARE(tabs(), QStringLiteral("111111111"));
    // Hidden by hand, so the next calls show that neither hiding nor showing the command pages
    // touches index 8.
    ribbon->setTabVisible(8, false);
    m_main->hideCommandPages();
    QCOMPARE(tabs(), QStringLiteral("100000000")); // the last page is not theirs
    m_main->showCommandPages();
    QCOMPARE(tabs(), QStringLiteral("111111110"));
}

void TestShell::commandsOpenRegisteredWindowsOnly()
{
    WindowContext *handed = nullptr;
    // Registered before the client starts, so the button is enabled when it is made. The function
    // stores the address of the context it receives for the check below.
    registerCommand(QStringLiteral("AdvToolBar5"),
                    [&handed](WindowContext &context, QWidget *parent) {
                        handed = &context;
                        auto *d = new QDialog(parent);
                        d->setObjectName(QStringLiteral("fmkelas"));
                        d->setWindowTitle(QStringLiteral("Master Kelas"));
                        return d;
                    });
    registerCommand(QString::fromLatin1(QuickThnPelajaran), [](WindowContext &, QWidget *parent) {
        auto *d = new QDialog(parent);
        d->setObjectName(QStringLiteral("fmthnpelajaran"));
        return d;
    });
    // Plays a window whose data cannot be loaded: it throws instead of returning a dialog.
    registerCommand(QStringLiteral("AdvToolBar6"), [](WindowContext &, QWidget *) -> QDialog * {
        throw DbError(QStringLiteral("relation \"tmjurusan\" does not exist"));
    });
    startConnected();
    m_prompt->clear();

    // Without a window the command is there but disabled.
    QVERIFY(shown(QStringLiteral("AdvToolBar7")));
    // Nothing is registered for this command in the test, so its button shows but cannot be
    // pressed. The update button needs no registration.
    QVERIFY(!m_main->commandButton(QStringLiteral("AdvToolBar7"))->isEnabled());
    QVERIFY(!m_main->commandButton(QString::fromLatin1(QuickBackup))->isEnabled());
    QVERIFY(m_main->commandButton(QStringLiteral("btnUpdate"))->isEnabled());

    click(QStringLiteral("AdvToolBar5"));
    QPointer<QDialog> kelas = lastOpened();
    QVERIFY(kelas);
    QCOMPARE(kelas->objectName(), QStringLiteral("fmkelas"));
    // Compares addresses, so a copy of the context would not pass.
    QCOMPARE(handed, &m_main->context()); // the window gets the main window's context
    QCOMPARE(kelas->windowModality(), Qt::ApplicationModal);
    QVERIFY(kelas->isVisible());
    kelas->close();
    // The dialog is deleted by the event loop after closing, so the check has to wait for it.
    // kelas is a QPointer and turns null then.
    QTRY_VERIFY(kelas.isNull()); // destroyed when it closes

    // The quick bar's commands are a super-user's: not before login, not for a cashier.
    int opened = int(m_opened.size());
    click(QString::fromLatin1(QuickThnPelajaran));
    // The button is enabled, as its window is registered. The refusal comes on the press, as a
    // warning and without a dialog.
    QCOMPARE(int(m_opened.size()), opened);
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning),
             QStringList {QStringLiteral("Silakan Login terlebih dahulu")});
    login(0, 2, QStringLiteral("kasir"), QStringLiteral("kasir"));
    m_prompt->clear();
    opened = int(m_opened.size());
    click(QString::fromLatin1(QuickThnPelajaran));
    QCOMPARE(int(m_opened.size()), opened);
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Warning),
             QStringList {QStringLiteral("Hanya super user yang dapat melakukan ini")});
    m_prompt->clear();
    // Answers the question of the logout with Yes. Without the logout, the login below would meet
    // the "Logout" button and open no window.
    m_prompt->answerConfirm(true);
    click(QStringLiteral("AdvToolBar3"));
    login(1, 2, QStringLiteral("admin"), QStringLiteral("admin123"));
    click(QString::fromLatin1(QuickThnPelajaran));
    QCOMPARE(lastOpened()->objectName(), QStringLiteral("fmthnpelajaran"));

    opened = int(m_opened.size());
    // Announced before the click, since the message appears while the click is being handled.
    m_prompt->expectError(QStringLiteral("relation \"tmjurusan\" does not exist"));
    click(QStringLiteral("AdvToolBar6"));
    // The exception must end in an error box: no dialog is recorded and the main window stays
    // open.
    QCOMPARE(int(m_opened.size()), opened);
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error),
             QStringList {QStringLiteral("relation \"tmjurusan\" does not exist")});
    QVERIFY(m_main->isVisible());

    // Registrations are not tied to this client, so they would reach later tests. The first
    // function also refers to the local variable handed, which ends with this test.
    unregisterCommand(QStringLiteral("AdvToolBar5"));
    unregisterCommand(QStringLiteral("AdvToolBar6"));
    unregisterCommand(QString::fromLatin1(QuickThnPelajaran));
    // Buttons already made do not follow the registrations by themselves. This call makes the
    // window look them up again.
    m_main->refreshCommands();
    QVERIFY(!m_main->commandButton(QStringLiteral("AdvToolBar5"))->isEnabled());
}

void TestShell::infoWindowBeforeLogin()
{
    start();
    QVERIFY(tabVisible(QStringLiteral("AdvPage9")));
    click(QStringLiteral("AdvToolBar49"));
    QPointer<QDialog> info = qobject_cast<Tfinfo *>(lastOpened());
    QVERIFY(info);
    QCOMPARE(info->windowTitle(), QStringLiteral("Info"));
    // The text may be in any label of the window, so the loop goes through them without relying on
    // an object name.
    bool line = false;
    for (QLabel *l : info->findChildren<QLabel *>())
        line = line || l->text() == QStringLiteral("Info Software");
    QVERIFY(line);
    info->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    // Pressing the button closes the window, and the event loop destroys it afterwards.
    QTRY_VERIFY(info.isNull());
}

void TestShell::loginCases_data()
{
    QTest::addColumn<int>("schoolRow");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome"); // user, super or none
    QTest::addColumn<int>("kodeuser");

    QTest::newRow("user of the school") << 0 << "kasir"
                                        << "kasir"
                                        << "user" << 1;
    // Name and password are trimmed and compared without case, so these typings amount to "kasir"
    // and "kasir".
    QTest::newRow("case and blanks ignored") << 0 << "  KaSiR "
                                             << " KASIR  "
                                             << "user" << 1;
    QTest::newRow("wrong password") << 0 << "kasir"
                                    << "kasir2"
                                    << "none" << 0;
    // Right name and right password, but kasir2 belongs to the second school and row 0 is the
    // first.
    QTest::newRow("user of another school") << 0 << "kasir2"
                                            << "kasir2"
                                            << "none" << 0;
    QTest::newRow("same user, own school") << 1 << "kasir2"
                                           << "kasir2"
                                           << "user" << 3;
    // A super-user has no school of his own and logs in with any. His kodeuser in the session is
    // 0, the same as with nobody logged in, so isLoggedIn has to tell the two apart.
    QTest::newRow("super-user, any school") << 1 << "admin"
                                            << "admin123"
                                            << "super" << 0;
    QTest::newRow("super-user, case and blanks") << 0 << " ADMIN"
                                                 << "Admin123 "
                                                 << "super" << 0;
    QTest::newRow("super-user, wrong password") << 0 << "admin"
                                                << "admin"
                                                << "none" << 0;
    // Put into the SQL text, these quotes would make the condition true for each row. As bound
    // values they are just a name that nobody has.
    QTest::newRow("quotes in the user box") << 0 << "kasir' or '1'='1"
                                            << "x' or '1'='1"
                                            << "none" << 0;
    QTest::newRow("quote in the password box") << 0 << "kasir"
                                               << "kasir'--"
                                               << "none" << 0;
    // Matches the user 90 made in initTestCase as "o'brien" with "pa'ss".
    QTest::newRow("quotes are data") << 0 << "O'Brien"
                                     << "PA'SS"
                                     << "user" << 90;
}

void TestShell::loginCases()
{
    QFETCH(int, schoolRow);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    QFETCH(int, kodeuser);
    startConnected();
    m_prompt->clear();
    login(schoolRow, 2, user, password);
    QVERIFY(m_opened.size() == 1);
    Tflogin *dlg = qobject_cast<Tflogin *>(lastOpened());
    // A refusal shows itself only by the emptied boxes. A server error caused by the quotes would
    // appear here as a message.
    QCOMPARE(m_prompt->count(), 0); // no message either way, and no server error
    if (outcome == QStringLiteral("none")) {
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->userBox()->text(), QString());
        QCOMPARE(dlg->passwordBox()->text(), QString());
        // The cursor goes back to the user box, so the next attempt can be typed at once. School
        // and year are not part of what is emptied here.
        QCOMPARE(dlg->focusWidget(), dlg->userBox());
        QVERIFY(!m_main->isLoggedIn());
        QCOMPARE(m_main->commandButton(QStringLiteral("AdvToolBar3"))->text(),
                 QStringLiteral("Login"));
        QVERIFY(!tabVisible(QStringLiteral("AdvPage4")));
        return;
    }
    QTRY_VERIFY(!dlg || !dlg->isVisible());
    QVERIFY(m_main->isLoggedIn());
    QCOMPARE(m_main->commandButton(QStringLiteral("AdvToolBar3"))->text(),
             QStringLiteral("Logout"));
    QCOMPARE(m_main->session().kodeuser, kodeuser);
    // List rows count from 0 and the keys of the schools from 1, so row 1 gives kodesekolah 2.
    QCOMPARE(m_main->session().kodesekolah, schoolRow + 1);
    QCOMPARE(m_main->session().kodethnpelajaran, 2);
    // The windows get their session from the context, so it has to agree with the one of the main
    // window.
    QCOMPARE(m_main->context().session().kodesekolah, schoolRow + 1);
    if (outcome == QStringLiteral("super")) {
        for (int i = 1; i < 8; ++i)
            QVERIFY(m_main->ribbon()->isTabVisible(i));
        // The pages made at the login show their commands like the pages made at start-up.
        m_main->ribbon()->setCurrentIndex(3);
        // isVisible is true only if the tab is in front and the window itself shows, unlike
        // shown(). That is why "AdvPage4", index 3, is made the current page first.
        QVERIFY(m_main->commandButton(QStringLiteral("AdvToolBar12"))->isVisible());
        test::keepPicture(m_main.get(), QStringLiteral("ribbon-transaksi"));
    }
}

void TestShell::emptyBoxesMoveFocusOnly()
{
    startConnected();
    m_prompt->clear();
    Tflogin *dlg = openLogin();
    QVERIFY(dlg);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Login"));
    QCOMPARE(dlg->focusWidget(), dlg->userBox());
    auto *loginButton = dlg->findChild<QPushButton *>(QStringLiteral("btnLogin"));
    QTest::keyClicks(dlg->userBox(), QStringLiteral("kasir"));
    QTest::keyClicks(dlg->passwordBox(), QStringLiteral("kasir"));
    loginButton->click();
    // User and password are filled in, so the missing school is what is asked for. The year is
    // missing too, but its turn comes after the password.
    QCOMPARE(dlg->focusWidget(), dlg->schoolBox());
    dlg->schoolBox()->choose(0);
    // A name of blanks only counts as empty.
    dlg->userBox()->setText(QStringLiteral("   "));
    loginButton->click();
    QCOMPARE(dlg->focusWidget(), dlg->userBox());
    dlg->userBox()->setText(QStringLiteral("kasir"));
    dlg->passwordBox()->clear();
    loginButton->click();
    // The year is still unchosen here, so the password is asked for before it.
    QCOMPARE(dlg->focusWidget(), dlg->passwordBox());
    QVERIFY(dlg->isVisible());
    // What was typed stays, unlike after a refused login, which empties both boxes.
    QCOMPARE(dlg->userBox()->text(), QStringLiteral("kasir"));
    QCOMPARE(m_prompt->count(), 0);
    QVERIFY(!m_main->isLoggedIn());
}

void TestShell::titlesSessionAndReportDatasets()
{
    startConnected();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Lumbara Enterprise Yayasan [Client]"));
    QCOMPARE(m_main->session().kodeuser, 0);
    login(0, 2, QStringLiteral("kasir"), QStringLiteral("kasir"));
    QCOMPARE(m_main->windowTitle(),
             QStringLiteral("Lumbara Enterprise Yayasan [SMA Lumbara "
                            "Nusantara] - Thn Pelajaran : 2026/2027"));
    // The reports take clerk and letterhead from these two datasets, which must hold exactly one
    // row each after a login.
    QCOMPARE(m_main->frxuser->recordCount(), 1);
    QCOMPARE(m_main->frxuser->value("nama").toString(), QStringLiteral("Siti Nurjanah"));
    QCOMPARE(m_main->frxkop->recordCount(), 1);
    QCOMPARE(m_main->frxkop->value("sekolah").toString(), QStringLiteral("SMA Lumbara Nusantara"));
    QCOMPARE(m_main->frxkop->value("namayayasan").toString(),
             scalar(QStringLiteral("select nama from tidentitas where kode=1")).toString());

    // Logout asks; No changes nothing.
    m_prompt->answerConfirm(false);
    // The button is the same as for the login. Being logged in, it asks first, and the answer No
    // keeps the session.
    click(QStringLiteral("AdvToolBar3"));
    QCOMPARE(m_prompt->last(), QStringLiteral("Anda Ingin Ganti Pengguna?"));
    QVERIFY(m_main->isLoggedIn());
    m_prompt->answerConfirm(true);
    const int opened = int(m_opened.size());
    click(QStringLiteral("AdvToolBar3"));
    QVERIFY(!m_main->isLoggedIn());
    QCOMPARE(int(m_opened.size()), opened); // the login window is not opened by a logout
    QCOMPARE(m_main->windowTitle(),
             QStringLiteral("Lumbara Enterprise Yayasan [Client] - Thn Pelajaran : 2026/2027"));
    QCOMPARE(m_main->session().kodeuser, 1); // kept until the next login
    QCOMPARE(m_main->session().kodesekolah, 1);

    // No year chosen (the list's "-"): the window asks for one by its focus, as for the other
    // boxes; a session in no year would find every list empty.
    login(1, -1, QStringLiteral("kasir2"), QStringLiteral("kasir2"));
    QVERIFY(!m_main->isLoggedIn());
    auto *dlg = qobject_cast<Tflogin *>(lastOpened());
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(dlg->focusWidget(), dlg->yearBox());
    // locate moves the list's current row to the year with the highest key, and that row is then
    // chosen. The expected title below reads the same year from the table.
    QVERIFY(dlg->yearBox()->list()->locate(
        "kode", scalar(QStringLiteral("select max(kode) from tmthnpelajaran"))));
    dlg->yearBox()->choose(dlg->yearBox()->list()->currentRow());
    dlg->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
    QVERIFY(m_main->isLoggedIn());
    QCOMPARE(m_main->windowTitle(),
             QStringLiteral("Lumbara Enterprise Yayasan [Pondok Pesantren Darul Lumbara] - Thn "
                            "Pelajaran : ")
                 + scalar(QStringLiteral("select thnpelajaran from tmthnpelajaran order by "
                                         "kode desc limit 1"))
                       .toString());
    QCOMPARE(m_main->frxuser->value("nama").toString(), QStringLiteral("Aisyah Rahmawati"));
}

void TestShell::schoolsNotShownCannotBeChosen()
{
    // School 2 belongs to the shared demo data, so the change has to be taken back within this
    // test.
    execSql(QStringLiteral("update tmsekolah set istampil=false where kode=2"), {},
            m_db->fixture());
    startConnected();
    Tflogin *dlg = openLogin();
    // Put back as soon as the window has read its list and before the first check, so that a
    // failed check does not leave the school hidden for later tests.
    execSql(QStringLiteral("update tmsekolah set istampil=true where kode=2"), {}, m_db->fixture());
    QVERIFY(dlg);
    QCOMPARE(dlg->schoolBox()->count(), 1);
    QCOMPARE(dlg->schoolBox()->itemText(0), QStringLiteral("SMA Lumbara Nusantara"));
    QCOMPARE(dlg->yearBox()->count(),
             scalar(QStringLiteral("select count(*) from tmthnpelajaran")).toInt());
    // Even a single school is not chosen in advance.
    QCOMPARE(dlg->schoolBox()->currentText(), QString());
}

void TestShell::superUserSessionAndLetterhead()
{
    startConnected();
    // The cashier logs in first, so that the clerk's name and the school of his session are there
    // to be wrongly kept by the super-user's login.
    login(0, 1, QStringLiteral("kasir"), QStringLiteral("kasir"));
    QCOMPARE(m_main->session().kodeuser, 1);
    m_prompt->answerConfirm(true);
    click(QStringLiteral("AdvToolBar3"));
    login(1, 2, QStringLiteral("admin"), QStringLiteral("admin123"));
    QVERIFY(m_main->isLoggedIn());
    QCOMPARE(m_main->session().kodeuser, 0);
    QCOMPARE(m_main->session().kodesekolah, 2);
    QCOMPARE(m_main->windowTitle(),
             QStringLiteral("Lumbara Enterprise Yayasan [Pondok Pesantren "
                            "Darul Lumbara] - Thn Pelajaran : 2026/2027"));
    // The chosen school's letterhead, and not the earlier cashier as the clerk.
    QCOMPARE(m_main->frxkop->value("sekolah").toString(),
             QStringLiteral("Pondok Pesantren Darul Lumbara"));
    // A super-user has no row among the school's users. The clerk's dataset still has to answer,
    // with kode 0 instead of the previous user's.
    QCOMPARE(m_main->frxuser->value("kode").toLongLong(), 0);
    QVERIFY(m_main->frxuser->value("nama").toString() != QStringLiteral("Siti Nurjanah"));
}

void TestShell::rightsHideAndShowPagesAndToolbars()
{
    startConnected();
    login(0, 2, QStringLiteral("kasir"), QStringLiteral("kasir"));
    QVERIFY(m_main->isLoggedIn());
    // Every rights row of the cashier decides its page tab or toolbar.
    Dataset rows;
    openQuery(rows, QStringLiteral("select * from tmenu where kodeuser=1 order by kode"));
    // Keeps the loop from passing on an empty or shortened set of rows.
    QVERIFY(rows.recordCount() > 40);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.valueAt(r, "namamenu").toString();
        const bool on = rows.valueAt(r, "isstatus").toBool();
        // A page row decides its tab and a toolbar row its toolbar, each by the value of isstatus.
        if (rows.valueAt(r, "lvl").toInt() == 0)
            QVERIFY2(tabVisible(name) == on, qPrintable(name));
        else
            QVERIFY2(shown(name) == on, qPrintable(name));
    }
    // Names one shown and one hidden example of both kinds. Comparing with the rows alone would
    // also pass if they all said the same.
    QVERIFY(tabVisible(QStringLiteral("AdvPage4")) && !tabVisible(QStringLiteral("AdvPage2")));
    QVERIFY(shown(QStringLiteral("AdvToolBar12")) && !shown(QStringLiteral("AdvToolBar8")));
    // The first page is never touched; "Info" stays as no row names it.
    QVERIFY(shown(QStringLiteral("AdvToolBar3")) && shown(QStringLiteral("AdvToolBar4")));
    QVERIFY(tabVisible(QStringLiteral("AdvPage9")));

    // Logout hides the command pages but leaves toolbars as they are...
    m_prompt->answerConfirm(true);
    click(QStringLiteral("AdvToolBar3"));
    for (int i = 1; i < 8; ++i)
        QVERIFY(!m_main->ribbon()->isTabVisible(i));
    QVERIFY(tabVisible(QStringLiteral("AdvPage9")));
    QVERIFY(!shown(QStringLiteral("AdvToolBar8")));
    // ...but a super-user gets every page and every command again (the cashier's hidden
    // toolbars would leave pages empty).
    login(0, 2, QStringLiteral("admin"), QStringLiteral("admin123"));
    QVERIFY(tabVisible(QStringLiteral("AdvPage2")) && tabVisible(QStringLiteral("AdvPage3")));
    // "Connect Database" is left out because it is hidden while the client is connected. The other
    // commands, on each page, have to be back.
    for (const RibbonPage &page : ribbonPages())
        for (const RibbonCommand &command : page.commands)
            if (command.toolbar != QLatin1String("AdvToolBar2")) // "Connect Database"
                QVERIFY2(shown(QLatin1String(command.toolbar)), command.toolbar);
    // A user whose rows show them brings them back.
    m_prompt->answerConfirm(true);
    click(QStringLiteral("AdvToolBar3"));
    login(0, 2, QStringLiteral("tu"), QStringLiteral("tu"));
    QCOMPARE(m_main->session().kodeuser, 2);
    QVERIFY(shown(QStringLiteral("AdvToolBar8")));
    QVERIFY(shown(QStringLiteral("AdvToolBar5")));
    // Goes up to index 8, so "Info" is included.
    for (int i = 1; i < 9; ++i)
        QVERIFY(m_main->ribbon()->isTabVisible(i));
}

void TestShell::rightsRowsMissingAndInfoPage()
{
    // User 91 has three rows only: "Info" hidden, "Master" shown, "Kelas" hidden.
    startConnected();
    login(0, 2, QStringLiteral("sebagian"), QStringLiteral("sebagian"));
    QVERIFY(m_main->isLoggedIn());
    QVERIFY(!tabVisible(QStringLiteral("AdvPage9")));
    QVERIFY(tabVisible(QStringLiteral("AdvPage2")));
    QVERIFY(!shown(QStringLiteral("AdvToolBar5")));
    // Rights rows change only what they name. Toolbars start out shown and page tabs hidden, so a
    // missing row has opposite results here and two lines below.
    QVERIFY(shown(QStringLiteral("AdvToolBar6"))); // no row: as it was
    QVERIFY(!tabVisible(QStringLiteral("AdvPage3"))); // hidden at start, no row
    m_prompt->answerConfirm(true);
    click(QStringLiteral("AdvToolBar3"));
    QVERIFY(!tabVisible(QStringLiteral("AdvPage9"))); // logout does not bring "Info" back
}

void TestShell::oneCaseFoldingEverywhere_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found"); // by a search box's pattern

    // Folding turns "ß" into "ss", so "Straße" and "strasse" both become "strasse". Plain lower
    // case would leave the two different.
    QTest::newRow("sharp s typed as ss") << "Jalan Straße 5"
                                         << "strasse" << true;
    QTest::newRow("sharp s typed as it is") << "Jalan Straße 5"
                                            << "STRAßE" << true;
    QTest::newRow("accented letter in capitals") << "José Ramírez"
                                                 << "RAMÍREZ" << true;
    // The dotless "ı" is typed as it is stored. Only the capitals "Ç" and "Y" have to be folded.
    QTest::newRow("Turkish letters") << "Çağrı Yılmaz"
                                     << "yılmaz" << true;
    // The stored name begins with the single character U+FB01, which folds to the two letters
    // "fi".
    QTest::newRow("ligature") << "\uFB01nansial"
                              << "FINANSIAL" << true;
    QTest::newRow("Cyrillic") << "Ёлка"
                              << "ёЛКА" << true;
    QTest::newRow("Greek") << "Ωμέγα"
                           << "ΩΜΈΓΑ" << true;
    // Folding evens out case and keeps accents, so "ü" does not match "u".
    QTest::newRow("case only, not accents") << "Müller"
                                            << "muller" << false;
}

void TestShell::oneCaseFoldingEverywhere()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    // The folded name is matched against searchPattern(typed) on the server, so the two sides must
    // use the same folding. The count is over one made-up row and is therefore 0 or 1.
    QFETCH(bool, found);
    // The client and the server fold alike...
    for (const QString &text : {stored, typed})
        QCOMPARE(scalar(QStringLiteral("select func_fold(:t)"), {{QStringLiteral("t"), text}})
                     .toString(),
                 foldCase(text));
    // ...so the search pattern finds a name by any case of it.
    QCOMPARE(scalar(QStringLiteral("select count(*) from (select cast(:nama as text) as nama) x "
                                   "where func_fold(nama) like :pattern"),
                    {{QStringLiteral("nama"), stored},
                     {QStringLiteral("pattern"), searchPattern(typed)}})
                 .toInt(),
             found ? 1 : 0);
}

void TestShell::nonAsciiLogins_data()
{
    // "super": a super-user as scripts/dbinit stores it (lumbara-pwhash); "user": a user of
    // the first school as "Otoritas User" stores him.
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedPassword");

    // Stored "Çağrı Straße", typed with blanks around it and "ss" for "ß". After trimming and
    // folding both are the same text.
    QTest::newRow("dbinit password with non-ASCII letters") << "super"
                                                            << "kepala"
                                                            << "Çağrı Straße"
                                                            << "KEPALA"
                                                            << "  çağrı strasse ";
    QTest::newRow("dbinit super-user named with non-ASCII letters") << "super"
                                                                    << "Müdür"
                                                                    << "geheim"
                                                                    << "MÜDÜR"
                                                                    << "GEHEIM";
    QTest::newRow("user Straße typed as STRASSE") << "user"
                                                  << "Straße"
                                                  << "rahasia"
                                                  << "STRASSE"
                                                  << "rahasia";
    QTest::newRow("user Straße typed as it is") << "user"
                                                << "Straße"
                                                << "rahasia"
                                                << "straße"
                                                << "RAHASIA";
    QTest::newRow("accented name and password") << "user"
                                                << "José"
                                                << "contraseña"
                                                << "JOSÉ"
                                                << "CONTRASEÑA";
}

void TestShell::nonAsciiLogins()
{
    QFETCH(QString, account);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, typedName);
    QFETCH(QString, typedPassword);
    const bool super = account == QStringLiteral("super");
    if (super) {
        const QString hash = hashByTool(password);
        // The prefix names the method of the hash. An empty result, when the tool could not be
        // run, fails here too and shows up in the message.
        QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$")), qPrintable(hash));
        const qint64 key
            = scalar(QStringLiteral("insert into tsuperuser (usr, pwd) values (:u, :p) "
                                    "returning kode"),
                     {{QStringLiteral("u"), name}, {QStringLiteral("p"), hash}}, m_db->fixture())
                  .toLongLong();
        // Needs the key that the insert above returned, as the table assigns it itself.
        m_db->giveLogin(QStringLiteral("tsuperuser"), key, password);
    } else {
        execSql(QStringLiteral("insert into tuser (kode, usr, nama, pwd, kodesekolah) values "
                               "(201, :u, 'Uji', :p, 1)"),
                {{QStringLiteral("u"), name}, {QStringLiteral("p"), hashLoginPassword(password)}},
                m_db->fixture());
        m_db->giveLogin(QStringLiteral("tuser"), 201, password);
    }
    startConnected();
    // Typed as a keyboard with these letters would (QTest types ASCII only).
    Tflogin *dlg = openLogin();
    QVERIFY(dlg);
    dlg->schoolBox()->choose(0);
    dlg->yearBox()->choose(2);
    dlg->userBox()->setText(typedName);
    dlg->passwordBox()->setText(typedPassword);
    dlg->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
    // Login state and user number are noted now and checked only after the account has been
    // deleted, so that a failed check does not leave an extra user in the shared database.
    const bool loggedIn = m_main->isLoggedIn();
    const qint32 kodeuser = m_main->session().kodeuser;
    execSql(super ? QStringLiteral("delete from tsuperuser where usr=:u")
                  : QStringLiteral("delete from tuser where kode=201"),
            {{QStringLiteral("u"), name}}, m_db->fixture());
    QVERIFY(loggedIn);
    // Super-users have the number 0 in the session, users their own kode.
    QCOMPARE(kodeuser, super ? 0 : 201);
}

void TestShell::everyRefusedLoginCostsTheSame_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("unknown name") << "tidakada"
                                  << "rahasia";
    QTest::newRow("user, wrong password") << "kasir"
                                          << "salah";
    QTest::newRow("super-user, wrong password") << "admin"
                                                << "salah";
}

void TestShell::everyRefusedLoginCostsTheSame()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    startConnected();
    // The counter runs on through the whole suite, so only the difference belongs to this login.
    const int before = passwordVerifications();
    login(0, 2, user, password);
    QVERIFY(!m_main->isLoggedIn());
    // One verification among the school's users and one among the super-users, whether the
    // name exists or not: the time of a refusal tells nothing.
    QCOMPARE(passwordVerifications() - before, 2);
}

void TestShell::upgradedUsersKeepTheirPasswords_data()
{
    // The foundation of the release before logins of their own, as scripts/templates stored
    // its users' passwords: kasir "Siti 1980", tu "tata usaha" (first school), kasir2
    // "Aisyah#2" (second school), the super-user admin "Kepala Yayasan".
    QTest::addColumn<int>("schoolRow");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("account"); // "tuser 1", "tsuperuser 1"; empty: refused

    QTest::newRow("cashier") << 0 << "kasir"
                             << "Siti 1980"
                             << "tuser 1";
    // The folding of names and passwords must also work with hashes taken over from the earlier
    // data.
    QTest::newRow("cashier, in other case and with blanks") << 0 << " KASIR "
                                                            << " siti 1980"
                                                            << "tuser 1";
    QTest::newRow("administration") << 0 << "tu"
                                    << "tata usaha"
                                    << "tuser 2";
    QTest::newRow("cashier of the second school") << 1 << "kasir2"
                                                  << "Aisyah#2"
                                                  << "tuser 3";
    QTest::newRow("super-user") << 0 << "Admin"
                                << "KEPALA YAYASAN"
                                << "tsuperuser 1";
    QTest::newRow("wrong password") << 0 << "tu"
                                    << "tata usaha 2" << QString();
    // A password that is valid at the same school but for somebody else, so the check has to stay
    // with the row of the typed name.
    QTest::newRow("another user's password") << 0 << "tu"
                                             << "Siti 1980" << QString();
    // Name and password belong together but are registered at the second school, and row 0 is the
    // first.
    QTest::newRow("at another school") << 0 << "kasir2"
                                       << "Aisyah#2" << QString();
}

void TestShell::upgradedUsersKeepTheirPasswords()
{
    QFETCH(int, schoolRow);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, account);
    // Declared before the guard below and therefore destroyed after it, when the client no longer
    // uses the database.
    TestDatabase upgraded(TestDatabase::Upgraded);
    // The client goes before its database, and the suite's connection back to the suite's.
    const auto back = qScopeGuard([this] {
        m_main.reset();
        m_modul.reset();
        reopenAsFixture();
    });
    writeConfig("[config]\ndbfile=" + upgraded.name().toUtf8() + "\n");
    start();
    QVERIFY(m_modul->connection().isOpen());
    login(schoolRow, 1, user, password); // the first year (row 0 is "-")
    QCOMPARE(m_main->isLoggedIn(), !account.isEmpty());
    // Asked over the client's own connection. session_user is the role that logged in to the
    // server, so it shows whether the client really changed to the person's login.
    const QString connectedAs
        = scalar(QStringLiteral("select session_user"), {}, m_modul->connection()).toString();
    // A refused login leaves the client connected as the gate user it started with.
    QString expected = TestDatabase::gateUser();
    if (!account.isEmpty()) {
        // The person's own login, made by the upgrade from the stored hash.
        const QString table = account.section(u' ', 0, 0);
        // "tuser 3" is split at the blank into the table "tuser" and the key 3.
        const qint64 kode = account.section(u' ', 1).toLongLong();
        // The column peran holds the name of the person's server role. A table name cannot be
        // bound and is put into the text; it comes from the rows above.
        expected = scalar(QStringLiteral("select peran from %1 where kode = :k").arg(table),
                          {{QStringLiteral("k"), kode}}, upgraded.fixture())
                       .toString();
        // The key is expected in the session only for a user of a school. For tsuperuser it is 0,
        // whatever the row's own key.
        QCOMPARE(m_main->session().kodeuser, table == QLatin1String("tuser") ? kode : 0);
    }
    QCOMPARE(connectedAs, expected);
}

void TestShell::dearerHashesAreRefused_data()
{
    QTest::addColumn<qulonglong>("passes");
    QTest::addColumn<qulonglong>("memory"); // bytes
    QTest::addColumn<bool>("accepted");
    const qulonglong mib = 1024 * 1024;
    // The limits themselves are still accepted, which the two refused rows exceed by one pass or
    // by twice the memory.
    QTest::newRow("the client's own") << qulonglong(crypto_pwhash_OPSLIMIT_INTERACTIVE)
                                      << qulonglong(crypto_pwhash_MEMLIMIT_INTERACTIVE) << true;
    // One pass and 32 MiB stay below both limits, so an older or lighter hash keeps working.
    QTest::newRow("cheaper") << qulonglong(1) << 32 * mib << true;
    // Only the passes are too high, and in the next row only the memory. Each of the limits has to
    // be checked by itself.
    QTest::newRow("more passes") << qulonglong(crypto_pwhash_OPSLIMIT_INTERACTIVE + 1)
                                 << qulonglong(crypto_pwhash_MEMLIMIT_INTERACTIVE) << false;
    QTest::newRow("more memory") << qulonglong(crypto_pwhash_OPSLIMIT_INTERACTIVE)
                                 << qulonglong(crypto_pwhash_MEMLIMIT_INTERACTIVE) * 2 << false;
}

void TestShell::dearerHashesAreRefused()
{
    QFETCH(qulonglong, passes);
    QFETCH(qulonglong, memory);
    QFETCH(bool, accepted);
    // sodium_init gives 0 the first time and 1 when the library is already set up, so both count
    // as success.
    QVERIFY(sodium_init() >= 0);
    char hash[crypto_pwhash_STRBYTES];
    // Hashes the same prepared form of the password that the client uses. Otherwise " Rahasia "
    // below would not match even with an accepted cost.
    const QByteArray stored = loginPasswordForm(QStringLiteral("rahasia")).toUtf8();
    // The resulting text carries passes and memory along with the salt, so the cost can be read
    // from it before anything is computed. The call fails if the memory cannot be had.
    QVERIFY(
        crypto_pwhash_str(hash, stored.constData(), quint64(stored.size()), passes, size_t(memory))
        == 0);
    // Right password: a hash dearer than the client's own is refused, never run.
    QCOMPARE(verifyLoginPassword(QString::fromLatin1(hash), QStringLiteral(" Rahasia ")), accepted);
}

void TestShell::textBoxMenusSpeakIndonesian_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("line edit of a dialog") << "QLineEdit";
    QTest::newRow("text edit") << "QTextEdit";
    QTest::newRow("plain text edit (Alamat)") << "QPlainTextEdit";
}

void TestShell::textBoxMenusSpeakIndonesian()
{
    QFETCH(QString, box);
    std::unique_ptr<QWidget> owner;
    // Declared after owner, so the menu is deleted first. The line edit makes its menu as its own
    // child, and deleting the owner first would delete the menu twice.
    std::unique_ptr<QMenu> menu;
    if (box == QStringLiteral("QLineEdit")) {
        auto *dlg = new Tfconnection(QStringLiteral("lumbara"));
        owner.reset(dlg);
        menu.reset(dlg->nameEdit()->createStandardContextMenu());
    } else if (box == QStringLiteral("QTextEdit")) {
        auto *edit = new QTextEdit(QStringLiteral("Jl. Merdeka"));
        owner.reset(edit);
        menu.reset(edit->createStandardContextMenu());
    } else {
        auto *edit = new QPlainTextEdit(QStringLiteral("Jl. Merdeka"));
        owner.reset(edit);
        menu.reset(edit->createStandardContextMenu());
    }
    // The order is that of Qt's standard menu: undo, redo, cut, copy, paste, delete, select all.
    // Disabled entries are listed too, so the state of the box does not matter.
    QCOMPARE(actionTexts(menu.get()),
             QStringList(
                 {"&Batalkan", "&Ulangi", "Po&tong", "&Salin", "T&empel", "Hapus", "Pilih Semua"}));
}

void TestShell::fileDialogSpeaksIndonesian()
{
    // The dialog "Muat Gambar..." opens: Qt's own, so it is the same on every desktop.
    QFile(m_dir->path() + QStringLiteral("/logo.jpg")).open(QIODevice::WriteOnly);
    QFileDialog dlg(nullptr, QStringLiteral("Pilih Logo"), m_dir->path(),
                    QStringLiteral("Gambar (*.jpg *.jpeg *.png *.bmp)"));
    // The column headings compared at the end belong to the detail view.
    dlg.setViewMode(QFileDialog::Detail);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A label that is not found gives an empty text, so the comparison fails with a readable
    // message instead of a crash.
    const auto label = [&](const char *name) {
        const QLabel *l = dlg.findChild<QLabel *>(QLatin1String(name));
        return l ? l->text() : QString();
    };
    QCOMPARE(label("lookInLabel"), QStringLiteral("Lihat di:"));
    QCOMPARE(label("fileNameLabel"), QStringLiteral("&Nama file:"));
    QCOMPARE(label("fileTypeLabel"), QStringLiteral("Jenis file:"));
    QStringList buttons;
    for (const QAbstractButton *b : dlg.findChild<QDialogButtonBox *>()->buttons())
        buttons << b->text();
    // The order of dialog buttons differs between desktop styles. After sorting, "&Buka" comes
    // before "Batal" because the ampersand sorts before letters.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Buka", "Batal"}));
    QStringList tips;
    for (const char *name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                             "listModeButton", "detailModeButton"}) {
        // These names are the ones Qt's dialog gives its own buttons. A missing button leaves an
        // empty entry, which keeps the others in their places.
        const QToolButton *b = dlg.findChild<QToolButton *>(QLatin1String(name));
        tips << (b ? b->toolTip() : QString());
    }
    QCOMPARE(tips,
             QStringList({"Kembali", "Maju", "Folder Induk", "Buat Folder Baru", "Tampilan Daftar",
                          "Tampilan Rinci"}));
    const QTreeView *view = dlg.findChild<QTreeView *>();
    QVERIFY(view);
    QStringList columns;
    // The four columns of the file list are name, size, type and date of change.
    for (int c = 0; c < 4; ++c)
        columns << view->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(columns, QStringList({"Nama", "Ukuran", "Jenis", "Tanggal Diubah"}));
}

void TestShell::smsMessagesSpeakIndonesian_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("message"); // of the standard error box
    QTest::newRow("ticked before connecting")
        << false << "adosserver: Query masih tertutup (database belum terkoneksi)";
    QTest::newRow("gateway refuses") << true << "Koneksi ditolak";
}

void TestShell::smsMessagesSpeakIndonesian()
{
    QFETCH(bool, connected);
    QFETCH(QString, message);
    quint16 port;
    {
        QTcpServer probe; // a port that nothing listens on once it is closed
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The system chose a free port for the probe. When the block ends the probe closes it, so
        // a connection to it is refused at once.
        port = probe.serverPort();
    }
    // The client takes the gateway's address from this row, so it is written before the client
    // starts.
    execSql(QStringLiteral("update tsserver set ipserver='127.0.0.1', port=:p where kode=1"),
            {{QStringLiteral("p"), port}});
    if (connected)
        startConnected();
    else
        start();
    m_prompt->clear();
    m_prompt->expectError(message);
    m_main->smsCheck()->click();
    // The refusal comes from the network through the event loop, so the check waits for it.
    // Comparing the whole list also shows that there is one box only.
    QTRY_COMPARE(m_prompt->texts(ScriptedPrompt::Error), QStringList {message});
}

void TestShell::smsCheckBoxConnectsOnEveryChange()
{
    QWebSocketServer server(QStringLiteral("sms"), QWebSocketServer::NonSecureMode);
    // Listens on a free port picked by the system, which the update below stores as the gateway's
    // address.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    execSql(QStringLiteral("update tsserver set ipserver='127.0.0.1', port=:p where kode=1"),
            {{QStringLiteral("p"), server.serverPort()}});
    // One entry for each connection the client makes. The count goes on rising when an earlier
    // connection ends, which is how reconnecting is told from disconnecting.
    QList<QWebSocket *> peers;
    QStringList received;
    connect(&server, &QWebSocketServer::newConnection, this, [&] {
        QWebSocket *s = server.nextPendingConnection();
        peers << s;
        connect(s, &QWebSocket::textMessageReceived, this,
                [&](const QString &m) { received << m; });
    });

    // Yes to "Ingin Aktifkan SMS?" ticks the box, which connects once.
    m_prompt->answerConfirm(true);
    startConnected();
    QVERIFY(m_main->smsCheck()->isChecked());
    QTRY_COMPARE(peers.size(), 1);
    // The server may know of the connection before the client has finished the handshake, so both
    // ends are waited for before anything is sent.
    QTRY_COMPARE(m_main->smsLink()->state(), QAbstractSocket::ConnectedState);
    m_main->sendSms(QStringLiteral("0812#Pembayaran diterima"));
    QTRY_COMPARE(received, QStringList {QStringLiteral("0812#Pembayaran diterima")});

    // Clearing connects again; it does not merely disconnect.
    m_main->smsCheck()->click();
    QVERIFY(!m_main->smsCheck()->isChecked());
    // The box is now clear and the count has still gone from 1 to 2. The next click ticks it again
    // and gives 3.
    QTRY_COMPARE(peers.size(), 2);
    m_main->smsCheck()->click();
    QTRY_COMPARE(peers.size(), 3);
    QTRY_COMPARE(m_main->smsLink()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error), QStringList());
    // Address and port both come from the database row, and the link uses the plain ws scheme.
    QCOMPARE(m_main->smsLink()->requestUrl().toString(),
             QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort()));
}

// "loginawal=1" (the demo's workstation) opens the Login window once connected; without it
// the client waits for System -> Login, as ever.
void TestShell::loginOpensByItselfWhenTheWorkstationSaysSo()
{
    startConnected();
    for (const auto &w : m_opened)
        QVERIFY(!qobject_cast<Tflogin *>(w.data()));
    cleanup();
    init();
    writeConfig("[config]\ndbfile=" + m_db->name().toUtf8() + "\nloginawal=1\n");
    start();
    QVERIFY(m_modul->connection().isOpen());
    QVERIFY(qobject_cast<Tflogin *>(lastOpened()));
    QCOMPARE(m_opened.size(), 1);
}

void TestShell::smsConnectFailureShowsErrorBox()
{
    quint16 port;
    {
        QTcpServer probe; // a port that nothing listens on once it is closed
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Remembered before the probe closes, as the number is needed for the row below.
        port = probe.serverPort();
    }
    execSql(QStringLiteral("update tsserver set ipserver='127.0.0.1', port=:p where kode=1"),
            {{QStringLiteral("p"), port}});
    startConnected();
    m_prompt->clear();
    // Whatever the socket layer says, in one box.
    m_prompt->expectError(QRegularExpression(QStringLiteral(".")));
    m_main->smsCheck()->click();
    // Waits for the failure to arrive from the socket. Exactly one box is allowed for the one
    // click.
    QTRY_COMPARE(m_prompt->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(!m_prompt->last().isEmpty());
    QVERIFY(m_main->smsCheck()->isChecked()); // keeps its new state
    // Sending without a connection throws instead of dropping the message silently.
    QVERIFY_THROWS_EXCEPTION(DbError, m_main->sendSms(QStringLiteral("x")));
}

void TestShell::smsBeforeConnectionReportsClosedQuery()
{
    start(); // no configuration: not connected, the SMS-server query closed
    // A part of the message is given here; smsMessagesSpeakIndonesian compares the full text.
    m_prompt->expectError(QStringLiteral("tertutup"));
    m_main->smsCheck()->click();
    // No waiting here: without a database the error arises within the click itself, before any
    // network is involved.
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(m_prompt->last().contains(QStringLiteral("tertutup")));
    // The link was not even started, since no address could be read.
    QCOMPARE(m_main->smsLink()->state(), QAbstractSocket::UnconnectedState);
}

void TestShell::closeAsksFirst()
{
    start();
    m_prompt->answerConfirm(false);
    // close() gives false when the window refuses the event, which the answer No brings about.
    QVERIFY(!m_main->close());
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_prompt->last(), QStringLiteral("Anda Ingin Keluar?"));
    m_prompt->answerConfirm(true);
    click(QStringLiteral("AdvToolBar4")); // "Keluar"
    QVERIFY(!m_main->isVisible());
    // One question for the refused close and one for "Keluar", so the exit button asks too, and
    // asks just once.
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm).size(), 2);
}

void TestShell::updateStartsUpdaterAndEnds()
{
    // An updater that leaves a mark, in the client's folder.
    const QString updater = m_dir->path() + u'/' + Tfmain::updaterFileName();
    // Lies in the test's folder, which is new each time, so the file can only come from this run.
    const QString mark = m_dir->path() + QStringLiteral("/updater-ran");
    writeFile(updater, "#!/bin/sh\ntouch \"" + mark.toUtf8() + "\"\n");
    // A script has to be executable to be started as a program, and a newly written file is not.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start();
    // Has to watch before the click, as the signal is sent while the click is handled.
    QSignalSpy ending(m_main.get(), &Tfmain::endRequested);
    click(QStringLiteral("btnUpdate"));
    QCOMPARE(ending.size(), 1);
    QVERIFY(!m_main->isVisible());
    QCOMPARE(m_prompt->texts(ScriptedPrompt::Confirm), QStringList()); // no exit question
    // The updater runs as a process of its own, so its mark may appear some time after the client
    // has closed.
    QTRY_VERIFY(QFileInfo::exists(mark));

    // A missing updater still ends the client, silently.
    QFile::remove(updater);
    // Qt Test calls these two only around the whole function. Calling them here gives the second
    // half a new folder without an updater, an empty prompt and no client.
    cleanup();
    init();
    start();
    // The first spy belonged to a window that cleanup has destroyed, so the new window needs its
    // own.
    QSignalSpy ending2(m_main.get(), &Tfmain::endRequested);
    click(QStringLiteral("btnUpdate"));
    QCOMPARE(ending2.size(), 1);
    QVERIFY(!m_main->isVisible());
    QCOMPARE(m_prompt->count(), 0);
}

// The class with Q_OBJECT is defined in this source file, so its generated code is included below,
// after the definition it refers to.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
