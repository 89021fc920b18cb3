/*
 * Drives the cashier's windows through real clicks and key presses, and reads back what they show
 * as plain strings a test can compare. The desk that scanAtDesk returns is what deskLines and
 * receiptTexts then read. raceTwoDesks works below the windows instead: it runs two database
 * transactions against each other on two threads and reports each one's error text.
 */
#include "deskkit.h"

#include "common/queries.h"
#include "common/shellfixture.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "payments/ftransaksipembayaran.h"
#include "people/fdtsiswa.h"
#include "printing/reportpreview.h"
#include "widgets/lookupcombo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace lumbara::test {

void choose(LookupCombo *box, const char *key, qint64 value)
{
    // A missing key records a failure and leaves only this helper; the calling test runs on with
    // the old choice.
    QVERIFY(box->list()->locate(key, value));
    box->choose(box->list()->currentRow());
}

Tftransaksipembayaran *scanAtDesk(ShellFixture &client, const QString &barcode)
{
    auto *desk = qobject_cast<Tftransaksipembayaran *>(client.runCommand("AdvToolBar12"));
    if (!desk)
        return nullptr;
    desk->cardBox()->edit()->clear();
    QTest::keyClicks(desk->cardBox()->edit(), barcode);
    QTest::keyClick(desk->cardBox()->edit(), Qt::Key_Return);
    return desk;
}

QStringList deskLines(Tftransaksipembayaran *desk)
{
    QStringList out;
    for (int r = 0; r < desk->lines()->recordCount(); ++r)
        out << desk->lines()->valueAt(r, "ket1").toString() + "|"
                + desk->lines()->valueAt(r, "total").toString();
    return out;
}

QStringList receiptTexts(ShellFixture &client, Tftransaksipembayaran *desk)
{
    button(desk, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(client.lastOpened());
    if (!preview)
        return {};
    QStringList texts;
    for (const auto &page : preview->document().pages)
        for (const auto &t : page.texts)
            texts << t.text().toString();
    preview->close();
    return texts;
}

QWidget *pressOnTop(ShellFixture &client, QWidget *desk, int key, Qt::KeyboardModifiers modifiers)
{
    // The loop runs to the end, so the visible dialog opened last wins; closed or destroyed ones
    // are skipped, and the desk remains when none shows.
    QWidget *top = desk;
    for (const QPointer<QDialog> &d : client.opened())
        if (d && d->isVisible())
            top = d;
    // The window on top is the active one, as on a desktop (shortcuts need it); the offscreen
    // platform leaves activating to the test.
    QApplication::setActiveWindow(top);
    // Picked before the key is sent, since handling it may move the focus; the caller gets the
    // widget that received the key.
    QWidget *target = top->focusWidget() ? top->focusWidget() : top;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    return target;
}

DeskRaceOutcome raceTwoDesks(ShellFixture &client, const DeskRace &race)
{
    const auto openDesk = [](const QString &name) {
        QSqlDatabase db
            = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
        db.open();
        return db;
    };
    DeskRaceOutcome outcome;
    {
        // This block ends before removeDatabase below, which needs every QSqlDatabase handle on
        // the connection gone.
        QSqlDatabase a = openDesk(QStringLiteral("deskA"));
        QSemaphore bStarted;
        QThread *deskB = QThread::create([&] {
            {
                QSqlDatabase b = openDesk(QStringLiteral("deskB"));
                if (race.readFirst)
                    race.readFirst(b);
                // Released after readFirst, so desk A cannot commit before desk B has read the
                // state without A's post.
                bStarted.release();
                b.transaction();
                outcome.errorB = race.postB(b);
                b.commit();
                b.close();
            }
        });
        a.transaction();
        outcome.errorA = race.postA(a);
        deskB->start();
        bStarted.acquire();
        // Polls until exactly one session waits on a lock. A timeout only leaves bWaited false,
        // and the commit below still runs.
        outcome.bWaited = QTest::qWaitFor([&] {
            return rows(QStringLiteral("select count(*) from pg_stat_activity where "
                                       "datname=current_database() and wait_event_type='Lock'"),
                        {}, client.db().fixture())
                == QStringList {QStringLiteral("1")};
        });
        // Must come before the wait on the thread: desk B may be blocked on a lock that only this
        // commit frees.
        a.commit();
        deskB->wait();
        delete deskB;
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("deskA"));
    QSqlDatabase::removeDatabase(QStringLiteral("deskB"));
    return outcome;
}

QString money(double amount)
{
    return formatValue(amount, DisplayFormat::Money);
}

} // namespace lumbara::test
