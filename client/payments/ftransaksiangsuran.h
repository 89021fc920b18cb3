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

// "Transaksi Angsuran": an installment fee of the desk's student, paid whole or in parts. The
// remainder is proposed; the whole bill after discount paid at once is a cash payment, any other
// amount a numbered installment. What the server refuses (more than is owed now, nothing owed)
// is said, and the proposal is read again.
class Tftransaksiangsuran : public QDialog
{
    Q_OBJECT
public:
    Tftransaksiangsuran(WindowContext &context, PaymentDeskContext &desk,
                        QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    MoneyEdit *amountBox() const { return m_besar; }
    Dataset *obligations() const { return m_obligations; }
    Dataset *paid() const { return m_paid; }

    void typeChosen();
    void bayar();
    void potongan();

private:
    qint64 currentType() const;
    qint64 studentSchool();
    qint64 year();
    void loadObligations();
    void loadPaid();
    // What is still owed on the chosen type, as the server computes it now.
    Rupiah remainder();

    WindowContext &m_context;
    PaymentDeskContext &m_desk;
    Dataset *m_obligations;
    Dataset *m_paid;
    LookupCombo *m_type = nullptr;
    MoneyEdit *m_besar = nullptr;
    PaymentAmount *m_amount = nullptr;
};

} // namespace lumbara
