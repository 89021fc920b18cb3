/*
 * Brings up a real client against a copied test database and takes it down again, so that window
 * suites can click through it with nobody at the keyboard. setUpSuite makes the copy and replaces
 * the modal runner: a dialog is shown and recorded in m_opened while the code that opened it goes
 * on at once. For each test, startClient or startSession then builds the prompt, the data module
 * and the main window, and stopClient removes them in the opposite order. The accessors
 * dereference these members, so they may be used only in between.
 */
#include "common/shellfixture.h"

#include "base/casefold.h"
#include "base/inifile.h"
#include "context/sessioncontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/scriptedprompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <stdexcept>

namespace lumbara::test {

namespace {
// A developer's machine may hold an installed workstation's settings: no suite reads them.
const bool noMachineSettings = [] {
    // Set from a constant's initialiser, so it has happened before any function of the fixture
    // runs and no suite has to ask for it.
    setMachineSettingsFile(QStringLiteral("/nonexistent/lumbara/config.ini"));
    return true;
}();
} // namespace

// Both are defined here because the header only forward-declares the types its unique_ptrs hold,
// and deleting them needs the full types.
ShellFixture::ShellFixture() = default;
ShellFixture::~ShellFixture() = default;

void ShellFixture::pointDefaultsAtTestServer()
{
    ConnectionSettings s;
    s.host = TestDatabase::host();
    s.port = QString::number(TestDatabase::port());
    s.user = TestDatabase::gateUser();
    s.password = TestDatabase::gatePassword();
    Tfmodul::setDefaultSettings(s);
}

void ShellFixture::setUpSuite(TestDatabase::Content content)
{
    setUpClient();
    m_db = std::make_unique<TestDatabase>(content);
    pointDefaultsAtTestServer();
    setModalRunner([this](QDialog *d) {
        m_opened << d;
        d->show();
    });
}

void ShellFixture::tearDownSuite()
{
    // The runner captures this fixture, so it is taken out before the fixture can go away.
    setModalRunner({});
    m_db.reset();
}

void ShellFixture::startClient()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString config = Tfmodul::configFile(m_dir->path());
    QDir().mkpath(QFileInfo(config).path());
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the test config.ini");
    // Only the database is named; host, port and login come from the defaults that setUpSuite set.
    f.write("[config]\ndbfile=" + m_db->name().toUtf8() + "\n");
    f.close();
    m_scope = std::make_unique<ScopedScriptedPrompt>();
    // Points into the object m_scope owns and is valid only as long as that lives.
    m_prompt = &**m_scope;
    installStandardErrorBox();
    m_modul = std::make_unique<Tfmodul>();
    m_main = std::make_unique<Tfmain>(*m_modul, m_dir->path());
    m_main->start();
    if (!m_modul->connection().isOpen())
        throw std::runtime_error("the client did not connect to the test database");
    logInAsSuperUser();
    // Questions and windows from the start and the login are forgotten, so a test sees only its
    // own.
    m_prompt->clear();
    m_opened.clear();
}

void ShellFixture::logInAsSuperUser()
{
    // The windows work as a person, never as the gate: the test super-user.
    if (!m_modul->logIn(1, TestDatabase::superUser(), TestDatabase::superPassword()).found)
        throw std::runtime_error("the test super-user could not log in");
}

void ShellFixture::startSession(const SessionContext &session, const QString &clerk,
                                const QString &workstation)
{
    startClient();
    // With kodeuser 0 the super-user from startClient stays logged in.
    if (session.kodeuser != 0)
        logInAs(session.kodeuser);
    m_main->session() = session;
    if (!workstation.isEmpty())
        identifySession(session.kodeuser, workstation);
    openQuery(*m_main->frxuser, QStringLiteral("select * from tuser where usr=:usr"),
              {{QStringLiteral("usr"), clerk}});
    openQuery(*m_main->frxkop, QStringLiteral("select * from qrkop where kode=:sekolah"),
              {{QStringLiteral("sekolah"), session.kodesekolah}});
}

void ShellFixture::logInAs(qint64 kodeuser)
{
    // m_given lasts across clients, as the database copy does, so a second test for the same
    // person reuses the login.
    if (!m_given.contains(kodeuser)) {
        m_db->giveLogin(QStringLiteral("tuser"), kodeuser, TestDatabase::password());
        m_given << kodeuser;
    }
    QSqlQuery q(m_db->fixture());
    q.prepare(QStringLiteral("select kodesekolah, usr from tuser where kode = :k"));
    q.bindValue(QStringLiteral(":k"), kodeuser);
    if (!q.exec() || !q.next()
        || !m_modul
                ->logIn(q.value(0).toLongLong(), foldLogin(q.value(1).toString()),
                        TestDatabase::password())
                .found)
        throw std::runtime_error("the test could not log in as user " + std::to_string(kodeuser));
}

void ShellFixture::stopClient()
{
    // Dialogs go first, while the main window and data module they may use still exist. One
    // already deleted has a null QPointer, and deleting null does nothing.
    for (auto &d : m_opened)
        delete d.data();
    m_opened.clear();
    // The main window was built on a reference to the data module, so it goes before it.
    m_main.reset();
    m_modul.reset();
    m_prompt = nullptr;
    m_scope.reset();
    m_dir.reset();
}

QString ShellFixture::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QDialog *ShellFixture::runCommand(const QString &command)
{
    QAbstractButton *b = m_main->commandButton(command);
    if (!b || !b->isEnabled())
        return nullptr;
    const int before = int(m_opened.size());
    b->click();
    // Counting before and after tells a new window from an earlier one. If the click opened two,
    // the last is returned; one already deleted gives null.
    return m_opened.size() > before ? m_opened.last().data() : nullptr;
}

void keepPicture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMBARA_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QPushButton *button(QWidget *w, const char *name)
{
    // A window with pages has a button of the same name on several of them: the one showing.
    const QList<QPushButton *> all = w->findChildren<QPushButton *>(QLatin1String(name));
    for (QPushButton *b : all)
        if (b->isVisibleTo(w))
            return b;
    // None is showing: the first match, or null when the name is not found.
    return all.value(0);
}

} // namespace lumbara::test
