/*
 * Builds the main window, with a quick bar and ribbon on top, a painted workspace and a status
 * bar, and moves it between three states: not connected, connected and logged in. start() shows
 * the window and calls tryConnect(), which swaps the connect command for the login command.
 * Tflogin then calls back into applyRightsRow() or showCommandPages() and into beginSession();
 * logout() and connectionLost() undo that. Buttons and toolbars are kept in maps under their
 * command names, and a click on one that is not the shell's own ends in runCommand(), which asks
 * the command registry for the window to open.
 */
#include "shell/fmain.h"

#include "context/commands.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "shell/commandmap.h"
#include "shell/fconnection.h"
#include "shell/finfo.h"
#include "shell/flogin.h"
#include "shell/fmodul.h"
#include "shell/ribbonbutton.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>

#include <utility>

namespace lumbara {

namespace {
// Set by the constructor and cleared by the destructor, so instance() gives null before the window
// exists and after it is gone.
Tfmain *s_instance = nullptr;

// Ends in an open bracket that the user of the constant must close. School "A" and year "B" give
// "Lumbara Enterprise Yayasan [A] - Thn Pelajaran : B"; without a session the bracket holds
// "Client".
const QString TitleBase = QStringLiteral("Lumbara Enterprise Yayasan [");

// The selectors match object names (ribbonArea, AdvToolBarPager, quickBar) and the dynamic
// property "class" that buildPage() sets to RibbonGroup. Renaming one of these in the code
// silently drops its style.
const char *RibbonStyle = R"(
QWidget#ribbonArea { background: #dfe9f5; }
QTabWidget#AdvToolBarPager::pane {
    border: 1px solid #8db2e3; border-radius: 3px; top: -1px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfdff, stop:0.6 #e9f1fb,
                                stop:1 #d5e3f5);
}
QTabWidget#AdvToolBarPager QTabBar::tab {
    color: #15428b; padding: 5px 16px; margin-right: 1px;
    border: 1px solid transparent; border-bottom: none;
    border-top-left-radius: 3px; border-top-right-radius: 3px;
}
QTabWidget#AdvToolBarPager QTabBar::tab:selected {
    background: #fbfdff; border-color: #8db2e3; font-weight: bold;
}
QTabWidget#AdvToolBarPager QTabBar::tab:hover:!selected { background: #eef4fc; }
QFrame[class="RibbonGroup"] { border: none; border-right: 1px solid #b9cde8; }
QWidget#quickBar QToolButton { color: #15428b; padding: 2px 6px; border: 1px solid transparent;
    border-radius: 2px; }
QWidget#quickBar QToolButton:hover { background: #fff3cf; border-color: #e3c06d; }
QWidget#quickBar QToolButton:disabled { color: #8d99a8; }
QWidget#quickBar QCheckBox { color: #15428b; padding: 0 6px; }
)";

// Kept to the ribbon area and the status bar: a style sheet on the main window would reach
// every window opened over it (their parent), and a widget under a style sheet costs more to
// polish and to paint.
const char *StatusStyle = R"(
QStatusBar { background: #d3e1f3; color: #15428b; }
QStatusBar QLabel { border: 1px solid #a9c1e2; padding: 1px 4px; }
)";

// Commands the main window carries out itself rather than through the registry.
const QStringList &shellCommands()
{
    // A name listed here is skipped by buildPage() and refreshCommands(): its button stays enabled
    // whatever the registry holds, and its click has to be connected by hand in buildRibbon() or
    // buildQuickBar().
    static const QStringList own = {QStringLiteral("AdvToolBar2"), QStringLiteral("AdvToolBar3"),
                                    QStringLiteral("AdvToolBar4"), QStringLiteral("AdvToolBar49"),
                                    QStringLiteral("btnUpdate")};
    return own;
}

} // namespace

