/*
 * Posts and cancels payment lines through server functions, and builds the label and notice text
 * that go with a payment. Both posting routines take the same path: the desk's student and
 * transaction fields go to ensurePaymentHeader, the line is posted under the header it returns
 * within one transaction, and only then is the desk told the header and asked to reload. Part
 * payments also read the bill first, to choose the function. Cancelling takes two steps: cancelKey
 * turns a typed password into an accepted key, and cancelPaymentLine passes it on.
 */
#include "payments/paymentdesk.h"

#include "base/passwordhash.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/guardpassword.h"
#include "widgets/lookupcombo.h"
#include "widgets/prompt.h"

#include <QLabel>
#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace lumbara {

// The text is filled once from the row as it stands, so the label does not follow a later change
// of student. With no student the label is still returned, without text. The parent owns it.
QLabel *payingStudentLabel(PaymentDeskContext &desk, QWidget *parent)
{
    Dataset &s = desk.student();
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblSiswa"));
    if (!s.isEmpty())
        label->setText(QStringLiteral("Siswa : %1    No. Induk : %2    Kelas : %3")
                           .arg(s.value(QStringLiteral("nama")).toString().trimmed(),
                                s.value(QStringLiteral("noinduk")).toString().trimmed(),
                                s.value(QStringLiteral("skelas")).toString().trimmed()));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Counts the rows with a nonzero kode and chooses only when there is exactly one. With kodes 0, 5
// row 1 is chosen; with 0, 5, 7 the loop leaves at row 2 and the choice stays as it was.
void chooseOnlyType(LookupCombo &types)
{
    Dataset *list = types.list();
    if (!list || !list->isOpen())
        return;
    int only = -1;
    for (int r = 0; r < list->recordCount(); ++r) {
        // A null kode also converts to 0, so such a row is passed over like the empty one.
        if (list->valueAt(r, QStringLiteral("kode")).toLongLong() == 0)
            continue;
        // A second real type means the cashier has to pick.
        if (only >= 0)
            return;
        only = r;
    }
    if (only >= 0)
        types.choose(only);
}

// Read from the desk's row at each call, so it follows the student shown.
qint64 PaymentDeskContext::kodeperiode()
{
    Dataset &s = student();
    return s.isEmpty() ? 0 : s.value(QStringLiteral("kode")).toLongLong();
}

// Sends the Ke the desk proposes and returns the one the server settled on; the two can differ, so
// callers pass the returned values on to headerUsed.
PaymentHeader ensurePaymentHeader(const SessionContext &session, PaymentDeskContext &desk)
{
    Dataset &s = desk.student();
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select kode, ke, nokwitansi from func_ensure_payment_header("
                                "cast(:sekolah as bigint), cast(:thn as bigint), "
                                "cast(:periode as bigint), cast(:tgl as date), "
                                "cast(:ke as bigint), cast(:user as bigint), "
                                "cast(:sesi as text))"),
                 {{QStringLiteral("sekolah"), session.kodesekolah},
                  {QStringLiteral("thn"), s.value(QStringLiteral("kodethnpelajaran"))},
                  {QStringLiteral("periode"), desk.kodeperiode()},
                  {QStringLiteral("tgl"), desk.transactionDate()},
                  {QStringLiteral("ke"), desk.transactionNumber()},
                  {QStringLiteral("user"), session.kodeuser},
                  {QStringLiteral("sesi"), desk.sessionToken()}});
    // The exception leaves the caller's transaction block too, so no line is posted and the desk
    // is not told of a header.
    if (!q.next())
        throw DbError(QStringLiteral("Transaksi tidak dapat dibuat"));
    // Taken by position: the order must stay that of the select list, kode, ke, nokwitansi.
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()};
}

