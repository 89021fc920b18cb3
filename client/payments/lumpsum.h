#pragma once

#include "base/rupiah.h"
#include "context/sessioncontext.h"
#include "payments/paymentdesk.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace lumbara {

class Dataset;

// A lump sum at the desk ("Bayar Total"): the server shares the amount received over the desk
// student's open obligations and posts the lines the cashier confirms.

// Opens the server's proposal for the amount received into a dataset: one row per open
// obligation (kunci, jenispembayaran, rincian, kodejenispembayaran, kodebulan,
// kodeuraianpembayaran, sisa, bayar, terutang) in the order the money goes. order lists line
// keys (kunci) the cashier put first; fixed holds the amounts the cashier typed for lines.
void openLumpSumProposal(Dataset &proposal, const SessionContext &session, PaymentDeskContext &desk,
                         Rupiah received, const QStringList &order = {},
                         const QHash<QString, Rupiah> &fixed = {});

struct LumpSumLine
{
    qint64 kodejenispembayaran = 0;
    qint64 kodebulan = 0;
    qint64 kodeuraianpembayaran = 0;
    Rupiah amount;
};

// Where the money left after the lines goes: back as change, into the student's savings, or
// onto the receipt as a voluntary payment of a voluntary type.
enum class LumpSumRest { Change, Savings, Voluntary };

struct PostedLumpSum
{
    PaymentHeader header;
    Rupiah change;
};

// The lines with an amount of a proposal, in its order.
QVector<LumpSumLine> linesToPay(const Dataset &proposal);

// Posts the lines under the desk's header in one statement, through the desk's posting
// functions (the server refuses the whole when one line is refused), and the rest where the
// cashier said; then the desk shows the header used and re-reads its list.
PostedLumpSum postLumpSum(const SessionContext &session, PaymentDeskContext &desk, Rupiah received,
                          const QVector<LumpSumLine> &lines, LumpSumRest rest,
                          qint64 voluntaryType = 0);

} // namespace lumbara