// The area under the ribbon: the application's name and, once logged in, the session.
class Workspace : public QWidget
{
public:
    explicit Workspace(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("workspace"));
    }
    // An empty school means that nobody is logged in; the line under the title then shows the date
    // alone.
    void setSession(const QString &school, const QString &year)
    {
        m_school = school;
        m_year = year;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Top to bottom: a vertical gradient is filled a line at a time, a slanted one pixel
        // by pixel (2 ms for a full screen, each time the window is painted).
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        g.setColorAt(0, QColor(0xf3, 0xf7, 0xfc));
        g.setColorAt(1, QColor(0xc9, 0xda, 0xef));
        p.fillRect(rect(), g);

        const QPoint c = rect().center();
        QFont big = font();
        big.setPointSizeF(big.pointSizeF() * 2.6);
        big.setBold(true);
        p.setFont(big);
        p.setPen(QColor(0x1f, 0x4e, 0x8c));
        const QRect titleRect(0, c.y() - 90, width(), 60);
        p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Lumbara Enterprise"));
        QFont mid = font();
        mid.setPointSizeF(mid.pointSizeF() * 1.3);
        p.setFont(mid);
        p.setPen(QColor(0x3c, 0x5a, 0x82));
        p.drawText(QRect(0, c.y() - 30, width(), 28), Qt::AlignCenter,
                   QStringLiteral("Sistem Administrasi Keuangan Yayasan Pendidikan"));

        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 1.1);
        p.setFont(small);
        p.setPen(QColor(0x44, 0x55, 0x6b));
        // Uses the default locale, which setUpClient() sets to Indonesian, for the names of day
        // and month. The date is read at each paint, so after midnight it changes with the next
        // repaint.
        const QString today
            = QLocale().toString(QDate::currentDate(), QStringLiteral("dddd, dd MMMM yyyy"));
        QString line = today;
        if (!m_school.isEmpty())
            line = m_school + QStringLiteral("  \u2022  Tahun Pelajaran ") + m_year
                + QStringLiteral("  \u2022  ") + today;
        p.drawText(QRect(0, c.y() + 14, width(), 24), Qt::AlignCenter, line);
    }

private:
    QString m_school;
    QString m_year;
};

// The order of building matters. The quick bar and the ribbon fill m_buttons and m_toolBars, which
// refreshCommands() and setConnectedUi() then read, and hideCommandPages() needs the tabs in
// place. The window ends up in the "not connected" state; connecting is left to start().
Tfmain::Tfmain(Tfmodul &modul, const QString &exeFolder, QWidget *parent)
    : QMainWindow(parent)
    , frxuser(new Dataset(this))
    , frxkop(new Dataset(this))
    , adosserver(new Dataset(this))
    , m_modul(modul)
{
    setObjectName(QStringLiteral("fmain"));
    s_instance = this;
    frxuser->setObjectName(QStringLiteral("frxuser"));
    frxkop->setObjectName(QStringLiteral("frxkop"));
    adosserver->setObjectName(QStringLiteral("adosserver"));

    // exeFolder keeps a trailing separator: files are named by appending to it.
    m_exeFolder = exeFolder.isEmpty() ? QCoreApplication::applicationDirPath() : exeFolder;
    if (!m_exeFolder.endsWith(u'/'))
        m_exeFolder += u'/';

    setWindowTitle(TitleBase + QStringLiteral("Client]"));
    // The sizes a title bar and a task bar show: a theme also holds the picture at 256 and
    // 512 pixels, and the window system would be sent every size the icon has.
    const QIcon themed = themedIcon("x-office-spreadsheet", QStyle::SP_ComputerIcon);
    QIcon icon;
    for (int side : {16, 24, 32, 48})
        icon.addPixmap(themed.pixmap(side));
    setWindowIcon(icon);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QWidget(central);
    top->setObjectName(QStringLiteral("ribbonArea"));
    top->setStyleSheet(QString::fromLatin1(RibbonStyle));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 4);
    topLayout->setSpacing(2);
    topLayout->addWidget(buildQuickBar());
    buildRibbon(top);
    topLayout->addWidget(m_ribbon);
    column->addWidget(top);
    m_workspace = new Workspace(central);
    column->addWidget(m_workspace, 1);
    setCentralWidget(central);
    buildStatusBar();

    connect(&m_modul, &Tfmodul::connectionLost, this, &Tfmain::connectionLost);

    // The quick bar's buttons are made without a look at the registry, so this is where backup,
    // restore and academic year get their first enabled state.
    refreshCommands();
    hideCommandPages();
    m_ribbon->setCurrentIndex(0);
    setConnectedUi(false);
    resize(1280, 760);
}

