#pragma once

#include "base/rupiah.h"
#include "context/sessioncontext.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace lumbara {

class LookupCombo;

class Dataset;

// What the cashier's desk holds while a payment window is open over it: the student shown,
// the transaction date, the number of the day "Ke" and the receipt number. The payment windows
// read it at each posting and tell it which header was used and that its list is stale.
class PaymentDeskContext
{
public:
    virtual ~PaymentDeskContext() = default;

    // One row of qrdaftarsiswa2 (empty when no student is shown).
    virtual Dataset &student() = 0;
    virtual QDate transactionDate() const = 0;
    virtual qint64 transactionNumber() const = 0;
    virtual QString receiptNumber() const = 0;
    // The desk session's own token: the server adds to a header only for the session that made
    // it, so one login at two desks never shares a receipt.
    virtual QString sessionToken() const = 0;
    // The header a posting went under: the desk shows its Ke and receipt number, which differ
    // from what it proposed when another desk took that number for the student meanwhile.
    virtual void headerUsed(qint64 ke, const QString &nokwitansi) = 0;
    // Re-reads the line list after a posting or a cancellation.
    virtual void refreshLines() = 0;

    // The enrolment key of the student shown, 0 when none is.
    qint64 kodeperiode();
};

struct PaymentHeader
{
    qint64 kode = 0;
    qint64 ke = 0;
    QString nokwitansi;
};

// Finds or creates the header of the desk's transaction through the server's header function
// (under a lock on the enrolment), for the desk's session only. Call it inside the transaction
// that posts the line, so a failed posting leaves no header behind.
PaymentHeader ensurePaymentHeader(const SessionContext &session, PaymentDeskContext &desk);

// A monthly posting as the windows make it: the type and month, and the amount. With lineKey
// the client takes the line's key (nextKey) and calls the nine-argument form; otherwise the
// eight-argument form, where the server gives it.
struct MonthlyPosting
{
    qint64 kodejenispembayaran = 0;
    qint64 koderoot = 0;
    bool isdapur = false;
    qint64 kodebulan = 0;
    Rupiah amount;
    bool lineKey = false;
};

struct PostedPayment
{
    PaymentHeader header;
    qint64 kodedtransaksi = 0;
};

// Posts one monthly line under the desk's header, header and line in one transaction; then
// the desk shows the header used and re-reads its list.
PostedPayment postMonthlyPayment(const SessionContext &session, PaymentDeskContext &desk,
                                 const MonthlyPosting &posting);

// The remainder the student still owes for a monthly type's month, and whether there is any
// obligation for it at all.
struct MonthRemainder
{
    bool hasObligation = false;
    Rupiah tagihan;
    Rupiah sisa;
};
MonthRemainder monthRemainder(qint64 kodesekolah, qint64 kodethnpelajaran, qint64 kodeperiode,
                              qint64 kodejenispembayaran, qint64 kodebulan);

// A payment on an installment, per-item or voluntary obligation, as those windows make it.
// kodesekolah is the school the window passes to the posting function.
enum class PartKind { Installment, PerItem, Voluntary };

struct PartPosting
{
    PartKind kind = PartKind::Installment;
    qint64 kodesekolah = 0;
    qint64 kodejenispembayaran = 0;
    qint64 koderoot = 0;
    qint64 kodeuraianpembayaran = 0;
    Rupiah amount;
};

struct PostedPart
{
    PostedPayment posted;
    // The number stored with the line (the server's count under the lock on the enrolment)
    // and whether it went in as the whole bill paid in one go.
    qint64 number = 0;
    bool whole = false;
};

// Posts one such line under the desk's header, header and line in one transaction: the
// installment or part-payment number as the windows read it, the whole-bill function when the
// amount equals the bill after discount (not the rest after earlier parts), the part-payment
// one otherwise; voluntary payments have one function. Then the desk shows the header used and
// re-reads its list.
PostedPart postPartPayment(const SessionContext &session, PaymentDeskContext &desk,
                           const PartPosting &posting);

// The remainder of a per-item or voluntary obligation (type and item, month 0).
MonthRemainder itemRemainder(qint64 kodesekolah, qint64 kodethnpelajaran, qint64 kodeperiode,
                             qint64 kodejenispembayaran, qint64 kodeuraianpembayaran);

// Cancels one payment line by its own key, with the cancel password's key (cancelKey), or
// without one for a line of the desk's own open session (sessionToken: the server takes it
// only for a line this connection posted under a header of that session). False, after the
// warning, when the line is already in the cash book; the database refuses it then too and
// records every cancellation.
bool cancelPaymentLine(qint64 kodedtransaksi, const QString &key, const QString &sessionToken);

// The key of the cancel password derived from what was typed, when the server takes it as
// the cancel password; empty otherwise (after saying so when the person is locked out).
QString cancelKey(const QString &typed);

// The student being paid, named at the top of every payment window (their own windows cover
// the desk): "Siswa : <nama>  No. Induk : <noinduk>  Kelas : <skelas>" (object "lblSiswa").
QLabel *payingStudentLabel(PaymentDeskContext &desk, QWidget *parent);

// A school with a single payment type of the window's kind (besides the list's empty row 0):
// it is chosen at once, as if picked.
void chooseOnlyType(LookupCombo &types);

// The payment notice sent to the guardian, CR LF line ends: "|noinduk| |nama| |nohpwali|",
// "|Telah Melakukan Pembayaran:", one ket1 per line, "Total Pembayaran : " total "|".
// The gateway takes its fields (the phone number among them) between the "|", so no text
// taken from the data carries one: it becomes "/". A line end in it becomes a blank, so each
// line stays what the format says it is.
QString paymentNotice(const QString &noinduk, const QString &nama, const QString &nohpwali,
                      const QStringList &lines, Rupiah total);

} // namespace lumbara
