// "Otoritas User" driven offscreen: adding and editing users, their rights rows, the tick
// rules, and the effect of the rights on the next login.
#include "base/passwordhash.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "shell/commandmap.h"
#include "shell/flogin.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "shell/fotoritasuser.h"
#include "widgets/clientsetup.h"
#include "widgets/datagrid.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/scriptedprompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

class TestOtoritasUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addingUserCreatesRightsInRibbonOrder();
    void requiredBoxesAndPasswordRules();
    void tickRulesBothWays();
    void nextLoginShowsExactlyTheTickedCommands();
    void keyboardAndHighlight();
    void failedNewUserShowsServerMessageAndList();

private:
    Tfotoritasuser *open();
    void press(Tfotoritasuser *w, const char *name);
    void type(QLineEdit *box, const QString &text);
    // Adds a user through the window; returns his key.
    qint64 addUser(const QString &usr, const QString &nama, const QString &pwd);
    // Clicks the "Status" check of the rights row with that namamenu.
    void toggle(Tfotoritasuser *w, const QString &namamenu);
    bool status(qint64 user, const QString &namamenu);
    // Whether the school's user usr logs in to the server with what is typed.
    bool canLogIn(const QString &usr, const QString &typed);

    ShellFixture m_client;
    Tfmain *m_main = nullptr;
};

void TestOtoritasUser::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
    registerUserCommands();
}

void TestOtoritasUser::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestOtoritasUser::init()
{
    m_client.startClient();
    m_main = &m_client.main();
    m_main->session().kodesekolah = 1;
    m_main->session().kodethnpelajaran = 2;
}

void TestOtoritasUser::cleanup()
{
    m_client.stopClient();
}

Tfotoritasuser *TestOtoritasUser::open()
{
    return qobject_cast<Tfotoritasuser *>(m_client.runCommand("AdvToolBar51"));
}

