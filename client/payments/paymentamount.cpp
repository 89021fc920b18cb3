#include "payments/paymentamount.h"

#include "data/dberror.h"
#include "widgets/moneyedit.h"

namespace lumbara {

PaymentAmount::PaymentAmount(MoneyEdit *box, std::function<void()> pay)
    : QObject(box)
    , m_box(box)
    , m_pay(std::move(pay))
{
    connect(box, &QLineEdit::returnPressed, this, [this] {
        if (m_enterPays)
            guarded(m_pay);
    });
    connect(box, &MoneyEdit::valueEdited, this, [this] { m_enterPays = true; });
}

void PaymentAmount::propose(double amount)
{
    m_box->setValue(amount);
    m_enterPays = true;
}

void PaymentAmount::showLeft(double amount)
{
    m_box->setValue(amount);
    m_enterPays = false;
    m_box->setFocus();
    m_box->selectAll();
}

void PaymentAmount::follow(double amount)
{
    m_box->setValue(amount);
}

} // namespace lumbara
