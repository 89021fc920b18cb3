#pragma once

#include "base/rupiah.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class LookupCombo;
class MoneyEdit;
class PaymentAmount;
class PaymentDeskContext;
class WindowContext;

// "Transaksi Per Item": a per-item fee (uniforms, books) of the desk's student, item by item.
// The remainder of the item is proposed; the whole bill after discount paid at once is a cash
// payment, any other amount a numbered part payment. The item "-" shown first is no item to pay
// for. What the server refuses (more than is owed now, nothing owed) is said, and the proposal
// is read again.
class Tftransaksiperitem : public QDialog
{
    Q_OBJECT
public:
    Tftransaksiperitem(WindowContext &context, PaymentDeskContext &desk, QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    LookupCombo *itemBox() const { return m_item; }
    MoneyEdit *amountBox() const { return m_besar; }
    Dataset *items() const { return m_items; }
    Dataset *obligations() const { return m_obligations; }
    Dataset *paid() const { return m_paid; }

    void typeChosen();
    void itemChosen();
    void bayar();
    void potongan();

protected:
    // The voluntary window: every amount through one posting function, no discount, and the
    // paid list read only after a payment.
    Tftransaksiperitem(WindowContext &context, PaymentDeskContext &desk, bool voluntary,
                       QWidget *parent);

private:
    qint64 currentType() const;
    qint64 currentItem() const;
    qint64 studentSchool();
    qint64 year();
    void loadItems(qint64 kodesekolah);
    void loadObligations();
    void loadPaid();
    // What is still owed on the chosen type and item, as the server computes it now.
    Rupiah remainder();

    WindowContext &m_context;
    PaymentDeskContext &m_desk;
    const bool m_voluntary;
    Dataset *m_items;
    Dataset *m_obligations;
    Dataset *m_paid;
    LookupCombo *m_type = nullptr;
    LookupCombo *m_item = nullptr;
    MoneyEdit *m_besar = nullptr;
    PaymentAmount *m_amount = nullptr;
};

} // namespace lumbara