Tfmain::~Tfmain()
{
    // A window made later may have taken the pointer over; destroying the older one must not clear
    // it.
    if (s_instance == this)
        s_instance = nullptr;
}

Tfmain *Tfmain::instance()
{
    return s_instance;
}

SharedLists &Tfmain::lists()
{
    return m_modul.lists();
}

bool Tfmain::isConnected()
{
    return m_modul.isConnected();
}

ServerSettings Tfmain::server() const
{
    // The tools run as the person logged in (a backup reads what their login may read), the
    // gate login before anyone has.
    if (m_modul.person().found) {
        // User and password come from the open connection itself, so they are those of the
        // person's own database login. Host, port and database name are the ones tryConnect() kept
        // from its last successful connection.
        const QSqlDatabase db = m_modul.connection();
        return {m_serverHost,
                m_serverPort,
                db.userName(),
                db.password(),
                m_dbName,
                m_modul.connectionSettings().restoreDatabase,
                m_modul.connectionSettings().backupFolder};
    }
    return {m_serverHost,
            m_serverPort,
            m_modul.connectionSettings().user,
            m_serverPassword,
            m_dbName,
            m_modul.connectionSettings().restoreDatabase,
            m_modul.connectionSettings().backupFolder};
}

// Returns the bar without a parent; the layout that the constructor adds it to takes it over.
QWidget *Tfmain::buildQuickBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("quickBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    // Entering the button in m_buttons under its command name lets refreshCommands() and
    // commandButton() treat it like a ribbon button.
    auto add = [&](const QString &text, const char *name, const QIcon &icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        row->addWidget(b);
        m_buttons.insert(QString::fromLatin1(name), b);
        return b;
    };
    // "Update " carries its trailing blank, as the system names it.
    auto *update = add(QStringLiteral("Update "), "btnUpdate",
                       themedIcon("system-software-install", QStyle::SP_BrowserReload));
    connectGuarded(update, this, &Tfmain::runUpdate);
    auto *backup = add(QStringLiteral("Backup Database"), QuickBackup,
                       themedIcon("document-save", QStyle::SP_DialogSaveButton));
    connect(backup, &QToolButton::clicked, this,
            [this] { runQuickCommand(QString::fromLatin1(QuickBackup)); });
    auto *restore = add(QStringLiteral("Restore Database"), QuickRestore,
                        themedIcon("document-revert", QStyle::SP_DialogOpenButton));
    connect(restore, &QToolButton::clicked, this,
            [this] { runQuickCommand(QString::fromLatin1(QuickRestore)); });
    m_sms = new QCheckBox(QStringLiteral("SMS"), bar);
    m_sms->setObjectName(QStringLiteral("cbSMS"));
    row->addWidget(m_sms);
    // toggled() also fires when code changes the box, which clicked() would not. tryConnect()
    // relies on this: its setChecked(true) is what opens the SMS link.
    connect(m_sms, &QCheckBox::toggled, this, [this] { smsToggled(); });
    auto *year = add(QStringLiteral("Thn Pelajaran"), QuickThnPelajaran,
                     themedIcon("x-office-calendar", QStyle::SP_FileDialogDetailedView));
    connect(year, &QToolButton::clicked, this,
            [this] { runQuickCommand(QString::fromLatin1(QuickThnPelajaran)); });
    row->addStretch(1);
    return bar;
}

