#pragma once

#include "payments/paymentdesk.h"
#include "printing/report.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class StudentCardBox;
class WindowContext;
struct PickedStudent;

// "Transaksi Pembayaran", the cashier's desk: the student scanned or picked, the date, the
// transaction number of his day "Ke" and the receipt number, the lines paid under it, the
// receipt, the payment notice to the guardian, and cancelling one line after the password.
// The payment windows open over it and post into its transaction.
class Tftransaksipembayaran : public QDialog, public PaymentDeskContext
{
    Q_OBJECT
public:
    explicit Tftransaksipembayaran(WindowContext &context, QWidget *parent = nullptr);

    StudentCardBox *cardBox() const { return m_card; }
    QLabel *cardStateLabel() const { return m_cardState; }
    DateEdit *dateBox() const { return m_tanggal; }
    QSpinBox *keBox() const { return m_ke; }
    QLineEdit *receiptBox() const { return m_nokwitansi; }
    Dataset *lines() const { return m_lines; }
    DataGrid *grid() const { return m_grid; }
    QPushButton *monthlyButton() const { return m_btnBulanan; }
    QPushButton *printButton() const { return m_btnPrint; }

    void baru();
    void loadBarcode(const QString &barcode);
    void loadPicked(const PickedStudent &student);
    void batal();
    void print();
    void printSms();
    void openMonthly();
    void openRemainder();
    void openInstallment();
    void openPerItem();
    void openVoluntary();
    void openLumpSum();

    printing::Report receipt() const;
    // The notice "Print+SMS" sends, for what the desk shows.
    QString notice();

    // PaymentDeskContext
    Dataset &student() override { return *m_siswa; }
    QDate transactionDate() const override;
    qint64 transactionNumber() const override;
    QString receiptNumber() const override;
    QString sessionToken() const override { return m_sesi; }
    void headerUsed(qint64 ke, const QString &nokwitansi) override;
    void refreshLines() override;

private:
    // Opens a payment window over the desk; when it closed having paid, "Print" has the focus.
    void openPayment(QDialog *window);
    // The card box takes the next scan (its old text selected, so the scan replaces it).
    void readyForNextCard();
    void studentLoaded();
    void computeKe();
    void computeReceiptNumber();
    bool hasStudent();

    WindowContext &m_context;
    // Made when the desk opens and kept for its life ("Baru" included): the headers this desk
    // adds to are its own, even under a login that is open at another desk too.
    const QString m_sesi;
    Dataset *m_siswa;
    Dataset *m_lines;
    StudentCardBox *m_card = nullptr;
    // Under the card box: says when a scanned card names no student ("lblKartu").
    QLabel *m_cardState = nullptr;
    DateEdit *m_tanggal = nullptr;
    QSpinBox *m_ke = nullptr;
    QLineEdit *m_nokwitansi = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_btnBulanan = nullptr;
    QPushButton *m_btnPrint = nullptr;
};

} // namespace lumbara