// An error inside the transaction skips the two desk calls at the end, so the desk keeps what it
// showed before.
PostedPayment postMonthlyPayment(const SessionContext &session, PaymentDeskContext &desk,
                                 const MonthlyPosting &posting)
{
    Dataset &s = desk.student();
    const qint64 sekolah = session.kodesekolah;
    const QVariant thn = s.value(QStringLiteral("kodethnpelajaran"));
    const qint64 periode = desk.kodeperiode();
    // Declared outside the block and filled by reference, because the header is still needed once
    // the transaction is over.
    PostedPayment posted;
    runInTransaction([&] {
        posted.header = ensurePaymentHeader(session, desk);
        Params params {{QStringLiteral("sekolah"), sekolah},
                       {QStringLiteral("thn"), thn},
                       {QStringLiteral("periode"), periode},
                       {QStringLiteral("header"), posted.header.kode},
                       {QStringLiteral("root"), posting.koderoot},
                       {QStringLiteral("jenis"), posting.kodejenispembayaran},
                       {QStringLiteral("bulan"), posting.kodebulan},
                       {QStringLiteral("besar"), posting.amount.toDouble()}};
        // Both functions take the same arguments in the same order, so only the name changes.
        const QString function = posting.isdapur ? QStringLiteral("func_input_pembayaran_dapur")
                                                 : QStringLiteral("func_input_pembayaran_bulanan");
        // Cast, so the eight- and nine-argument forms are told apart by their count alone.
        QString args = QStringLiteral(
            "cast(:sekolah as bigint), cast(:thn as bigint), cast(:periode as bigint), "
            "cast(:header as bigint), cast(:root as bigint), cast(:jenis as bigint), "
            "cast(:bulan as bigint), cast(:besar as double precision)");
        // The function takes its arguments by position, so the key has to come first in the text;
        // the bound values go by name and may be added in any order.
        if (posting.lineKey) {
            args.prepend(QStringLiteral("cast(:kode as bigint), "));
            params.insert(QStringLiteral("kode"), nextKey(QStringLiteral("tdtransaksi")));
        }
        posted.kodedtransaksi
            = scalar(QStringLiteral("select %1(%2)").arg(function, args), params).toLongLong();
    });
    // Told only after the transaction has ended, so the desk does not show a receipt number that
    // was rolled back.
    desk.headerUsed(posted.header.ke, posted.header.nokwitansi);
    desk.refreshLines();
    return posted;
}

// postPartPayment calls this with month 0 for the bill of an installment type.
MonthRemainder monthRemainder(qint64 kodesekolah, qint64 kodethnpelajaran, qint64 kodeperiode,
                              qint64 kodejenispembayaran, qint64 kodebulan)
{
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select tagihan, sisa from qrsisapembayaranbulanan where "
                                "kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                                "kodeperiode=:periode and kodejenispembayaran=:jenis and "
                                "kodebulan=:bulan"),
                 {{QStringLiteral("sekolah"), kodesekolah},
                  {QStringLiteral("thn"), kodethnpelajaran},
                  {QStringLiteral("periode"), kodeperiode},
                  {QStringLiteral("jenis"), kodejenispembayaran},
                  {QStringLiteral("bulan"), kodebulan}});
    // No row means no obligation: hasObligation stays false, which callers can tell apart from a
    // bill that is fully paid.
    if (!q.next())
        return {};
    return {true, Rupiah::of(q.value(0)), Rupiah::of(q.value(1))};
}

// Same result as monthRemainder, but narrowed by item within month 0; here too a missing row gives
// hasObligation false.
MonthRemainder itemRemainder(qint64 kodesekolah, qint64 kodethnpelajaran, qint64 kodeperiode,
                             qint64 kodejenispembayaran, qint64 kodeuraianpembayaran)
{
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select tagihan, sisa from qrsisapembayaranperitem where "
                                "kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                                "kodeperiode=:periode and kodejenispembayaran=:jenis and "
                                "kodebulan=0 and kodeuraianpembayaran=:uraian"),
                 {{QStringLiteral("sekolah"), kodesekolah},
                  {QStringLiteral("thn"), kodethnpelajaran},
                  {QStringLiteral("periode"), kodeperiode},
                  {QStringLiteral("jenis"), kodejenispembayaran},
                  {QStringLiteral("uraian"), kodeuraianpembayaran}});
    if (!q.next())
        return {};
    return {true, Rupiah::of(q.value(0)), Rupiah::of(q.value(1))};
}

