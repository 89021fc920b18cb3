/*
 * Shows four accounting books in one dialog class, with the kind given at construction deciding
 * the texts, the filter, the columns and the query. tampilkan() fills m_list for that kind, the
 * grid and its footer show it, and report() prints the same rows through cashbookReport(). The
 * kind does not change afterwards, so each switch on it must agree with the widgets the
 * constructor made. The ledger and the balance sheet also state how much is still unposted.
 */
#include "cashbook/fbukukas.h"

#include "cashbook/cashbookreport.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using reporting::ListColumn;

namespace {

struct KindText
{
    const char *form;
    const char *title;
    const char *subtitle;
    const char *heading;
};
// Indexed directly by Kind, so the rows must stay in the order of that enum. A new kind needs a
// row here and a case in each switch below.
const KindText kTexts[] = {
    {"fbukukas", "Buku Kas", "Untuk Melihat Buku Kas", "BUKU KAS"},
    {"fbukujurnal", "Buku Jurnal", "Untuk Melihat Buku Jurnal", "BUKU JURNAL"},
    {"fbukubesar", "Buku Besar", "Untuk Melihat Buku Besar", "BUKU BESAR"},
    {"fneraca", "Neraca", "Untuk Melihat Neraca", "NERACA"},
};

// With suppressed set, a value equal to the one in the row above is not repeated, which makes
// grouped rows easier to read. It suits columns the query sorts or groups by.
ColumnSpec text(const char *field, const char *title, bool suppressed = false)
{
    ColumnSpec c {QLatin1String(field), QString::fromUtf8(title)};
    c.suppressRepeated = suppressed;
    return c;
}

ColumnSpec money(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title), DisplayFormat::Money};
}

} // namespace

