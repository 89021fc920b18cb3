/*
 * Keeps a remainder label and an amount box in step and decides whether Enter in the box pays.
 * propose arms Enter, showLeft disarms it until the amount is edited, and follow leaves it as it
 * was.
 */
#include "payments/paymentamount.h"

#include "data/dberror.h"
#include "printing/reportformat.h"
#include "widgets/moneyedit.h"

#include <QLabel>

namespace lumbara {

PaymentAmount::PaymentAmount(MoneyEdit *box, std::function<void()> pay)
    : QObject(box)
    , m_box(box)
    , m_remainder(new QLabel(box->parentWidget()))
    , m_pay(std::move(pay))
{
    m_remainder->setObjectName(QStringLiteral("lblSisa"));
    showRemainder(Rupiah());
    connect(box, &QLineEdit::returnPressed, this, [this] {
        if (m_enterPays)
            guarded(m_pay);
    });
    connect(box, &MoneyEdit::valueEdited, this, [this] { m_enterPays = true; });
}

void PaymentAmount::showRemainder(Rupiah amount)
{
    m_remainder->setText(printing::formatMoney(amount));
}

void PaymentAmount::propose(Rupiah amount)
{
    showRemainder(amount);
    m_box->setValue(amount);
    m_enterPays = true;
}

void PaymentAmount::showLeft(Rupiah amount)
{
    showRemainder(amount);
    m_box->setValue(amount);
    // With Enter disarmed, pressing it again does not pay the amount left; selecting the text lets
    // typing replace it.
    m_enterPays = false;
    m_box->setFocus();
    m_box->selectAll();
}

void PaymentAmount::follow(Rupiah amount)
{
    showRemainder(amount);
    m_box->setValue(amount);
}

} // namespace lumbara
