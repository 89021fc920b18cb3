#pragma once

#include "context/windowcontext.h"
#include "data/dataset.h"

#include <QHash>
#include <QMainWindow>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QTabWidget;
class QToolButton;
class QWebSocket;

namespace lumbara {

class Tfmodul;
class Workspace;

// The main window: the ribbon of nine pages with every command, the quick-access bar, the
// status bar, the SMS link, the session of the current login and the report datasets
// frxuser and frxkop. Commands open their windows through the command registry
// (commands.h), each handed this window as its context.
class Tfmain : public QMainWindow, public WindowContext
{
    Q_OBJECT
public:
    // exeFolder: the folder of the executable (the client's own folder when empty).
    explicit Tfmain(Tfmodul &modul, const QString &exeFolder = {}, QWidget *parent = nullptr);
    ~Tfmain() override;

    static Tfmain *instance();

    // The start-up sequence after creation: show, tryConnect, status-bar text.
    void start();

    // The window context of every command window.
    WindowContext &context() { return *this; }
    const SessionContext &session() const override { return m_session; }
    SessionContext &session() { return m_session; }
    SharedLists &lists() override;
    Dataset &reportUser() override { return *frxuser; }
    Dataset &reportLetterhead() override { return *frxkop; }
    void sendSms(const QString &text) override;
    bool runCommand(const QString &command) override;
    bool isConnected() override;
    QString exeFolder() const override { return m_exeFolder; }
    ServerSettings server() const override;

    // Values kept from start-up; the backup and restore windows read them.
    const QString &dbName() const { return m_dbName; }
    const QString &serverHost() const { return m_serverHost; }
    const QString &serverPort() const { return m_serverPort; }
    const QString &serverPassword() const { return m_serverPassword; }

    // Logged in: from a successful login to the logout (a value, whatever the ribbon shows).
    bool isLoggedIn() const { return m_loggedIn; }
    Tfmodul &modul() const { return m_modul; }

    // Reads the configuration, connects, offers the SMS link.
    void tryConnect();
    // Tabs of pages 2 to 8 (every page between the first and the last).
    void hideCommandPages();
    void showCommandPages();

    QTabWidget *ribbon() const { return m_ribbon; }
    QWidget *page(const QString &name) const { return m_pages.value(name); }
    // A page's toolbars are made when the page is first needed (see buildRibbon): asking for
    // one makes every page still waiting.
    QWidget *toolBar(const QString &name);
    // The button of a toolbar or a quick-access command, by the command's name.
    QAbstractButton *commandButton(const QString &command);
    QCheckBox *smsCheck() const { return m_sms; }
    QLabel *statusPanel(int index) const { return index == 0 ? m_status1 : m_status2; }
    // Enables exactly the commands that have a registered window.
    void refreshCommands();

    // The SMS link of the payment desk: sends one text message over the open connection.
    // Made on first use, so that a start-up without SMS loads no network security.
    QWebSocket *smsLink();

    // Report datasets of the session and the SMS-server query (tsserver row 1).
    Dataset *const frxuser;
    Dataset *const frxkop;
    Dataset *const adosserver;

    // Login and logout (the login window calls these).
    void applyRightsRow(const QString &namamenu, bool visible);
    void beginSession(const SessionContext &session, const QString &school, const QString &year);
    void logout();

    // "Update ": starts the updater beside the client and ends the client.
    void runUpdate();
    static QString updaterFileName();

signals:
    // The client is to end at once (after "Update "); main() quits on it.
    void endRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildRibbon(QWidget *top);
    void buildPage(int index);
    void buildWaitingPages();
    QWidget *buildQuickBar();
    void runQuickCommand(const QString &command);
    void buildStatusBar();
    void connectDatabaseCommand();
    void loginCommand();
    void openInfo();
    void smsToggled();
    void setConnectedUi(bool connected);
    void connectionLost();
    void setLoginCaption(const QString &caption);

    Tfmodul &m_modul;
    QString m_exeFolder;
    QString m_dbName;
    QString m_serverHost;
    QString m_serverPort;
    QString m_serverPassword;
    SessionContext m_session;
    bool m_loggedIn = false;

    QTabWidget *m_ribbon = nullptr;
    QHash<QString, QWidget *> m_pages;
    QHash<QString, QWidget *> m_toolBars;
    QHash<QString, QAbstractButton *> m_buttons;
    QList<int> m_waitingPages;
    QCheckBox *m_sms = nullptr;
    QLabel *m_status1 = nullptr;
    QLabel *m_status2 = nullptr;
    Workspace *m_workspace = nullptr;
    QWebSocket *m_smsLink = nullptr;
    bool m_ending = false;
};

// The main window of the running program (start-up and tests; windows use their context).
inline Tfmain *fmain()
{
    return Tfmain::instance();
}

} // namespace lumbara
