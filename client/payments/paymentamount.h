#pragma once

#include "base/rupiah.h"

#include <QObject>

class QLabel;

#include <functional>

namespace lumbara {

class MoneyEdit;

// The amount box of a payment window, keyboard first: what the window proposes when the
// cashier chooses what to pay goes in with Enter. After a posting (or a refusal) the box shows
// what is left now, focused and selected, but Enter pays again only once the cashier has typed
// an amount or chosen again: the Enter that follows the one that paid never pays the rest of a
// bill nobody paid. The "Bayar" button pays what is shown, as it always does.
class PaymentAmount : public QObject
{
    Q_OBJECT
public:
    // pay runs on an Enter that may pay, inside guarded().
    PaymentAmount(MoneyEdit *box, std::function<void()> pay);

    // A proposal for what the cashier has just chosen: Enter pays it.
    void propose(Rupiah amount);
    // What is left after a posting or a refusal: Enter waits until the cashier types.
    void showLeft(Rupiah amount);
    // The bill changed under the same choice (a discount): Enter stays as it was.
    void follow(Rupiah amount);

    bool enterPays() const { return m_enterPays; }
    // What is left of the bill, as last proposed or shown ("lblSisa", beside the box's parent):
    // the window puts it in its form as "Sisa :" where an amount is a remainder.
    QLabel *remainderLabel() const { return m_remainder; }

private:
    void showRemainder(Rupiah amount);

    MoneyEdit *m_box;
    QLabel *m_remainder;
    std::function<void()> m_pay;
    bool m_enterPays = false;
};

} // namespace lumbara
