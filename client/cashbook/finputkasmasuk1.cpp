/*
 * Runs one list window in two forms, receipts or disbursements, with kTexts supplying the texts,
 * the query and the amount field for each. The constructor links the date boxes, list, grid and
 * buttons, then loads the list through tampilkan(). Adding, deleting and posting each come back to
 * tampilkan(), so the grid is read again from the database instead of being patched. hapus() works
 * on the list's current row, while posting() ignores both the row and the dates and covers the
 * session's school. report() and print() use the rows as last loaded.
 */
#include "cashbook/finputkasmasuk1.h"

#include "cashbook/cashbookreport.h"
#include "cashbook/finputkasmasuk2.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "printing/reportpreview.h"
#include "reporting/listreport.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using reporting::ListColumn;

namespace {

// What differs between the two kinds. The grid, its footer sum and the report all take their
// amount from the one field, so the query must return a column of that name.
struct KindText
{
    const char *form;
    const char *title;
    const char *subtitle;
    const char *sql;
    const char *field;
    // Header of the amount column in the grid; the printed list uses heading instead.
    const char *column;
    const char *heading;
    const char *reportTitle;
};
// Indexed directly by Kind, so the order must follow the enum: Masuk is 0 and gives the debet row,
// Keluar is 1 and gives the kredit row.
const KindText kTexts[] = {
    {"finputkasmasuk1", "Input Buku Kas Masuk", "Untuk Memasukkan Pembukuan Buku Kas Masuk",
     "select * from qrbukukas where ismasuk and tgl>=:tgl1 and tgl<=:tgl2", "debet", "Debet (Rp.)",
     "Debet", "BUKU KAS MASUK"},
    {"finputkaskeluar1", "Input Buku Kas Keluar", "Untuk Memasukkan Pembukuan Buku Kas Keluar",
     "select * from qrbukukas where not ismasuk and tgl>=:tgl1 and tgl<=:tgl2", "kredit",
     "Kredit (Rp.)", "Kredit", "BUKU KAS KELUAR"},
};

} // namespace