// Adds one tab per entry of ribbonPages(), in the same order. buildPage() relies on this, as it
// uses one index for both the list and the tabs.
void Tfmain::buildRibbon(QWidget *top)
{
    m_ribbon = new QTabWidget(top);
    m_ribbon->setObjectName(QStringLiteral("AdvToolBarPager"));
    m_ribbon->setDocumentMode(false);
    m_ribbon->setUsesScrollButtons(true);
    const QVector<RibbonPage> &pages = ribbonPages();
    for (const RibbonPage &p : pages) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(p.name));
        page->setProperty("caption", QString::fromLatin1(p.caption));
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(4, 3, 4, 3);
        row->setSpacing(0);
        m_pages.insert(page->objectName(), page);
        m_ribbon->addTab(page, QString::fromLatin1(p.caption));
    }
    // Before a login only the first and the last page show; the pages between are made at
    // the login (or when a command of theirs is asked for), which keeps their widgets, icons
    // and style out of the start-up.
    for (int i = 0; i < int(pages.size()); ++i) {
        // With nine pages, 0 and 8 are filled now and 1 to 7 are noted as waiting; their tabs
        // exist already, with an empty row layout.
        if (i == 0 || i == int(pages.size()) - 1)
            buildPage(i);
        else
            m_waitingPages.append(i);
    }
    // Tab bar, one command button and 12 pixels for margins and borders: 28 + 70 + 12 would give
    // 110. The height is fixed here because most pages are still empty. AdvToolBar2 must already
    // be built, so it has to stand on the first or the last page, as must the other commands
    // looked up below.
    m_ribbon->setFixedHeight(m_ribbon->tabBar()->sizeHint().height()
                             + m_buttons.value(QStringLiteral("AdvToolBar2"))->sizeHint().height()
                             + 12);

    // The shell's own commands.
    connectGuarded(m_buttons.value(QStringLiteral("AdvToolBar2")), this,
                   &Tfmain::connectDatabaseCommand);
    connectGuarded(m_buttons.value(QStringLiteral("AdvToolBar3")), this, &Tfmain::loginCommand);
    // close() runs through closeEvent(), so this button asks the same question as the title bar's
    // close button.
    connect(m_buttons.value(QStringLiteral("AdvToolBar4")), &QAbstractButton::clicked, this,
            &QWidget::close);
    connectGuarded(m_buttons.value(QStringLiteral("AdvToolBar49")), this, &Tfmain::openInfo);
}

// Fills the tab's existing layout and must run once per page, since a second run would add the
// same toolbars again. The cast holds because buildRibbon() gives each page a QHBoxLayout.
void Tfmain::buildPage(int index)
{
    const RibbonPage &p = ribbonPages().at(index);
    QWidget *page = m_ribbon->widget(index);
    auto *row = static_cast<QHBoxLayout *>(page->layout());
    for (const RibbonCommand &c : p.commands) {
        const QString name = QString::fromLatin1(c.toolbar);
        auto *tb = new QFrame(page);
        tb->setObjectName(name);
        tb->setProperty("class", QStringLiteral("RibbonGroup"));
        tb->setProperty("caption", QString::fromLatin1(c.caption));
        tb->setWindowTitle(QString::fromLatin1(c.caption));
        auto *l = new QHBoxLayout(tb);
        l->setContentsMargins(3, 0, 3, 0);
        auto *b = new RibbonButton(tb);
        // The button's object name gets a "btn" prefix, while both maps use the bare toolbar name:
        // "AdvToolBar5" finds the frame in m_toolBars and the button, named "btnAdvToolBar5", in
        // m_buttons.
        b->setObjectName(QStringLiteral("btn") + name);
        b->setText(QString::fromLatin1(c.button));
        b->setIcon(themedIcon(c.icon, c.fallback));
        l->addWidget(b);
        row->addWidget(tb);
        m_toolBars.insert(name, tb);
        m_buttons.insert(name, b);
        if (!shellCommands().contains(name)) {
            // The registry is asked at the moment the page is built. A command registered after
            // that stays disabled until refreshCommands() runs.
            b->setEnabled(hasCommand(name));
            connect(b, &QToolButton::clicked, this, [this, name] { runCommand(name); });
        }
    }
    row->addStretch(1);
}

void Tfmain::buildWaitingPages()
{
    // The list is emptied before the building starts, so later calls find nothing to do and no
    // page is filled twice.
    const QList<int> waiting = std::exchange(m_waitingPages, {});
    for (int index : waiting)
        buildPage(index);
}

