// An installed workstation checked from inside, as its people use it. scripts/package-test
// copies this program beside the installed client (/opt/lumbara) of a fresh Debian root and
// runs it there as a desktop user of the group "lumbara": it builds the client's own main
// window on the machine's settings (/etc/lumbara/config.ini, the gate login only) and works as
// a cashier and then an administrator would, with the keyboard where a person uses it. The
// last step presses "Update ", which starts the installed updater; the script answers that
// window from outside, as a person would.
//
// The script names what the demo data holds for it: LUMBARA_SCHOOL and LUMBARA_YEAR (keys of
// the cashier's school and year), LUMBARA_CARD (a card of that school with an open month),
// LUMBARA_SHOT (where the picture of the logged-in window goes).
#include "clientwindows.h"
#include "context/commands.h"
#include "data/dataset.h"
#include "maintenance/fbackup.h"
#include "payments/ftransaksibulanan.h"
#include "payments/ftransaksipembayaran.h"
#include "people/fdtsiswa.h"
#include "shell/flogin.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/scriptedprompt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace lumbara;

class TestWorkstation : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedScriptedPrompt> m_prompt;
    std::unique_ptr<Tfmodul> m_modul;
    std::unique_ptr<Tfmain> m_main;
    QList<QPointer<QDialog>> m_opened;

    static qint64 given(const char *name) { return qEnvironmentVariable(name).toLongLong(); }
    QDialog *run(const QString &command)
    {
        QAbstractButton *b = m_main->commandButton(command);
        if (!b || !b->isEnabled())
            return nullptr;
        const qsizetype before = m_opened.size();
        b->click();
        return m_opened.size() > before ? m_opened.last().data() : nullptr;
    }
    static void choose(LookupCombo *box, qint64 kode)
    {
        QVERIFY2(box->list()->locate("kode", kode), qPrintable(QString::number(kode)));
        box->choose(box->list()->currentRow());
    }
    // Logs in through the window, typing as a person does.
    void logIn(const QString &user, const QString &password)
    {
        auto *login = qobject_cast<Tflogin *>(run(QStringLiteral("AdvToolBar3")));
        QVERIFY(login);
        choose(login->schoolBox(), given("LUMBARA_SCHOOL"));
        choose(login->yearBox(), given("LUMBARA_YEAR"));
        QTest::keyClicks(login->userBox(), user);
        QTest::keyClicks(login->passwordBox(), password);
        QTest::keyClick(login->passwordBox(), Qt::Key_Return);
        QVERIFY2(m_main->isLoggedIn(), qPrintable((*m_prompt)->last()));
    }
    qint64 count(const QString &sql)
    {
        QSqlQuery q(m_modul->connection());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        setUpClient();
        registerAllWindows();
        setModalRunner([this](QDialog *d) {
            m_opened << d;
            d->show();
        });
        m_prompt = std::make_unique<ScopedScriptedPrompt>();
    }

    // Started from the installed folder: the machine's settings connect it through the gate,
    // and the interface is drawn in a proportional face (a minimal Debian resolves "sans-serif"
    // to a monospace one when the package brings the wrong fonts).
    void startsConnectedInAProportionalFace()
    {
        m_modul = std::make_unique<Tfmodul>();
        m_main = std::make_unique<Tfmain>(*m_modul);
        (*m_prompt)->setDefaultConfirm(false); // no SMS link here
        m_main->start();
        QVERIFY2(m_modul->connection().isOpen(), qPrintable((*m_prompt)->last()));
        const QFontInfo face(QApplication::font());
        qInfo("interface face: %s", qPrintable(face.family()));
        QVERIFY(!face.fixedPitch());
        QVERIFY(!QFontInfo(m_main->font()).fixedPitch());
    }

    // The cashier logs in and takes a month at the desk with the keyboard: the card, Enter on
    // "Transaksi Bulanan", Space on the first open month.
    void cashierTakesAMonth()
    {
        logIn(QStringLiteral("kasir"), QStringLiteral("kasir"));
        QVERIFY(count(QStringLiteral("select count(*) from pg_roles where rolname = current_user "
                                     "and rolname like 'lumbara\\_u\\_%'"))
                == 1);
        const qint64 lines = count(QStringLiteral("select count(*) from tdtransaksi"));
        auto *desk = qobject_cast<Tftransaksipembayaran *>(run(QStringLiteral("AdvToolBar12")));
        QVERIFY(desk);
        QTest::keyClicks(desk->cardBox()->edit(), qEnvironmentVariable("LUMBARA_CARD"));
        QTest::keyClick(desk->cardBox()->edit(), Qt::Key_Return);
        QCOMPARE(desk->focusWidget(), desk->monthlyButton());
        QTest::keyClick(desk->monthlyButton(), Qt::Key_Return);
        auto *monthly = qobject_cast<Tftransaksibulanan *>(m_opened.last().data());
        QVERIFY(monthly);
        auto *month = qobject_cast<QCheckBox *>(monthly->focusWidget());
        QVERIFY2(month, "the first open month has the focus");
        QTest::keyClick(month, Qt::Key_Space);
        QVERIFY(month->isChecked());
        QCOMPARE(count(QStringLiteral("select count(*) from tdtransaksi")), lines + 1);
        monthly->close();
        desk->close();
    }

    // The administrator backs the database up into the folder proposed to them: the client's
    // folder is the system's, so their documents.
    void administratorBacksUp()
    {
        (*m_prompt)->answerConfirm(true); // "Anda Ingin Ganti Pengguna?"
        run(QStringLiteral("AdvToolBar3")); // Logout
        QVERIFY(!m_main->isLoggedIn());
        logIn(QStringLiteral("admin"), QStringLiteral("admin123"));
        auto *backup = qobject_cast<Tfbackup *>(run(QString::fromLatin1(QuickBackup)));
        QVERIFY(backup);
        backup->browseButton()->click();
        auto *dialog = qobject_cast<QFileDialog *>(m_opened.last().data());
        QVERIFY(dialog);
        static_cast<QDialog *>(dialog)->accept();
        const QString file = backup->location()->text();
        QVERIFY2(file.startsWith(QDir::homePath() + QStringLiteral("/Documents/Backup Lumbara/")),
                 qPrintable(file));
        backup->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(backup->actionButton()->isEnabled(), 120000);
        QVERIFY2(backup->output()->toPlainText().contains(QStringLiteral("Backup Sukses")),
                 qPrintable(backup->output()->toPlainText()));
        QVERIFY(QFileInfo(file).size() > 10000);
        backup->close();
        qInfo("backup: %s", qPrintable(file));
    }

    // What the administrator sees, kept as a picture.
    void pictureOfTheWindow()
    {
        m_main->resize(1280, 800);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        const QString shot = qEnvironmentVariable("LUMBARA_SHOT");
        QVERIFY(!shot.isEmpty());
        QVERIFY(m_main->grab().save(shot));
    }

    // "Update " starts the installed updater and ends the client. The updater opens on the
    // display the script gives it (this program draws offscreen).
    void updateStartsTheUpdater()
    {
        if (qEnvironmentVariableIsSet("LUMBARA_UPDATER_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", qgetenv("LUMBARA_UPDATER_PLATFORM"));
        QSignalSpy ended(m_main.get(), &Tfmain::endRequested);
        QAbstractButton *update = m_main->commandButton(QStringLiteral("btnUpdate"));
        QVERIFY(update && update->isEnabled());
        update->click();
        QCOMPARE(ended.count(), 1);
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_modul.reset();
        (*m_prompt)->clear();
        m_prompt.reset();
        setModalRunner({});
    }
};

QTEST_MAIN(TestWorkstation)
#include "tst_workstation.moc"
