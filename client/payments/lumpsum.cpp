/*
 * Sends a lump sum to two database functions: one proposes how the money is shared over the
 * obligations, the other posts the lines chosen. openLumpSumProposal fills a dataset, linesToPay
 * turns its rows into lines, and postLumpSum sends lines together with the amount received and the
 * use of the rest. Lists travel as array text, and lists that belong together are matched by
 * position. The desk supplies student, period, date and number, and is updated only after the
 * posting transaction has returned.
 */
#include "payments/lumpsum.h"

#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"

#include <QSqlQuery>

namespace lumbara {

namespace {

// A list bound as one parameter and cast to an array by the statement ("{"a","b"}"). The
// elements are the server's own line keys and whole numbers, never text typed by a user.
QString arrayText(const QStringList &items, bool quote)
{
    // Elements are joined without escaping, so they must hold no double quote or backslash. The
    // numbers 3 and 0 unquoted give {3,0}; an empty list gives {}, an empty array and not null.
    QStringList out;
    for (const QString &item : items)
        out << (quote ? u'"' + item + u'"' : item);
    return u'{' + out.join(u',') + u'}';
}

// The year is read from the desk student's row, not from the session, so proposal and posting take
// it from the same place. A null value becomes 0.
qint64 yearOf(PaymentDeskContext &desk)
{
    return desk.student().value(QStringLiteral("kodethnpelajaran")).toLongLong();
}

} // namespace

void openLumpSumProposal(Dataset &proposal, const SessionContext &session, PaymentDeskContext &desk,
                         Rupiah received, const QStringList &order,
                         const QHash<QString, Rupiah> &fixed)
{
    // A QHash iterates in no fixed order, so key and amount are appended in the same pass:
    // position i of kunci must belong to position i of besar. The order the cashier chose travels
    // separately, in urutan.
    QStringList keys;
    QStringList amounts;
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        keys << it.key();
        amounts << QString::number(it.value().value());
    }
    openQuery(proposal,
              QStringLiteral("select * from func_usulan_bayar_total(cast(:sekolah as bigint), "
                             "cast(:thn as bigint), cast(:periode as bigint), cast(:tgl as date), "
                             "cast(:diterima as double precision), cast(:urutan as text[]), "
                             "cast(:kunci as text[]), cast(:besar as double precision[]))"),
              {{QStringLiteral("sekolah"), session.kodesekolah},
               {QStringLiteral("thn"), yearOf(desk)},
               {QStringLiteral("periode"), desk.kodeperiode()},
               {QStringLiteral("tgl"), desk.transactionDate()},
               {QStringLiteral("diterima"), received.toDouble()},
               {QStringLiteral("urutan"), arrayText(order, true)},
               {QStringLiteral("kunci"), arrayText(keys, true)},
               {QStringLiteral("besar"), arrayText(amounts, false)}});
}

QVector<LumpSumLine> linesToPay(const Dataset &proposal)
{
    QVector<LumpSumLine> lines;
    for (int r = 0; proposal.isOpen() && r < proposal.recordCount(); ++r) {
        const Rupiah amount = Rupiah::of(proposal.valueAt(r, QStringLiteral("bayar")));
        // Rows that get no money are left out, so amounts of 150, 0 and 50 give two lines. A
        // closed dataset gives none.
        if (amount > Rupiah())
            lines.append({proposal.valueAt(r, QStringLiteral("kodejenispembayaran")).toLongLong(),
                          proposal.valueAt(r, QStringLiteral("kodebulan")).toLongLong(),
                          proposal.valueAt(r, QStringLiteral("kodeuraianpembayaran")).toLongLong(),
                          amount});
    }
    return lines;
}

PostedLumpSum postLumpSum(const SessionContext &session, PaymentDeskContext &desk, Rupiah received,
                          const QVector<LumpSumLine> &lines, LumpSumRest rest, qint64 voluntaryType)
{
    // One line is spread over four lists at the same index. Appending to all four for each line
    // keeps them equally long, which the pairing by position depends on.
    QStringList jenis, bulan, uraian, besar;
    for (const LumpSumLine &l : lines) {
        jenis << QString::number(l.kodejenispembayaran);
        bulan << QString::number(l.kodebulan);
        uraian << QString::number(l.kodeuraianpembayaran);
        besar << QString::number(l.amount.value());
    }
    // Any value other than Change and Savings is sent as sukarela, so a new LumpSumRest value
    // needs its own branch here. voluntaryType is sent in every case, 0 when the caller names
    // none.
    const QString where = rest == LumpSumRest::Change ? QStringLiteral("kembali")
        : rest == LumpSumRest::Savings                ? QStringLiteral("tabungan")
                                                      : QStringLiteral("sukarela");
    const Params params {{QStringLiteral("sekolah"), session.kodesekolah},
                         {QStringLiteral("thn"), yearOf(desk)},
                         {QStringLiteral("periode"), desk.kodeperiode()},
                         {QStringLiteral("tgl"), desk.transactionDate()},
                         {QStringLiteral("ke"), desk.transactionNumber()},
                         {QStringLiteral("user"), session.kodeuser},
                         {QStringLiteral("sesi"), desk.sessionToken()},
                         {QStringLiteral("diterima"), received.toDouble()},
                         {QStringLiteral("jenis"), arrayText(jenis, false)},
                         {QStringLiteral("bulan"), arrayText(bulan, false)},
                         {QStringLiteral("uraian"), arrayText(uraian, false)},
                         {QStringLiteral("besar"), arrayText(besar, false)},
                         {QStringLiteral("sisa"), where},
                         {QStringLiteral("sukarela"), voluntaryType}};
    PostedLumpSum posted;
    runInTransaction([&] {
        QSqlQuery q;
        runStatement(
            q,
            QStringLiteral(
                "select kode, ke, nokwitansi, kembali from func_bayar_total("
                "cast(:sekolah as bigint), cast(:thn as bigint), cast(:periode as bigint), "
                "cast(:tgl as date), cast(:ke as bigint), cast(:user as bigint), "
                "cast(:sesi as text), cast(:diterima as double precision), "
                "cast(:jenis as bigint[]), cast(:bulan as bigint[]), "
                "cast(:uraian as bigint[]), cast(:besar as double precision[]), "
                "cast(:sisa as text), cast(:sukarela as bigint))"),
            params);
        if (!q.next())
            throw DbError(QStringLiteral("Pembayaran tidak dapat dicatat"));
        // Read by position, so this must follow the column order of the select: kode, ke,
        // nokwitansi, then kembali.
        posted.header = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()};
        posted.change = Rupiah::of(q.value(3));
    });
    // Not reached when the posting throws, so the desk keeps its header and list then. The number
    // handed back is the one the database returned, which need not be the one sent as ke.
    desk.headerUsed(posted.header.ke, posted.header.nokwitansi);
    desk.refreshLines();
    return posted;
}

} // namespace lumbara
