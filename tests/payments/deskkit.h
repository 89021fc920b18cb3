#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QWidget;

namespace lumbara {
class LookupCombo;
class Tftransaksipembayaran;
} // namespace lumbara

namespace lumbara::test {

class ShellFixture;

// What the payment suites do at the desk as a cashier would.

// Chooses the entry of a list box whose row has that key value.
void choose(LookupCombo *box, const char *key, qint64 value);
// Opens the desk ("Transaksi Pembayaran") and scans the student's card; null when the command
// opened nothing.
Tftransaksipembayaran *scanAtDesk(ShellFixture &client, const QString &barcode);
// The desk's lines of the day, "ket1|total" each.
QStringList deskLines(Tftransaksipembayaran *desk);
// The texts of the receipt that "Print" shows, its preview closed again.
QStringList receiptTexts(ShellFixture &client, Tftransaksipembayaran *desk);
// A key pressed as a person's would land: on the focused widget of the window on top (the
// desk or the last window the client opened that still shows), made the active window first.
QWidget *pressOnTop(ShellFixture &client, QWidget *desk, int key,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// An amount as the windows show money ("Rp1.250.000").
QString money(double amount);

// Two desks at one moment, each on a connection of its own: desk A posts inside a transaction
// it keeps open; desk B (on another thread, after `readFirst` when given) posts and so waits for
// the lock desk A holds on the student; then desk A commits and desk B ends. Each post answers
// the server's error text, empty when it went through.
struct DeskRace
{
    std::function<QString(QSqlDatabase &)> postA;
    std::function<QString(QSqlDatabase &)> postB;
    std::function<void(QSqlDatabase &)> readFirst;
};
struct DeskRaceOutcome
{
    QString errorA;
    QString errorB;
    // Desk B was seen waiting on a lock before desk A committed.
    bool bWaited = false;
};
DeskRaceOutcome raceTwoDesks(ShellFixture &client, const DeskRace &race);

} // namespace lumbara::test