// Asking for a name not built yet builds the waiting pages. A name that is still unknown after
// that gives null.
QWidget *Tfmain::toolBar(const QString &name)
{
    if (!m_toolBars.contains(name))
        buildWaitingPages();
    return m_toolBars.value(name);
}

QAbstractButton *Tfmain::commandButton(const QString &command)
{
    if (!m_buttons.contains(command))
        buildWaitingPages();
    return m_buttons.value(command);
}

// Made at first use and then kept, so the error handler is connected once and an error is reported
// once, however often the link is opened.
QWebSocket *Tfmain::smsLink()
{
    if (!m_smsLink) {
        m_smsLink = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_smsLink, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError) { reportError(m_smsLink->errorString()); });
    }
    return m_smsLink;
}

void Tfmain::buildStatusBar()
{
    m_status1 = new QLabel(this);
    m_status1->setObjectName(QStringLiteral("statusPanel1"));
    m_status1->setFixedWidth(300);
    m_status2 = new QLabel(this);
    m_status2->setObjectName(QStringLiteral("statusPanel2"));
    m_status2->setFixedWidth(100);
    statusBar()->addWidget(m_status1);
    statusBar()->addWidget(m_status2);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->setStyleSheet(QString::fromLatin1(StatusStyle));
}

// Covers the buttons built so far; pages still waiting check the registry for themselves in
// buildPage().
void Tfmain::refreshCommands()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (!shellCommands().contains(it.key()))
            it.value()->setEnabled(hasCommand(it.key()));
}

void Tfmain::start()
{
    // Maximized; where no window manager maximizes (a bare X server) it still fills the screen.
    if (QScreen *sc = screen())
        setGeometry(sc->availableGeometry());
    showMaximized();
    // Nothing of the start-up may end the program: an error is shown and the client stays.
    guarded([this] { tryConnect(); });
    m_status1->setText(QStringLiteral("Lumbara Enterprise \u2013 Keuangan Yayasan"));
    // A workstation set to ("loginawal=1") opens the Login window once connected.
    if (m_modul.isConnected() && m_modul.connectionSettings().loginAtStart && !isLoggedIn())
        loginCommand();
}

// The first and the last tab stay visible in every state. With nine tabs, 1 to 7 are hidden; with
// fewer than three there is nothing between them.
void Tfmain::hideCommandPages()
{
    if (m_ribbon->count() < 3)
        return;
    for (int i = 1; i < m_ribbon->count() - 1; ++i)
        m_ribbon->setTabVisible(i, false);
}

// The super-user's counterpart to applyRightsRow(): everything is shown without reading any rights
// rows.
void Tfmain::showCommandPages()
{
    if (m_ribbon->count() < 3)
        return;
    // Must come before the loops, which look for toolbar frames that do not exist until their page
    // is built.
    buildWaitingPages();
    for (int i = 1; i < m_ribbon->count() - 1; ++i)
        m_ribbon->setTabVisible(i, true);
    // Every command too: a person who worked here before may have hidden some of them.
    for (int i = 1; i < m_ribbon->count(); ++i) {
        // Starts at tab 1 and includes the last page, the same range applyRightsRow() can hide
        // toolbars in. Direct children are the toolbar frames themselves; frames deeper inside
        // keep their own visibility.
        const auto bars
            = m_ribbon->widget(i)->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
        for (QFrame *bar : bars)
            bar->setVisible(true);
    }
}

// "Connect Database" and "Login" take turns: one of the two is visible at any time.
void Tfmain::setConnectedUi(bool connected)
{
    m_toolBars.value(QStringLiteral("AdvToolBar2"))->setVisible(!connected);
    m_toolBars.value(QStringLiteral("AdvToolBar3"))->setVisible(connected);
}