// Works in a fixed order inside one transaction: header, part number, bill, posting, then the
// stored number. The bill must be read before the posting, since it decides which function is
// called.
PostedPart postPartPayment(const SessionContext &session, PaymentDeskContext &desk,
                           const PartPosting &posting)
{
    Dataset &s = desk.student();
    const qint64 thn = s.value(QStringLiteral("kodethnpelajaran")).toLongLong();
    const qint64 periode = desk.kodeperiode();
    const bool installment = posting.kind == PartKind::Installment;
    PostedPart part;
    runInTransaction([&] {
        part.posted.header = ensurePaymentHeader(session, desk);
        Params params {{QStringLiteral("sekolah"), posting.kodesekolah},
                       {QStringLiteral("thn"), thn},
                       {QStringLiteral("periode"), periode},
                       {QStringLiteral("jenis"), posting.kodejenispembayaran}};
        // The number as the windows read it; the server counts again under its lock.
        const QString counted = installment
            ? QStringLiteral("select count(kodejenispembayaran)+1 as genkode from qrviewangsuran "
                             "where kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                             "kodeperiode=:periode and kodejenispembayaran=:jenis")
            : QStringLiteral("select count(kodeuraianpembayaran)+1 as genkode from qrviewperitem "
                             "where kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                             "kodeperiode=:periode and kodejenispembayaran=:jenis and "
                             "kodeuraianpembayaran=:uraian");
        // Only the per-item and voluntary statements name :uraian, both in the count and in the
        // posting call.
        if (!installment)
            params.insert(QStringLiteral("uraian"), posting.kodeuraianpembayaran);
        // With two earlier parts the count gives 3; with none it gives 1. This is only what is
        // sent along, and the number reported back is read from the stored line below.
        const qint64 number = scalar(counted, params).toLongLong();

        // Only the whole bill after discount paid in one go is a cash payment.
        if (posting.kind != PartKind::Voluntary) {
            // The comparison is with tagihan, not sisa: on a bill of 500,000 with 200,000 already
            // paid, paying the remaining 300,000 is still a part. Without hasObligation, a missing
            // row's default amount could match an amount of zero. Voluntary payments skip this, so
            // whole stays false.
            const MonthRemainder bill = installment
                ? monthRemainder(posting.kodesekolah, thn, periode, posting.kodejenispembayaran, 0)
                : itemRemainder(posting.kodesekolah, thn, periode, posting.kodejenispembayaran,
                                posting.kodeuraianpembayaran);
            part.whole = bill.hasObligation && posting.amount == bill.tagihan;
        }
        QString function;
        // Each kind needs a case here: one without would leave the name empty and the select below
        // without a function to call.
        switch (posting.kind) {
        case PartKind::Installment:
            function = part.whole ? QStringLiteral("func_input_pembayaran_angsuran_cash")
                                  : QStringLiteral("func_input_pembayaran_angsuran");
            break;
        case PartKind::PerItem:
            function = part.whole ? QStringLiteral("func_input_pembayaran_peritem_cash")
                                  : QStringLiteral("func_input_pembayaran_peritem");
            break;
        case PartKind::Voluntary:
            function = QStringLiteral("func_input_pembayaran_sukarela");
            break;
        }
        // Added after the count has run, because only the posting call uses these four.
        params.insert(QStringLiteral("header"), part.posted.header.kode);
        params.insert(QStringLiteral("root"), posting.koderoot);
        params.insert(QStringLiteral("besar"), posting.amount.toDouble());
        params.insert(QStringLiteral("ke"), number);
        // The literal 0 sits where the monthly call passes its month. The forms differ only in the
        // item, which stands before the amount for per-item and voluntary payments.
        const QString args = installment
            ? QStringLiteral("cast(:sekolah as bigint), cast(:thn as bigint), "
                             "cast(:periode as bigint), cast(:header as bigint), "
                             "cast(:root as bigint), cast(:jenis as bigint), 0, "
                             "cast(:besar as double precision), cast(:ke as bigint)")
            : QStringLiteral("cast(:sekolah as bigint), cast(:thn as bigint), "
                             "cast(:periode as bigint), cast(:header as bigint), "
                             "cast(:root as bigint), cast(:jenis as bigint), 0, "
                             "cast(:uraian as bigint), cast(:besar as double precision), "
                             "cast(:ke as bigint)");
        part.posted.kodedtransaksi
            = scalar(QStringLiteral("select %1(%2)").arg(function, args), params).toLongLong();
        // Read back within the same transaction, because the server's own count may differ from
        // the number sent when another desk posted a part in between.
        part.number = scalar(QStringLiteral("select angsuranke from tdtransaksi where kode=:kode"),
                             {{QStringLiteral("kode"), part.posted.kodedtransaksi}})
                          .toLongLong();
    });
    desk.headerUsed(part.posted.header.ke, part.posted.header.nokwitansi);
    desk.refreshLines();
    return part;
}

// The cash book is checked first so the cashier gets a plain message instead of a database error.
// True means only that the cancelling call returned; its result is not looked at.
bool cancelPaymentLine(qint64 kodedtransaksi, const QString &key, const QString &sessionToken)
{
    const QVariant posted
        = scalar(QStringLiteral("select ispost from tdtransaksi where kode=:kode"),
                 {{QStringLiteral("kode"), kodedtransaksi}});
    // A null ispost reads as false, so the decision is then left to the server function.
    if (posted.toBool()) {
        prompt().warning(QStringLiteral("Transaksi Sudah Diposting Ke Buku Kas, Tidak Dapat "
                                        "Dibatalkan"));
        return false;
    }
    // An empty key goes as a typed null, not as empty text, which is how a cancellation without a
    // password is told from one with a key.
    scalar(
        QStringLiteral("select func_batal_pembayaran(cast(:kode as bigint), "
                       "cast(:kunci as text), cast(:sesi as text))"),
        {{QStringLiteral("kode"), kodedtransaksi},
         {QStringLiteral("kunci"), key.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : key},
         {QStringLiteral("sesi"), sessionToken}});
    return true;
}

// A non-empty result is meant to be handed to cancelPaymentLine as its key. Callers must test for
// empty first, since that function takes an empty key as no password given.
QString cancelKey(const QString &typed)
{
    // The server keeps the key; the window gets the setting to derive one from.
    const QString setting
        = scalar(QStringLiteral("select func_setelan_sandi('batal_password')")).toString();
    // Without a setting no key can be derived, so the typed text goes to verifyWithoutAccount and
    // the answer is the same empty key as for a wrong password.
    if (setting.isEmpty()) {
        verifyWithoutAccount(typed);
        return {};
    }
    // The check below sends this derived key, not the text that was typed.
    const QString key = passwordKey(setting, typed);
    // Checked as a statement of its own, so the server's count of wrong passwords and its
    // record of the refusal stay, whatever follows.
    if (scalar(QStringLiteral("select func_cek_sandi('batal_password', :kunci)"),
               {{QStringLiteral("kunci"), key}})
            .toBool())
        return key;
    // A wrong password is met with silence, as ever; a person locked out is told until when.
    const QString locked = lockedOutMessage();
    // The message is empty unless a lockout is in force, so a plain wrong password ends here
    // without a prompt.
    if (!locked.isEmpty())
        prompt().warning(locked);
    return {};
}

namespace {

// A text of the data as one field of one line of the notice.
QString noticeField(QString text)
{
    // The pair CR LF is replaced before the single characters, or it would leave two blanks.
    // "A|B", CR LF, "C" becomes "A/B C".
    text.replace(u'|', u'/');
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

// Every text from the caller passes through noticeField, so the only bars and line ends in the
// result are those written here.
QString paymentNotice(const QString &noinduk, const QString &nama, const QString &nohpwali,
                      const QStringList &lines, Rupiah total)
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList body {QStringLiteral("|Telah Melakukan Pembayaran:")};
    for (const QString &line : lines)
        body << noticeField(line);
    // The heading starts with a bar, so trimming acts on the tail: empty last lines go, and the
    // total follows directly. With no lines only the heading is left.
    const QString text = body.join(crlf).trimmed();
    // "#,###": whole rupiah grouped in thousands; nothing at all for 0.
    const QString amount = total == Rupiah() ? QString() : QLocale().toString(total.value());
    // An empty field still keeps its two bars, so the fields after it hold their place. A total of
    // 0 ends the notice with "Total Pembayaran : |"; otherwise the grouping sign is that of the
    // default locale.
    return QStringLiteral("|") + noticeField(noinduk) + QStringLiteral("| |") + noticeField(nama)
        + QStringLiteral("| |") + noticeField(nohpwali) + QStringLiteral("|") + crlf + text + crlf
        + QStringLiteral("Total Pembayaran : ") + amount + QStringLiteral("|") + crlf;
}

} // namespace lumbara
