#pragma once

#include "common/testdb.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <memory>

class QDialog;
class QPushButton;
class QTemporaryDir;
class QWidget;

namespace lumbara {
struct SessionContext;
class ScopedScriptedPrompt;
class ScriptedPrompt;
class Tfmain;
class Tfmodul;
} // namespace lumbara

namespace lumbara::test {

// The client as the window suites drive it: a copy of a template database, the workstation's
// connection defaults pointed at the test server, every modal window shown and recorded
// instead of exec()'d, and per test a scripted prompt and a started main window whose
// config.ini names the copy.
class ShellFixture
{
public:
    ShellFixture();
    ~ShellFixture();

    // Once per suite.
    void setUpSuite(TestDatabase::Content content);
    void tearDownSuite();
    // Per test: a fresh folder with config/config.ini, the scripted prompt (questions answered
    // No unless scripted), the data module and the main window, started, connected and
    // logged in to the server as the test super-user (the session itself is the test's).
    void startClient();
    // startClient, then the session a login would leave: school, year and user, the reports'
    // clerk (the tuser row named clerk) and the school's letterhead; with a workstation the
    // server is told who works there, as after a login.
    void startSession(const SessionContext &session, const QString &clerk,
                      const QString &workstation = QString());
    void stopClient();
    // Logs the started client in as the tuser row kode (given a login with the test password
    // the first time), as that person's Login would: the server then knows them.
    void logInAs(qint64 kodeuser);
    // ... or as the test super-user again (startClient does), after a reconnection.
    void logInAsSuperUser();

    TestDatabase &db() const { return *m_db; }
    ScriptedPrompt &prompt() const { return *m_prompt; }
    Tfmodul &modul() const { return *m_modul; }
    Tfmain &main() const { return *m_main; }
    QString folder() const;
    const QList<QPointer<QDialog>> &opened() const { return m_opened; }
    QDialog *lastOpened() const { return m_opened.isEmpty() ? nullptr : m_opened.last().data(); }
    // Clicks a command of the main window; the window it opened, or null when the command
    // is disabled or opened nothing.
    QDialog *runCommand(const QString &command);

    // Points the workstation defaults at the test server, so a file holding only "dbfile"
    // connects; used by suites that set the client up themselves.
    static void pointDefaultsAtTestServer();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedScriptedPrompt> m_scope;
    ScriptedPrompt *m_prompt = nullptr;
    std::unique_ptr<Tfmodul> m_modul;
    std::unique_ptr<Tfmain> m_main;
    QList<QPointer<QDialog>> m_opened;
    QList<qint64> m_given;
};

// The push button of that object name inside w; of several, the one showing.
QPushButton *button(QWidget *w, const char *name);

// A picture of the window to look at: saved as <name>.png in the folder LUMBARA_SHOTS names,
// when it names one (docs/screenshots are made so).
void keepPicture(QWidget *window, const QString &name);

} // namespace lumbara::test
