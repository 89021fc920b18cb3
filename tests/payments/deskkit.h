#pragma once

#include <QString>
#include <QStringList>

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

} // namespace lumbara::test