Tfbukukas::Tfbukukas(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_list(new Dataset(this))
{
    const KindText &t = kTexts[kind];
    setObjectName(QLatin1String(t.form));
    setWindowTitle(QString::fromUtf8(t.title));
    resize(kind == Neraca ? 1000 : 900, 600);
    auto *frame
        = new WindowFrame(this, QString::fromUtf8(t.title), QString::fromUtf8(t.subtitle),
                          themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);

    // Only the cash book gets a date range and only the journal an account box. tampilkan() uses
    // these widgets solely in the case of the same kind; the other two books have no filter.
    if (kind == BukuKas) {
        auto *dates = new DateRangeRow(body);
        m_dari = dates->from();
        m_sampai = dates->to();
        column->addLayout(dates);
    } else if (kind == Jurnal) {
        // The combo works on the account list shared through the context, not on a copy.
        // tampilkan() reads the chosen account from that dataset's current row.
        m_akun = new LookupCombo(context.lists().adolevel, QStringLiteral("root3"), body);
        m_akun->setObjectName(QStringLiteral("cbPerkiraan"));
        m_akun->setMinimumWidth(280);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Perkiraan :"), body));
        row->addWidget(m_akun);
        row->addStretch(1);
        column->addLayout(row);
    }

    QVector<ColumnSpec> columns;
    switch (kind) {
    case BukuKas:
        columns = {{QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                   text("ket3", "Keterangan"),
                   money("debet", "Debet (Rp.)"),
                   money("kredit", "Kredit (Rp.)")};
        break;
    case Jurnal:
        columns = {text("root3", "Perkiraan", true),
                   text("norek", "Ref.", true),
                   {QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                   text("ket3", "Keterangan"),
                   money("debet", "Debet (Rp.)"),
                   money("kredit", "Kredit (Rp.)")};
        break;
    case BukuBesar:
        columns = {text("root3", "Perkiraan", true), text("norek", "Ref."),
                   text("sekolah", "Sekolah"),       text("jenispembayaran", "Pembukuan"),
                   money("debet", "Debet"),          money("kredit", "Kredit")};
        break;
    case Neraca:
        columns = {text("root1", "Level 1", true), text("root2", "Level 2", true),
                   text("norek", "Ref.", true),    text("root3", "Perkiraan", true),
                   money("debet", "Debet (Rp.)"),  money("kredit", "Kredit (Rp.)")};
        break;
    }
    m_grid = new DataGrid(m_list, columns, body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    // The description takes what the figures leave: "Kredit" shows whole, beside "Debet".
    m_grid->setStretchField(kind == BukuKas || kind == Jurnal ? QStringLiteral("ket3")
                                : kind == BukuBesar           ? QStringLiteral("jenispembayaran")
                                                              : QStringLiteral("root3"));
    auto *footer = new GridFooter(m_grid, body);
    // The names must match the debet and kredit columns, which all four kinds have.
    footer->setSumField(QStringLiteral("debet"));
    footer->setSumField(QStringLiteral("kredit"));
    column->addWidget(m_grid, 1);
    column->addWidget(footer);
    // Stays limited to these two kinds; tampilkan() tests the pointer to decide whether to count
    // the unposted lines.
    if (kind == BukuBesar || kind == Neraca) {
        m_unposted = new QLabel(body);
        m_unposted->setObjectName(QStringLiteral("lblBelumPosting"));
        m_unposted->setWordWrap(true);
        column->addWidget(m_unposted);
    }

    ButtonRow *buttons = frame->buttons();
    connectGuarded(buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"), "view-refresh",
                                      QStyle::SP_BrowserReload),
                   this, &Tfbukukas::tampilkan);
    connectGuarded(buttons->addButton("btnPrint", QStringLiteral("Print"), "document-print",
                                      QStyle::SP_FileDialogInfoView),
                   this, &Tfbukukas::print);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    guarded([this] {
        if (m_kind == Jurnal) {
            // The shared account list keeps this ordering after the window closes.
            Dataset *accounts = m_context.lists().adolevel;
            // The list is opened before a row is chosen, and the row is chosen before tampilkan()
            // runs, so the first journal shown belongs to the account in the box.
            openQuery(*accounts, QStringLiteral("select * from qrrootakuntansi order by kode"));
            if (!accounts->isEmpty())
                m_akun->choose(accounts->currentRow());
        }
        tampilkan();
    });
}

void Tfbukukas::tampilkan()
{
    // The books in the order of the days (a book without an order printed 15/11 before 16/07).
    switch (m_kind) {
    // Both bounds are included, so the same date in both boxes shows that single day. The two
    // codes after tgl give lines of one day a fixed order.
    case BukuKas:
        openQueryBetween(*m_list,
                         QStringLiteral("select * from qrbukukas where tgl>=:tgl1 and tgl<=:tgl2 "
                                        "order by tgl, kodemtransaksi, kode"),
                         m_dari->date(), m_sampai->date());
        break;
    case Jurnal: {
        Dataset *accounts = m_context.lists().adolevel;
        // An empty account list has no current row to read, so the query runs with key 0 instead.
        const QVariant akun
            = accounts->isEmpty() ? QVariant(0) : accounts->value(QStringLiteral("kode"));
        openQuery(*m_list,
                  QStringLiteral("select * from qrbukujurnal where koderoot3=:akun "
                                 "order by koderoot3, tgl, kodemtransaksi, kode"),
                  {{QStringLiteral("akun"), akun}});
        break;
    }
    // The left join keeps ledger lines whose school code has no match; they appear with an empty
    // school.
    case BukuBesar:
        openQuery(*m_list,
                  QStringLiteral("select b.*, s.sekolah from qrbukubesar b "
                                 "left join tmsekolah s on s.kode=b.kodesekolah "
                                 "where b.kode<>0 order by b.kode"));
        break;
    case Neraca:
        openQuery(*m_list, QStringLiteral("select * from qrneraca where kode<>0 order by kode"));
        break;
    }
    if (m_unposted)
        showUnposted();
}

void Tfbukukas::showUnposted()
{
    // The books hold posted lines only: what still waits for posting is said, with its sum.
    Dataset waiting;
    // The dataset is local because the result is needed only for the label. The sum over no rows
    // is null in SQL, and coalesce turns it into 0.
    openQuery(waiting,
              QStringLiteral("select count(*) as n, coalesce(sum(total),0) as total "
                             "from tdtransaksi where not ispost"));
    const qint64 n = waiting.value(QStringLiteral("n")).toLongLong();
    m_unposted->setText(
        n == 0
            ? QStringLiteral("Semua transaksi sudah diposting.")
            : QStringLiteral("Belum diposting (tidak termasuk di sini): %1 baris, %2.")
                  .arg(printing::reportLocale().toString(n),
                       printing::formatMoney(Rupiah::of(waiting.value(QStringLiteral("total"))))));
}

// The columns are set separately from the grid's, because paper has a fixed width: A4 less two
// margins of 5 leaves 200. Each set adds up to that, for example 10 + 26 + 100 + 32 + 32 for the
// cash book. Widening one column means narrowing another. The journal's date and the ledger's
// school are shown in the grid only.
printing::Report Tfbukukas::report() const
{
    const KindText &t = kTexts[m_kind];
    // This column names no field of the query, unlike the others, since it holds the line number.
    const ListColumn no {QStringLiteral("No."), {}, 10};
    const ListColumn debet {QStringLiteral("Debet"), QStringLiteral("debet"), 32, ListColumn::Money,
                            true};
    const ListColumn kredit {QStringLiteral("Kredit"), QStringLiteral("kredit"), 32,
                             ListColumn::Money, true};
    std::vector<ListColumn> columns;
    switch (m_kind) {
    case BukuKas:
        columns = {no,
                   {QStringLiteral("Tanggal"), QStringLiteral("tgl"), 26, ListColumn::Centred},
                   {QStringLiteral("Keterangan"), QStringLiteral("ket3"), 100, ListColumn::Wrapped},
                   debet,
                   kredit};
        break;
    case Jurnal:
        columns = {
            no,
            {QStringLiteral("Perkiraan"), QStringLiteral("root3"), 36, ListColumn::Wrapped, false,
             true},
            {QStringLiteral("Ref."), QStringLiteral("norek"), 18, ListColumn::Centred, false, true},
            {QStringLiteral("Keterangan"), QStringLiteral("ket3"), 72, ListColumn::Wrapped},
            debet,
            kredit};
        break;
    case BukuBesar:
        columns = {
            no,
            {QStringLiteral("Perkiraan"), QStringLiteral("root3"), 50, ListColumn::Wrapped, false,
             true},
            {QStringLiteral("Ref."), QStringLiteral("norek"), 18, ListColumn::Centred, false, true},
            {QStringLiteral("Pembukuan"), QStringLiteral("jenispembayaran"), 58,
             ListColumn::Wrapped},
            debet,
            kredit};
        break;
    case Neraca:
        columns = {
            no,
            {QStringLiteral("Level 1"), QStringLiteral("root1"), 28, ListColumn::Text, false, true},
            {QStringLiteral("Level 2"), QStringLiteral("root2"), 40, ListColumn::Wrapped, false,
             true},
            {QStringLiteral("Perkiraan"), QStringLiteral("root3"), 42, ListColumn::Wrapped, false,
             true},
            {QStringLiteral("Ref."), QStringLiteral("norek"), 16, ListColumn::Centred, false, true},
            debet,
            kredit};
        break;
    }
    // The last argument asks for the balance line, which every book except the cash book gets.
    return cashbookReport(m_context, *m_list, QString::fromUtf8(t.title),
                          QString::fromUtf8(t.heading), columns, m_kind != BukuKas);
}

void Tfbukukas::print()
{
    // Unlike the daily closing, a book without rows is not printed; the call then ends without a
    // message.
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