void TestOtoritasUser::press(Tfotoritasuser *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

void TestOtoritasUser::type(QLineEdit *box, const QString &text)
{
    box->clear();
    QTest::keyClicks(box, text);
}

qint64 TestOtoritasUser::addUser(const QString &usr, const QString &nama, const QString &pwd)
{
    Tfotoritasuser *w = open();
    if (!w)
        return -1;
    press(w, "btnTambah");
    type(w->userBox(), usr);
    type(w->nameBox(), nama);
    type(w->passwordBox(), pwd);
    press(w, "btnSimpan");
    const qint64 key = scalar("select kode from tuser where usr=:u", {{"u", usr}}).toLongLong();
    w->close();
    return key;
}

void TestOtoritasUser::toggle(Tfotoritasuser *w, const QString &namamenu)
{
    QVERIFY(w->rights()->locate("namamenu", namamenu));
    const int row = w->rights()->currentRow();
    QAbstractItemModel *model = w->rightsGrid()->model();
    const QModelIndex cell = model->index(row, 1);
    const bool on = model->data(cell, Qt::CheckStateRole).toInt() == Qt::Checked;
    QVERIFY(model->setData(cell, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
}

bool TestOtoritasUser::status(qint64 user, const QString &namamenu)
{
    return scalar("select isstatus from tmenu where kodeuser=:u and namamenu=:n",
                  {{"u", user}, {"n", namamenu}})
        .toBool();
}

bool TestOtoritasUser::canLogIn(const QString &usr, const QString &typed)
{
    QSqlQuery q(m_client.db().fixture());
    q.prepare("select peran, garam from tuser where usr=:u and kodesekolah=1");
    q.bindValue(":u", usr);
    if (!q.exec() || !q.next())
        return false;
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "login-check");
        db.setHostName(TestDatabase::host());
        db.setPort(TestDatabase::port());
        db.setDatabaseName(m_client.db().name());
        db.setUserName(q.value(0).toString());
        db.setPassword(loginKey(q.value(1).toString(), typed));
        opened = db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase("login-check");
    return opened;
}

void TestOtoritasUser::addingUserCreatesRightsInRibbonOrder()
{
    Tfotoritasuser *w = open();
    QVERIFY(w);
    // The school's users, without row 0 and without other schools' users.
    QCOMPARE(w->users()->recordCount(), 2);
    QVERIFY(!w->users()->locate("kode", 0));
    QVERIFY(!w->users()->locate("usr", "kasir2"));
    w->close();

    const qint64 key = addUser("bendahara", "Bu Bendahara", "Rahasia 1");
    QCOMPARE(key, 4);
    QCOMPARE(scalar("select kodesekolah from tuser where kode=4").toLongLong(), 1);
    // The password became the user's own database login; nothing of it is stored.
    QVERIFY(scalar("select pwd from tuser where kode=4").isNull());
    QVERIFY(canLogIn("bendahara", "  rahasia 1 "));
    QVERIFY(!canLogIn("bendahara", "rahasia"));

    // One page row per command page, followed by its toolbars, with the captions of the ribbon.
    QStringList expected;
    const auto &pages = ribbonPages();
    for (int p = 1; p < pages.size() - 1; ++p) {
        expected << QStringLiteral("0 %1 %2").arg(pages[p].name,
                                                  QString(pages[p].caption).toUpper());
        for (const RibbonCommand &c : pages[p].commands)
            expected << QStringLiteral("1 %1 %2").arg(c.toolbar, c.caption);
    }
    Dataset rows;
    rows.open("select lvl, namamenu, captionmenu from tmenu where kodeuser=4 order by kode");
    QStringList actual;
    for (int r = 0; r < rows.recordCount(); ++r)
        actual << QStringLiteral("%1 %2 %3")
                      .arg(rows.valueAt(r, "lvl").toLongLong())
                      .arg(rows.valueAt(r, "namamenu").toString(),
                           rows.valueAt(r, "captionmenu").toString());
    QCOMPARE(actual, expected);
    QCOMPARE(actual.mid(0, 4),
             (QStringList {"0 AdvPage2 MASTER", "1 AdvToolBar5 Kelas", "1 AdvToolBar6 Jurusan",
                           "1 AdvToolBar7 Ruang"}));
    QVERIFY(!actual.join(' ').contains("AdvPage1"));
    QVERIFY(!actual.join(' ').contains("AdvPage9"));
}

void TestOtoritasUser::requiredBoxesAndPasswordRules()
{
    const qint64 users = scalar("select count(*) from tuser").toLongLong();
    Tfotoritasuser *w = open();
    press(w, "btnTambah");
    QCOMPARE(w->pages()->currentIndex(), 1);
    QVERIFY(w->rights()->isEmpty());
    // Blanks only, then a missing name, then a missing password: nothing is stored.
    type(w->userBox(), "   ");
    press(w, "btnSimpan");
    type(w->userBox(), "baru");
    press(w, "btnSimpan");
    type(w->nameBox(), "Pengguna Baru");
    press(w, "btnSimpan");
    QCOMPARE(w->users()->state(), Dataset::Insert);
    QCOMPARE(w->pages()->currentIndex(), 1);
    QCOMPARE(scalar("select count(*) from tuser").toLongLong(), users);
    press(w, "btnBatal");
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(w->users()->recordCount(),
             scalar("select count(*) from tuser where kodesekolah=1 and kode<>0").toInt());

    // Editing with the password box left empty keeps the password and the rights rows.
    const QString before = scalar("select garam from tuser where kode=1").toString();
    const qint64 rights = scalar("select count(*) from tmenu where kodeuser=1").toLongLong();
    QVERIFY(w->users()->locate("kode", 1));
    press(w, "btnEdit");
    QVERIFY(w->passwordBox()->text().isEmpty());
    QCOMPARE(w->passwordBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(w->rights()->recordCount(), rights);
    type(w->nameBox(), "Siti Nurjanah, S.E.");
    press(w, "btnSimpan");
    QCOMPARE(scalar("select nama from tuser where kode=1").toString(),
             QString("Siti Nurjanah, S.E."));
    QCOMPARE(scalar("select garam from tuser where kode=1").toString(), before);
    QVERIFY(canLogIn("kasir", "kasir"));
    QCOMPARE(scalar("select count(*) from tmenu where kodeuser=1").toLongLong(), rights);

    // A new password replaces the hash; the box never shows it.
    QVERIFY(w->users()->locate("kode", 1));
    press(w, "btnEdit");
    type(w->passwordBox(), "ganti");
    press(w, "btnSimpan");
    const QString after = scalar("select garam from tuser where kode=1").toString();
    QVERIFY(after != before);
    QVERIFY(canLogIn("kasir", "GANTI"));
    QVERIFY(!canLogIn("kasir", "kasir"));
    press(w, "btnEdit");
    QVERIFY(w->passwordBox()->text().isEmpty());
    press(w, "btnBatal");
}

void TestOtoritasUser::tickRulesBothWays()
{
    const qint64 key = addUser("uji", "Uji Hak", "uji");
    Tfotoritasuser *w = open();
    QVERIFY(w->users()->locate("kode", key));
    press(w, "btnEdit");

    // Ticking a page ticks all its toolbars; clearing it clears them.
    toggle(w, "AdvPage2");
    for (const char *bar : {"AdvPage2", "AdvToolBar5", "AdvToolBar31", "AdvToolBar48"})
        QVERIFY2(status(key, bar), bar);
    QVERIFY(!status(key, "AdvPage3"));
    QVERIFY(!status(key, "AdvToolBar8"));
    toggle(w, "AdvPage2");
    for (const char *bar : {"AdvPage2", "AdvToolBar5", "AdvToolBar31", "AdvToolBar48"})
        QVERIFY2(!status(key, bar), bar);

    // Ticking a toolbar of a cleared page ticks the page; clearing its last ticked toolbar
    // clears the page again.
    toggle(w, "AdvToolBar13");
    QVERIFY(status(key, "AdvPage4"));
    toggle(w, "AdvToolBar45");
    toggle(w, "AdvToolBar13");
    QVERIFY(status(key, "AdvPage4"));
    toggle(w, "AdvToolBar45");
    QVERIFY(!status(key, "AdvPage4"));
    QVERIFY(!status(key, "AdvToolBar12"));

    // The grid shows what was stored and stays on the row clicked.
    QVERIFY(w->rights()->locate("namamenu", "AdvToolBar45"));
    const int row = w->rights()->currentRow();
    toggle(w, "AdvToolBar45");
    QCOMPARE(w->rights()->currentRow(), row);
    QVERIFY(w->rights()->locate("namamenu", "AdvPage4"));
    QCOMPARE(w->rightsGrid()
                 ->model()
                 ->data(w->rightsGrid()->model()->index(w->rights()->currentRow(), 1),
                        Qt::CheckStateRole)
                 .toInt(),
             int(Qt::Checked));
    press(w, "btnBatal");
}

void TestOtoritasUser::nextLoginShowsExactlyTheTickedCommands()
{
    const qint64 key = addUser("piket", "Guru Piket", "piket");
    Tfotoritasuser *w = open();
    QVERIFY(w->users()->locate("kode", key));
    press(w, "btnEdit");
    toggle(w, "AdvToolBar12"); // Transaksi Pembayaran
    toggle(w, "AdvPage7"); // Absensi with all its toolbars
    toggle(w, "AdvToolBar21"); // ... but not the teacher import
    press(w, "btnBatal");
    w->close();

    auto *login = qobject_cast<Tflogin *>(m_client.runCommand("AdvToolBar3"));
    QVERIFY(login);
    auto *school = login->findChild<LookupCombo *>("cbSekolah");
    school->choose(school->findText("SMA Lumbara Nusantara"));
    login->yearBox()->choose(login->yearBox()->count() - 1); // the newest year
    QTest::keyClicks(login->findChild<QLineEdit *>("edUser"), "PIKET");
    QTest::keyClicks(login->findChild<QLineEdit *>("edPassword"), "piket");
    login->findChild<QPushButton *>("btnLogin")->click();
    QCOMPARE(m_main->session().kodeuser, qint32(key));
    // The connection works as the user's own login, which the audit trail names.
    QCOMPARE(scalar("select kode from func_pengguna_sesi()").toLongLong(), key);
    QCOMPARE(scalar("select current_setting('lumbara.komputer', true)").toString(),
             QSysInfo::machineHostName());

    QStringList shownPages;
    for (int i = 1; i < m_main->ribbon()->count() - 1; ++i)
        if (m_main->ribbon()->isTabVisible(i))
            shownPages << m_main->ribbon()->widget(i)->objectName();
    QCOMPARE(shownPages, (QStringList {"AdvPage4", "AdvPage7"}));
    QStringList shownBars;
    for (const char *page : {"AdvPage4", "AdvPage7"})
        for (const RibbonPage &p : ribbonPages())
            if (QLatin1String(p.name) == QLatin1String(page))
                for (const RibbonCommand &c : p.commands)
                    if (!m_main->toolBar(c.toolbar)->isHidden())
                        shownBars << c.toolbar;
    QCOMPARE(shownBars,
             (QStringList {"AdvToolBar12", "AdvToolBar25", "AdvToolBar26", "AdvToolBar44"}));
}

void TestOtoritasUser::keyboardAndHighlight()
{
    const qint64 key = addUser("papan", "Papan Ketik", "papan");
    Tfotoritasuser *w = open();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(w->users()->locate("kode", key));
    press(w, "btnEdit");

    // Space on the caption of a page row flips the page's tick, and the page rule follows.
    QVERIFY(w->rights()->locate("namamenu", "AdvPage2"));
    DataGrid *rights = w->rightsGrid();
    rights->setCurrentIndex(rights->model()->index(w->rights()->currentRow(), 0));
    const bool before = status(key, "AdvPage2");
    QTest::keyClick(rights, Qt::Key_Space);
    for (const char *row : {"AdvPage2", "AdvToolBar5", "AdvToolBar48"})
        QVERIFY2(status(key, row) == !before, row);

    // Esc while the user is edited is "Batal": back to the list, the change not stored.
    type(w->nameBox(), "Nama Lain");
    QTest::keyClick(w->nameBox(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(scalar("select nama from tuser where kode=:k", {{"k", key}}).toString(),
             QString("Papan Ketik"));

    // A click below the last user clears the highlight: "Edit" has no user to edit.
    DataGrid *users = w->userGrid();
    const QRect last = users->visualRect(users->model()->index(w->users()->recordCount() - 1, 0));
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                      QPoint(last.center().x(), last.bottom() + DataGrid::RowHeight));
    press(w, "btnEdit");
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(w->users()->state(), Dataset::Browse);
    // On the list Esc closes the window.
    QTest::keyClick(users, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestOtoritasUser::failedNewUserShowsServerMessageAndList()
{
    // The server refuses one of the new user's rights rows.
    execSql("alter table tmenu add constraint uji_tolak check (namamenu <> 'AdvToolBar33') "
            "not valid",
            {}, m_client.db().fixture());
    const qint64 users = scalar("select count(*) from tuser").toLongLong();
    Tfotoritasuser *w = open();
    QVERIFY(w);
    press(w, "btnTambah");
    type(w->userBox(), "gagal");
    type(w->nameBox(), "Tidak Jadi");
    type(w->passwordBox(), "rahasia");
    m_client.prompt().clear();
    m_client.prompt().expectError(QStringLiteral("uji_tolak"));
    press(w, "btnSimpan");
    execSql("alter table tmenu drop constraint uji_tolak", {}, m_client.db().fixture());

    // The box shows the server's refusal, not a follow-on error of the aborted transaction.
    const QStringList errors = m_client.prompt().texts(ScriptedPrompt::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains("uji_tolak"), qPrintable(errors.first()));
    QVERIFY2(!errors.first().contains("aborted"), qPrintable(errors.first()));
    // Nothing of the new user stays, and the list shows the school's users as stored.
    QCOMPARE(scalar("select count(*) from tuser").toLongLong(), users);
    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(w->users()->recordCount(),
             scalar("select count(*) from tuser where kodesekolah=1 and kode<>0").toInt());
    QVERIFY(w->users()->recordCount() > 0);
    QVERIFY(!w->users()->locate("usr", "gagal"));
    QCOMPARE(w->users()->state(), Dataset::Browse);
}

QTEST_MAIN(TestOtoritasUser)
#include "tst_otoritasuser.moc"
