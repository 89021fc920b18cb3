#pragma once

#include "base/rupiah.h"

#include <QDialog>
#include <QHash>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class MoneyEdit;
class PaymentAmount;
class PaymentDeskContext;
class WindowContext;

// "Transaksi Pembayaran Bulanan": the twelve months of the year for one monthly type of the
// desk's student. Ticking a month pays what is left of that month's obligations; unticking a
// month ticked in this window cancels that payment; paid months are ticked and greyed.
class Tftransaksibulanan : public QDialog
{
    Q_OBJECT
public:
    Tftransaksibulanan(WindowContext &context, PaymentDeskContext &desk, QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    QCheckBox *monthBox(int kodebulan) const { return m_months.value(kodebulan - 1); }
    QLineEdit *kitchenBox() const { return m_dapur; }
    Dataset *obligations() const { return m_obligations; }
    Dataset *paid() const { return m_paid; }

    void typeChosen();
    void monthClicked(int kodebulan, bool checked);
    void potongan();

private:
    qint64 currentType() const;
    void loadObligations(qint64 kodebulan);
    void loadPaid();

    WindowContext &m_context;
    PaymentDeskContext &m_desk;
    Dataset *m_obligations;
    Dataset *m_paid;
    LookupCombo *m_type = nullptr;
    QLineEdit *m_dapur = nullptr;
    QVector<QCheckBox *> m_months;
    // The line posted in this window for each month ticked here, so unticking takes back
    // exactly that line.
    QHash<qint64, qint64> m_postedHere;
};

// "Transaksi Bulanan": any amount up to the remainder, by default the remainder, on one month of
// one monthly type of the desk's student. What the server refuses (more than is owed now,
// nothing owed) is said, and the proposal is read again.
class Tftransaksisisabulanan : public QDialog
{
    Q_OBJECT
public:
    Tftransaksisisabulanan(WindowContext &context, PaymentDeskContext &desk,
                           QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    LookupCombo *monthBox() const { return m_month; }
    MoneyEdit *amountBox() const { return m_besar; }
    Dataset *obligations() const { return m_obligations; }
    Dataset *paid() const { return m_paid; }

    void typeChosen();
    void monthChosen();
    void bayar();

private:
    qint64 currentType() const;
    qint64 currentMonth() const;
    void loadObligations();
    void loadPaid();
    // What is still owed on the chosen type and month, as the server computes it now.
    Rupiah remainder();

    WindowContext &m_context;
    PaymentDeskContext &m_desk;
    Dataset *m_obligations;
    Dataset *m_paid;
    LookupCombo *m_type = nullptr;
    LookupCombo *m_month = nullptr;
    MoneyEdit *m_besar = nullptr;
    PaymentAmount *m_amount = nullptr;
};

} // namespace lumbara