Tfinputkasmasuk1::Tfinputkasmasuk1(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_list(new Dataset(this))
{
    const KindText &t = kTexts[kind];
    setObjectName(QLatin1String(t.form));
    setWindowTitle(QString::fromUtf8(t.title));
    resize(820, 560);
    auto *frame
        = new WindowFrame(this, QString::fromUtf8(t.title), QString::fromUtf8(t.subtitle),
                          themedIcon("accessories-calculator", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);

    auto *dates = new DateRangeRow(body);
    m_dari = dates->from();
    m_sampai = dates->to();
    column->addLayout(dates);

    const QString amount = QLatin1String(t.field);
    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                           {QStringLiteral("ket3"), QStringLiteral("Keterangan")},
                           {amount, QString::fromUtf8(t.column), DisplayFormat::Money}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *footer = new GridFooter(m_grid, body);
    footer->setSumField(amount);
    column->addWidget(m_grid, 1);
    column->addWidget(footer);

    ButtonRow *buttons = frame->buttons();
    connectGuarded(buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"), "view-refresh",
                                      QStyle::SP_BrowserReload),
                   this, &Tfinputkasmasuk1::tampilkan);
    connectGuarded(
        buttons->addButton("btnTambah", QStringLiteral("Tambah"), "list-add", QStyle::SP_FileIcon),
        this, &Tfinputkasmasuk1::tambah);
    // A saved entry is not changed: a wrong one is removed (while not posted) and entered again.
    buttons->addButton("btnEdit", QStringLiteral("Edit"), "document-properties",
                       QStyle::SP_FileDialogDetailedView);
    connectGuarded(buttons->addButton("btnHapus", QStringLiteral("Hapus"), "edit-delete",
                                      QStyle::SP_TrashIcon),
                   this, &Tfinputkasmasuk1::hapus);
    // Only the receipts window has this button, yet posting() passes no direction: its question
    // shows the totals of both masuk and keluar.
    if (kind == Masuk)
        connectGuarded(buttons->addButton("btnPosting", QStringLiteral("Posting"),
                                          "mail-send-receive", QStyle::SP_DialogApplyButton),
                       this, &Tfinputkasmasuk1::posting);
    connectGuarded(buttons->addButton("btnPrint", QStringLiteral("Print"), "document-print",
                                      QStyle::SP_FileDialogInfoView),
                   this, &Tfinputkasmasuk1::print);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // Stays last, because tampilkan() reads both date boxes and fills the list that the grid was
    // built on.
    guarded([this] { tampilkan(); });
}

void Tfinputkasmasuk1::tampilkan()
{
    // Both bounds are inclusive. A start date later than the end date gives an empty list, since
    // no tgl can meet both conditions.
    openQueryBetween(*m_list, QLatin1String(kTexts[m_kind].sql), m_dari->date(), m_sampai->date());
}

void Tfinputkasmasuk1::tambah()
{
    // The two Kind enums are separate types, so the value is mapped by name and does not depend on
    // their numbering.
    auto *dialog = new Tfinputkasmasuk2(
        m_context, m_kind == Masuk ? Tfinputkasmasuk2::Masuk : Tfinputkasmasuk2::Keluar, this);
    // Connected before the dialog opens so that its save is not missed. The reload keeps the
    // current date range: an entry dated outside it is stored but does not appear in the grid.
    connect(dialog, &Tfinputkasmasuk2::saved, this, [this] { guarded([this] { tampilkan(); }); });
    openModal(dialog);
}

void Tfinputkasmasuk1::hapus()
{
    // Must come before the value() calls below, which read the list's current row and not the
    // grid's selection.
    if (!m_grid->moveToSelectedRow())
        return;
    // Both refusals come before the question, so the user is not asked to confirm a deletion that
    // will be turned down. A student payment is refused here even when it is not posted.
    if (m_list->value(QStringLiteral("ispembayaran")).toBool()) {
        prompt().warning(
            QStringLiteral("Pembayaran siswa hanya dapat dibatalkan dari Transaksi Pembayaran"));
        return;
    }
    if (m_list->value(QStringLiteral("ispost")).toBool()) {
        prompt().warning(QStringLiteral("Data sudah diposting, tidak dapat dihapus"));
        return;
    }
    if (!prompt().confirm(QStringLiteral("Anda Ingin Hapus Data?")))
        return;
    const QVariant line = m_list->value(QStringLiteral("kodedtransaksi"));
    runInTransaction(
        [&] {
            execSql(QStringLiteral("select func_hapus_buku_kas(:kode)"),
                    {{QStringLiteral("kode"), line}});
        },
        [this] { tampilkan(); });
    tampilkan();
}

void Tfinputkasmasuk1::posting()
{
    // Posting cannot be undone: the school's lines not yet posted are counted first, and only
    // those the user was shown are posted (the server takes the newest line key as its limit).
    const qint64 school = m_context.session().kodesekolah;
    // The query returns one row with the count, the two totals and the key limit; the values are
    // read by position, so the column order in the select matters.
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select jumlah, masuk, keluar, sampai from "
                                "func_belum_posting(:sekolah)"),
                 {{QStringLiteral("sekolah"), school}});
    // A count of 0 ends here, before any question or transaction.
    if (!q.next() || q.value(0).toLongLong() == 0) {
        prompt().information(QStringLiteral("Tidak ada transaksi yang belum diposting"));
        return;
    }
    const QLocale locale;
    auto money
        = [&](const QVariant &v) { return locale.toCurrencyString(v.toDouble(), QString(), 0); };
    const qint64 lines = q.value(0).toLongLong();
    const QVariant upTo = q.value(3);
    // The first arg() fills %1 with the count; the two-argument arg() then fills %2 and %3 in one
    // pass, so the formatted amounts are not searched for placeholders.
    if (!prompt().confirm(QStringLiteral("Posting %1 transaksi yang belum diposting (masuk %2, "
                                         "keluar %3)?\nTransaksi yang sudah diposting tidak "
                                         "dapat diubah atau dihapus lagi.")
                              .arg(lines)
                              .arg(money(q.value(1)), money(q.value(2)))))
        return;
    // The closing message reports the number the server returns from the posting itself, not the
    // earlier count in lines, as the two calls are separate.
    qint64 posted = 0;
    runInTransaction([&] {
        posted = scalar(QStringLiteral("select jumlah from func_posting_buku_kas(:sekolah, "
                                       ":sampai)"),
                        {{QStringLiteral("sekolah"), school}, {QStringLiteral("sampai"), upTo}})
                     .toLongLong();
    });
    tampilkan();
    prompt().information(QStringLiteral("%1 transaksi diposting").arg(posted));
}

Report Tfinputkasmasuk1::report() const
{
    // The dates are not passed on: the rows are those of the last tampilkan(), so a changed date
    // box has no effect on the report until the list is reloaded. The column fields must exist in
    // the query result.
    const KindText &t = kTexts[m_kind];
    return cashbookReport(
        m_context, *m_list, QString::fromUtf8(t.title), QString::fromUtf8(t.reportTitle),
        {{QStringLiteral("No."), {}, 12},
         {QStringLiteral("Tanggal"), QStringLiteral("tgl"), 28, ListColumn::Centred},
         {QStringLiteral("Keterangan"), QStringLiteral("ket3"), 120, ListColumn::Wrapped},
         {QString::fromUtf8(t.heading), QLatin1String(t.field), 40, ListColumn::Money, true}},
        false);
}

void Tfinputkasmasuk1::print()
{
    // report() has no such check of its own; the preview is skipped here when the list is not open
    // or has no rows.
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
