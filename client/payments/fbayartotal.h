#pragma once

#include "base/rupiah.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class MoneyEdit;
class PaymentDeskContext;
class WindowContext;

// "Bayar Total": the cashier types what the parent hands over; the server shares it over the
// student's open obligations (arrears first, the types in their set order, the oldest month
// first) and the window shows each line with what it pays and what stays owed. The cashier may
// move a line up or down and fix a line's amount; the rest of the money follows the order.
// "Bayar" posts every line with an amount under the desk's header in one statement, through the
// desk's posting functions; what is left goes back as change, into the student's savings or
// onto the receipt as a voluntary payment. A refusal is said and the proposal is read again.
class Tfbayartotal : public QDialog
{
    Q_OBJECT
public:
    // Where the money left after the lines goes (the order of the "Sisa Uang :" box).
    enum Leftover { Change, Savings, Voluntary };

    Tfbayartotal(WindowContext &context, PaymentDeskContext &desk, QWidget *parent = nullptr);

    MoneyEdit *receivedBox() const { return m_diterima; }
    MoneyEdit *lineAmountBox() const { return m_baris; }
    Dataset *proposal() const { return m_usulan; }
    DataGrid *grid() const { return m_grid; }
    QComboBox *leftoverBox() const { return m_sisaKe; }
    LookupCombo *voluntaryTypeBox() const { return m_sukarela; }
    QPushButton *payButton() const { return m_btnBayar; }

    // Reads the proposal again for the amount received, the order and the fixed amounts.
    void propose();
    // The amount in the line box becomes the selected line's, kept until "Usulan Awal".
    void fixLineAmount();
    void moveLine(int by);
    // Forgets the cashier's order and amounts: the server's proposal again.
    void resetProposal();
    void bayar();

    // What the lines pay, and what is left of the amount received.
    Rupiah allocated() const;
    Rupiah leftover() const;

private:
    void lineChosen();
    void showLeftover();

    WindowContext &m_context;
    PaymentDeskContext &m_desk;
    Dataset *m_usulan;
    Dataset *m_jenisSukarela;
    MoneyEdit *m_diterima = nullptr;
    MoneyEdit *m_baris = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_sisaKe = nullptr;
    LookupCombo *m_sukarela = nullptr;
    QLabel *m_lblSisa = nullptr;
    QPushButton *m_btnBayar = nullptr;
    // The cashier's changes to the server's proposal: the lines' order (their kunci) and the
    // amounts typed for some lines.
    QStringList m_order;
    QHash<QString, Rupiah> m_fixed;
};

} // namespace lumbara