// Each attempt starts from the "not connected" look. Without a stored name, or if connecting
// fails, it returns before the server details are replaced. May throw, so both callers wrap it in
// guarded().
void Tfmain::tryConnect()
{
    hideCommandPages();
    m_ribbon->setCurrentIndex(0);
    QString name;
    const bool found = m_modul.readDbName(m_exeFolder, name);
    m_dbName = name;
    if (!found) {
        setConnectedUi(false);
        return;
    }
    m_modul.setConnectionSettings(Tfmodul::readConnectionSettings(m_exeFolder));
    if (!m_modul.connectDatabase(m_dbName)) {
        setConnectedUi(false);
        return;
    }
    const ConnectionSettings &s = m_modul.connectionSettings();
    m_serverHost = s.host;
    // Brings the port to plain digits: " 6000 " becomes "6000", and text that is not a number
    // becomes "0".
    m_serverPort = QString::number(s.port.trimmed().toInt());
    m_serverPassword = s.password;
    setConnectedUi(true);
    // Has to be open before the question below, because ticking the box runs smsToggled() at once,
    // and that reads the address from this row.
    openQuery(*adosserver, QStringLiteral("select * from tsserver where kode=1"));
    if (prompt().confirm(QStringLiteral("Ingin Aktifkan SMS?")))
        m_sms->setChecked(true);
}

void Tfmain::smsToggled()
{
    guarded([this] {
        if (!adosserver->isOpen())
            throw DbError(QStringLiteral("adosserver: Query masih tertutup (database belum "
                                         "terkoneksi)"));
        const QString url = QStringLiteral("ws://") + adosserver->value("ipserver").toString()
            + u':' + QString::number(adosserver->value("port").toLongLong());
        // open() returns before the link is up. A failure arrives later as a signal, outside this
        // guarded() call, which is why smsLink() connects its own error handler.
        smsLink()->open(QUrl(url));
    });
}

void Tfmain::sendSms(const QString &text)
{
    // Tests the member rather than calling smsLink(), so trying to send does not create a link.
    // Failure is thrown as DbError, and the caller has to handle it.
    if (!m_smsLink || m_smsLink->state() != QAbstractSocket::ConnectedState)
        throw DbError(QStringLiteral("Koneksi SMS tidak aktif"));
    if (m_smsLink->sendTextMessage(text) < 0)
        throw DbError(m_smsLink->errorString());
}

// The result tells whether the command is registered, not whether its window opened: an error
// inside guarded() still returns true. A factory may return null, and then no window opens.
bool Tfmain::runCommand(const QString &command)
{
    const CommandFactory factory = commandFactory(command);
    if (!factory)
        return false;
    guarded([&] {
        if (QDialog *dialog = factory(*this, this))
            openModal(dialog);
    });
    return true;
}

void Tfmain::runQuickCommand(const QString &command)
{
    // Backup, restore and the academic years are the foundation's: a super-user's work, and
    // the server refuses them to anyone else as well.
    if (!m_modul.person().found) {
        prompt().warning(QStringLiteral("Silakan Login terlebih dahulu"));
        return;
    }
    // Comes after the check for a login, so that someone not logged in is told to log in and not
    // that they lack the right.
    if (!m_modul.person().superUser) {
        prompt().warning(QStringLiteral("Hanya super user yang dapat melakukan ini"));
        return;
    }
    runCommand(command);
}

void Tfmain::connectDatabaseCommand()
{
    QString name;
    m_modul.readDbName(m_exeFolder, name);
    auto *dialog = new Tfconnection(name, this);
    // The typed name is written first because tryConnect() takes no name; it reads the stored one
    // back from the program's folder.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString typed = dialog->databaseName().trimmed();
        guarded([&] {
            m_modul.writeDbName(m_exeFolder, typed);
            tryConnect();
        });
    });
    openModal(dialog);
}

// One button serves both ways; setLoginCaption() shows which of the two the next click does.
void Tfmain::loginCommand()
{
    if (isLoggedIn()) {
        logout();
        return;
    }
    // A lost connection is opened again first, or the window goes back to "not connected".
    if (!m_modul.isConnected())
        return;
    openModal(new Tflogin(*this));
}

void Tfmain::openInfo()
{
    openModal(new Tfinfo(this));
}

