#pragma once

#include "base/rupiah.h"
#include "printing/report.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lumbara {

class DataGrid;
class Dataset;
class DateEdit;
class LookupCombo;
class MoneyEdit;
class WindowContext;

// "Tutup Kasir Harian": one cashier's day at the desk. "Tampilkan" shows the receipts issued
// (how many, the first and the last number), the payment lines by type, the lines cancelled
// from that day's receipts (who and when), the savings deposits and withdrawals and the cash
// that should be in the drawer. The cashier types the cash counted and sees the difference;
// "Tutup Kasir" stores the closing once (a day already closed shows its closing instead), and
// "Print" prints it on one A4 page with the cashier's and the treasurer's signatures. A user
// closes his own day; a super-user chooses the cashier.
class Tftutupkasir : public QDialog
{
    Q_OBJECT
public:
    explicit Tftutupkasir(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *cashierBox() const { return m_kasir; }
    DateEdit *dateBox() const { return m_tanggal; }
    MoneyEdit *countedBox() const { return m_dihitung; }
    Dataset *summary() const { return m_summary; }
    Dataset *types() const { return m_types; }
    Dataset *cancellations() const { return m_cancelled; }
    // The stored closing of the cashier and day; empty while the day is open.
    Dataset *closing() const { return m_closing; }
    QLabel *differenceLabel() const { return m_selisih; }
    QLabel *stateLabel() const { return m_state; }

    void tampilkan();
    void tutup();
    // A super-user reopens the shown closing (the server records who, when and why).
    void buka();
    void print();
    // The printed closing of what is shown.
    printing::Report report() const;

private:
    qint64 cashier() const;
    // "4 (No. ... s/d ...), 12 baris pembayaran, 1 dibatalkan", or "tidak ada".
    QString receiptsText() const;
    Rupiah expected() const;
    void showDifference();

    WindowContext &m_context;
    Dataset *m_cashiers;
    Dataset *m_summary;
    Dataset *m_types;
    Dataset *m_cancelled;
    Dataset *m_closing;
    LookupCombo *m_kasir = nullptr;
    DateEdit *m_tanggal = nullptr;
    MoneyEdit *m_dihitung = nullptr;
    QLabel *m_receipts = nullptr;
    QLabel *m_savings = nullptr;
    QLabel *m_seharusnya = nullptr;
    QLabel *m_selisih = nullptr;
    QLabel *m_state = nullptr;
    DataGrid *m_typeGrid = nullptr;
    DataGrid *m_cancelGrid = nullptr;
    QPushButton *m_btnTutup = nullptr;
    QPushButton *m_btnBuka = nullptr;
};

} // namespace lumbara