// The name may be a page or a toolbar: "AdvPage2" switches a tab, "AdvToolBar5" a group inside
// one, and a name that matches neither changes nothing. A page's row leaves the flags of its
// toolbars alone, so a toolbar can be granted while its page stays hidden.
void Tfmain::applyRightsRow(const QString &namamenu, bool visible)
{
    buildWaitingPages();
    // Every page but the first ("System"); "Info" included.
    for (int i = 1; i < m_ribbon->count(); ++i) {
        QWidget *page = m_ribbon->widget(i);
        if (page->objectName() == namamenu)
            m_ribbon->setTabVisible(i, visible);
        const auto bars = page->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
        for (QFrame *bar : bars)
            if (bar->objectName() == namamenu)
                bar->setVisible(visible);
    }
}

void Tfmain::setLoginCaption(const QString &caption)
{
    // The button is looked up by its toolbar name, which does not change with the caption. The
    // exact text "Logout" selects the logout icon, and any other caption gets the login icon.
    m_buttons.value(QStringLiteral("AdvToolBar3"))->setText(caption);
    m_buttons.value(QStringLiteral("AdvToolBar3"))
        ->setIcon(caption == QStringLiteral("Logout")
                      ? themedIcon("system-log-out", QStyle::SP_DialogCloseButton)
                      : themedIcon("dialog-password", QStyle::SP_DialogOkButton));
}

void Tfmain::beginSession(const SessionContext &s, const QString &school, const QString &year)
{
    // Replaces the whole session. Tflogin therefore sets kodeuser first and passes in a copy with
    // school and year added; a fresh SessionContext here would lose the user.
    m_session = s;
    setWindowTitle(TitleBase + school + QStringLiteral("] - Thn Pelajaran : ") + year);
    m_workspace->setSession(school, year);
    m_loggedIn = true;
    setLoginCaption(QStringLiteral("Logout"));
}

void Tfmain::connectionLost()
{
    // Back to "not connected": "Connect Database" is offered again, so a new attempt needs no
    // restart. Whoever was logged in is logged out.
    hideCommandPages();
    m_ribbon->setCurrentIndex(0);
    // Without a login the title, the workspace and the button already show the logged-out state.
    if (isLoggedIn()) {
        setWindowTitle(TitleBase + QStringLiteral("Client]"));
        m_workspace->setSession(QString(), QString());
        m_loggedIn = false;
        setLoginCaption(QStringLiteral("Login"));
    }
    setConnectedUi(false);
}

// Ends the person's session but leaves the connected state alone, so "Login" stays on offer and
// the next user need not connect again. Answering no changes nothing.
void Tfmain::logout()
{
    if (!prompt().confirm(QStringLiteral("Anda Ingin Ganti Pengguna?")))
        return;
    hideCommandPages();
    // Back to the gate login: nothing of the person's rights stays with the workstation.
    m_modul.logOut();
    setWindowTitle(TitleBase + QStringLiteral("Client] - Thn Pelajaran : ")
                   + m_modul.adothnpelajaran1->value("thnpelajaran").toString());
    m_workspace->setSession(QString(), QString());
    m_loggedIn = false;
    setLoginCaption(QStringLiteral("Login"));
}

// A bare file name; runUpdate() puts m_exeFolder in front, which is why that folder must end in a
// separator.
QString Tfmain::updaterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("lumbaraupd.exe");
#else
    return QStringLiteral("lumbaraupd");
#endif
}

void Tfmain::runUpdate()
{
    // Not waited for and not checked: a missing updater still ends the client.
    QProcess::startDetached(m_exeFolder + updaterFileName(), {}, m_exeFolder);
    // Set before close(), so that closeEvent() accepts without asking whether to quit.
    m_ending = true;
    close();
    emit endRequested();
}

void Tfmain::closeEvent(QCloseEvent *event)
{
    if (m_ending || prompt().confirm(QStringLiteral("Anda Ingin Keluar?"))) {
        // Remembers the answer: a further close event while the program is ending does not ask
        // again.
        m_ending = true;
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace lumbara
