/*
 * Shows one cashier's takings for one day, compares the cash expected in the drawer with the cash
 * counted, and closes, reopens or prints that day. The work centres on tampilkan(): it looks for a
 * stored closing in m_closing, fills the summary, type and cancellation datasets from either the
 * stored rows or the live server functions, then sets the labels and buttons from them. The other
 * methods read those datasets, so a load has to come first; the constructor ends with one, and a
 * change of cashier or date runs another. tutup() and buka() leave the change itself to a server
 * function and load again afterwards, so the window shows what the server now holds.
 */
#include "billing/ftutupkasir.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;

namespace {

const QString kTitle = QStringLiteral("Tutup Kasir Harian");

// Makes an empty value label that tampilkan() or showDifference() fills later. The parent owns it,
// and its text can be selected with the mouse so that a figure can be copied.
QLabel *figure(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Reads a money field from the current row, or zero when the dataset has no row. Callers can
// therefore use it on a summary that returned nothing without testing first.
Rupiah amountOf(const Dataset &row, const char *field)
{
    return row.isEmpty() ? Rupiah() : Rupiah::of(row.value(QLatin1String(field)));
}

} // namespace

// The datasets are children of the dialog and are created before the body, because the combo and
// the two grids are built on them. They hold no rows until the queries at the end of the
// constructor run.
Tftutupkasir::Tftutupkasir(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_cashiers(new Dataset(this))
    , m_summary(new Dataset(this))
    , m_types(new Dataset(this))
    , m_cancelled(new Dataset(this))
    , m_closing(new Dataset(this))
{
    setObjectName(QStringLiteral("ftutupkasir"));
    setWindowTitle(kTitle);
    resize(820, 640);
    auto *frame = new WindowFrame(this, kTitle, QStringLiteral("Untuk Menutup Kasir Harian"),
                                  themedIcon("document-save", QStyle::SP_DialogSaveButton));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);

    m_kasir = new LookupCombo(m_cashiers, QStringLiteral("nama"), body);
    m_kasir->setObjectName(QStringLiteral("cbKasir"));
    m_kasir->setMinimumWidth(220);
    m_tanggal = new DateEdit(body);
    m_tanggal->setObjectName(QStringLiteral("edTanggal"));
    auto *top = new QHBoxLayout;
    auto *kasirLabel = new QLabel(QStringLiteral("Kasir :"), body);
    kasirLabel->setBuddy(m_kasir);
    auto *tanggalLabel = new QLabel(QStringLiteral("Tanggal :"), body);
    tanggalLabel->setBuddy(m_tanggal);
    top->addWidget(kasirLabel);
    top->addWidget(m_kasir);
    top->addSpacing(16);
    top->addWidget(tanggalLabel);
    top->addWidget(m_tanggal);
    top->addStretch(1);
    column->addLayout(top);

    m_receipts = figure("lblKwitansi", body);
    column->addWidget(m_receipts);
    column->addWidget(new QLabel(QStringLiteral("Pembayaran Per Jenis :"), body));
    // The grid stays bound to m_types while tampilkan() refills it from one of two queries. Both
    // the stored and the live query must therefore deliver jenispembayaran, jumlah and total under
    // these names.
    m_typeGrid
        = new DataGrid(m_types,
                       {{QStringLiteral("jenispembayaran"), QStringLiteral("Jenis Pembayaran")},
                        {QStringLiteral("jumlah"), QStringLiteral("Baris"), DisplayFormat::Number},
                        {QStringLiteral("total"), QStringLiteral("Total"), DisplayFormat::Money}},
                       body);
    m_typeGrid->setObjectName(QStringLiteral("gridJenis"));
    m_typeGrid->setFitColumnsToContents(true);
    column->addWidget(m_typeGrid, 3);
    column->addWidget(new QLabel(QStringLiteral("Pembayaran Dibatalkan :"), body));
    // As with the types, both cancellation queries must return these five fields. The time arrives
    // as text already formatted by to_char, so the column needs no display format.
    m_cancelGrid
        = new DataGrid(m_cancelled,
                       {{QStringLiteral("nokwitansi"), QStringLiteral("No. Kwitansi")},
                        {QStringLiteral("ket1"), QStringLiteral("Keterangan")},
                        {QStringLiteral("total"), QStringLiteral("Besar"), DisplayFormat::Money},
                        {QStringLiteral("pengguna"), QStringLiteral("Dibatalkan Oleh")},
                        {QStringLiteral("jam"), QStringLiteral("Waktu")}},
                       body);
    m_cancelGrid->setObjectName(QStringLiteral("gridBatal"));
    m_cancelGrid->setFitColumnsToContents(true);
    column->addWidget(m_cancelGrid, 2);

    m_savings = figure("lblTabungan", body);
    m_seharusnya = figure("lblSeharusnya", body);
    m_dihitung = new MoneyEdit(body);
    m_dihitung->setObjectName(QStringLiteral("edDihitung"));
    m_selisih = figure("lblSelisih", body);
    m_state = figure("lblStatus", body);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tabungan :"), m_savings);
    form->addRow(QStringLiteral("Seharusnya Di Laci :"), m_seharusnya);
    form->addRow(QStringLiteral("Uang Dihitung :"), m_dihitung);
    form->addRow(QStringLiteral("Selisih :"), m_selisih);
    form->addRow(QStringLiteral("Status :"), m_state);
    column->addLayout(form);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampil = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                "view-refresh", QStyle::SP_BrowserReload);
    m_btnTutup = buttons->addButton("btnTutup", QStringLiteral("Tutup Kasir"), "document-save",
                                    QStyle::SP_DialogSaveButton);
    m_btnBuka = buttons->addButton("btnBuka", QStringLiteral("Buka Kembali"), "document-open",
                                   QStyle::SP_DialogOpenButton);
    // Only a super-user (user 0) reopens a closed day.
    m_btnBuka->setVisible(context.session().kodeuser == 0);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampil, this, &Tftutupkasir::tampilkan);
    connectGuarded(m_btnTutup, this, &Tftutupkasir::tutup);
    connectGuarded(m_btnBuka, this, &Tftutupkasir::buka);
    connectGuarded(btnPrint, this, &Tftutupkasir::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    // Choosing a cashier or a date reloads at once, which keeps m_closing in step with the two
    // boxes. buka() depends on that: its question names the cashier and date from the boxes, but
    // it reopens the kode held in m_closing.
    connectGuarded(m_kasir, &LookupCombo::chosen, this, &Tftutupkasir::tampilkan);
    connectGuarded(m_tanggal, &QDateEdit::dateChanged, this, &Tftutupkasir::tampilkan);
    // Typing an amount only recomputes the difference from figures already in memory; no query
    // runs per keystroke.
    connect(m_dihitung, &MoneyEdit::valueEdited, this, &Tftutupkasir::showDifference);
    // Enter on the counted cash closes, as the desk's amount pays.
    connectGuarded(m_dihitung, &QLineEdit::returnPressed, this, &Tftutupkasir::tutup);

    // The first load comes after the widgets are built, because tampilkan() writes to the labels,
    // the amount field and the buttons without testing whether they exist.
    guarded([&] {
        // A user closes his own day; a super-user (user 0) any cashier's of the school.
        const SessionContext &s = context.session();
        // The session's user code is bound twice: as saya it switches the restriction off when it
        // is 0, as saya2 it limits the list to the user's own row. User 5 gets the row with kode 5
        // if it belongs to this school; user 0 gets the school's whole list. The row with kode 0
        // is left out for everybody, which frees 0 to mean "no cashier" in cashier().
        openQuery(*m_cashiers,
                  QStringLiteral("select kode, nama from tuser where kode<>0 and "
                                 "kodesekolah=:sekolah and (:saya=0 or kode=:saya2) "
                                 "order by nama, kode"),
                  {{QStringLiteral("sekolah"), s.kodesekolah},
                   {QStringLiteral("saya"), s.kodeuser},
                   {QStringLiteral("saya2"), s.kodeuser}});
        // Preselects the user's own row, or the first row for user 0, since the second half of the
        // test is then true at once. With an empty list nothing is chosen here and the load below
        // runs without a cashier.
        for (int r = 0; r < m_cashiers->recordCount(); ++r)
            if (m_cashiers->valueAt(r, QStringLiteral("kode")).toLongLong() == s.kodeuser
                || s.kodeuser == 0) {
                m_kasir->choose(r);
                break;
            }
        tampilkan();
    });
    m_dihitung->setFocus();
}

// Builds the receipt line from the summary row. The window label and the printed header both use
// it, so they have the same wording.
QString Tftutupkasir::receiptsText() const
{
    const Dataset &s = *m_summary;
    const qint64 receipts = s.value(QStringLiteral("jumlahkwitansi")).toLongLong();
    // A count that is zero, or absent because there is no row, ends here, since there would be no
    // first and last number to name.
    if (receipts == 0)
        return QStringLiteral("tidak ada");
    // The two receipt numbers go in through one arg() call, which replaces %2 and %3 in a single
    // pass. A percent sign followed by a digit in the first number is then not taken for the place
    // of the second.
    return QStringLiteral("%1 (No. %2 s/d %3), %4 baris pembayaran, %5 dibatalkan")
        .arg(receipts)
        .arg(s.value(QStringLiteral("kwitansiawal")).toString(),
             s.value(QStringLiteral("kwitansiakhir")).toString())
        .arg(s.value(QStringLiteral("jumlahbaris")).toLongLong())
        .arg(s.value(QStringLiteral("jumlahbatal")).toLongLong());
}

// The kode of the chosen cashier, or 0 when none is chosen. No listed cashier can have 0, because
// the query that fills the combo excludes it.
qint64 Tftutupkasir::cashier() const
{
    const QVariant key = m_kasir->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

// The cash that should be in the drawer, as of the last load. It serves open and closed days alike
// because the live function and the stored closing both name the column seharusnya.
Rupiah Tftutupkasir::expected() const
{
    return amountOf(*m_summary, "seharusnya");
}

// Reloads everything for the chosen cashier and date. m_closing has to be read first: whether it
// has a row decides where the other three datasets come from and which controls are enabled.
void Tftutupkasir::tampilkan()
{
    const Params day {{QStringLiteral("sekolah"), m_context.session().kodesekolah},
                      {QStringLiteral("kasir"), cashier()},
                      {QStringLiteral("tgl"), m_tanggal->date()}};
    // A closing whose dibuka is filled does not count, so its day is treated as open and can be
    // closed again. The left join keeps a closing whose pengguna matches no user, and coalesce
    // then shows the stored pengguna in place of a name.
    openQuery(*m_closing,
              QStringLiteral("select t.*, coalesce(u.nama, t.pengguna) as olehnama, "
                             "to_char(t.waktu, 'DD-MM-YYYY HH24:MI') as jam "
                             "from ttutupkasir t left join tuser u on u.peran = t.pengguna "
                             "where t.kodesekolah=:sekolah and t.kodeuser=:kasir and t.tgl=:tgl "
                             "and t.dibuka is null"),
              day);
    // A closed day shows its closing as stored, every figure of it; an open day the live ones.
    if (!m_closing->isEmpty()) {
        // The kode of the closing is the key both to its own row and to its lines per payment type
        // in ttutupkasirjenis.
        const Params closing {{QStringLiteral("tutup"), m_closing->value(QStringLiteral("kode"))}};
        openQuery(*m_summary, QStringLiteral("select * from ttutupkasir where kode=:tutup"),
                  closing);
        openQuery(*m_types,
                  QStringLiteral("select kodejenispembayaran, jenispembayaran, jumlah, total "
                                 "from ttutupkasirjenis where kodetutupkasir=:tutup "
                                 "order by kodejenispembayaran"),
                  closing);
        // The cancelled lines come from the live function even for a closed day, cut off at the
        // moment of closing. With a closing at 16:00, a line cancelled at 15:50 is listed and one
        // cancelled at 16:30 is not, so the list does not grow after the day is closed.
        openQuery(*m_cancelled,
                  QStringLiteral("select b.nokwitansi, b.ket1, b.total, b.pengguna, "
                                 "to_char(b.waktu, 'DD-MM-YYYY HH24:MI') as jam "
                                 "from func_kasir_harian_batal(:sekolah, :kasir, :tgl) b "
                                 "where b.waktu <= :waktu"),
                  {{QStringLiteral("sekolah"), m_context.session().kodesekolah},
                   {QStringLiteral("kasir"), cashier()},
                   {QStringLiteral("tgl"), m_tanggal->date()},
                   {QStringLiteral("waktu"), m_closing->value(QStringLiteral("waktu"))}});
    } else {
        // An open day is computed by the server on each load, so payments made since the last one
        // are included. The columns read from this row must have the same names as those of
        // ttutupkasir, since the code below does not tell the two apart.
        openQuery(*m_summary,
                  QStringLiteral("select * from func_kasir_harian(:sekolah, :kasir, :tgl)"), day);
        openQuery(*m_types,
                  QStringLiteral("select * from func_kasir_harian_jenis(:sekolah, :kasir, :tgl)"),
                  day);
        openQuery(*m_cancelled,
                  QStringLiteral("select nokwitansi, ket1, total, pengguna, "
                                 "to_char(waktu, 'DD-MM-YYYY HH24:MI') as jam "
                                 "from func_kasir_harian_batal(:sekolah, :kasir, :tgl)"),
                  day);
    }

    const Dataset &s = *m_summary;
    m_receipts->setText(QStringLiteral("Kwitansi : ") + receiptsText());
    m_savings->setText(
        QStringLiteral("Setoran %1, Penarikan %2")
            .arg(formatMoney(amountOf(s, "setoran")), formatMoney(amountOf(s, "penarikan"))));
    m_seharusnya->setText(formatMoney(expected()));

    // A day already closed shows its closing: what was counted, by whom and when.
    const bool closed = !m_closing->isEmpty();
    m_dihitung->setReadOnly(closed);
    // Closing needs an open day and a chosen cashier. Enter in the amount field does not go
    // through this button, so tutup() tests both again.
    m_btnTutup->setEnabled(!closed && cashier() != 0);
    m_btnBuka->setEnabled(closed);
    if (closed) {
        // Only a closed day overwrites the amount field. On an open day the amount already typed
        // survives the reload, which tutup() needs because it reloads before it reads the field.
        m_dihitung->setValue(amountOf(*m_closing, "dihitung"));
        m_state->setText(QStringLiteral("Sudah ditutup %1 oleh %2")
                             .arg(m_closing->value(QStringLiteral("jam")).toString(),
                                  m_closing->value(QStringLiteral("olehnama")).toString()));
    } else {
        m_state->setText(QStringLiteral("Belum ditutup"));
    }
    // Comes last because it reads the amount field and m_closing, both of which must already
    // belong to the day being shown.
    showDifference();
}

void Tftutupkasir::showDifference()
{
    // Counted less expected on an open day, the stored difference on a closed one. With 1,500,000
    // expected, counting 1,450,000 gives -50,000, marked "(kurang)", and counting 1,510,000 gives
    // 10,000, marked "(lebih)".
    const Rupiah difference
        = m_closing->isEmpty() ? m_dihitung->value() - expected() : amountOf(*m_closing, "selisih");
    m_selisih->setText(difference == Rupiah() ? QStringLiteral("Rp0 (sesuai)")
                           : difference < Rupiah()
                           ? formatMoney(difference) + QStringLiteral(" (kurang)")
                           : formatMoney(difference) + QStringLiteral(" (lebih)"));
}

void Tftutupkasir::tutup()
{
    // Code 0 stands for no choice, so it must not reach the server as a cashier.
    if (cashier() == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Kasir"));
        m_kasir->setFocus();
        return;
    }
    if (!m_closing->isEmpty()) {
        prompt().information(QStringLiteral("Kasir Ini Sudah Ditutup Untuk Tanggal Ini"));
        return;
    }
    // Figures the window shows may be stale by now: the question names the server's figure,
    // and the server takes its own figures under its lock.
    tampilkan();
    const Rupiah counted = m_dihitung->value();
    if (!prompt().confirm(
            QStringLiteral("Tutup kasir %1 tanggal %2?\nSeharusnya di laci %3, "
                           "dihitung %4.\nSetelah ditutup tidak dapat diubah.")
                .arg(m_kasir->currentText(),
                     QLocale().toString(m_tanggal->date(), QStringLiteral("dd MMMM yyyy")),
                     formatMoney(expected()), formatMoney(counted))))
        return;
    // Called for its effect; the returned value is not used. Only the counted amount is sent, so
    // the expected cash named in the question is not what gets stored if a payment arrives while
    // the question is open.
    scalar(QStringLiteral("select func_tutup_kasir(:sekolah, :kasir, :tgl, :dihitung)"),
           {{QStringLiteral("sekolah"), m_context.session().kodesekolah},
            {QStringLiteral("kasir"), cashier()},
            {QStringLiteral("tgl"), m_tanggal->date()},
            {QStringLiteral("dihitung"), counted.value()}});
    // Finds the new closing and turns the window to its closed state: the amount becomes read-only
    // and the figures come from the stored rows.
    tampilkan();
}

void Tftutupkasir::buka()
{
    // An open day has no closing to reopen, and the kode read below would have no row to come
    // from.
    if (m_closing->isEmpty())
        return;
    if (!prompt().confirm(
            QStringLiteral("Buka kembali tutup kasir %1 tanggal %2?\nTransaksi hari "
                           "itu dapat diubah lagi sampai kasir ditutup kembali.")
                .arg(m_kasir->currentText(),
                     QLocale().toString(m_tanggal->date(), QStringLiteral("dd MMMM yyyy")))))
        return;
    // The closing is identified by its own kode, not by cashier and date, so exactly the one on
    // display is meant. The reason passed along is a fixed text, as the user is not asked for one.
    scalar(QStringLiteral("select func_buka_tutup_kasir(:kode, :alasan)"),
           {{QStringLiteral("kode"), m_closing->value(QStringLiteral("kode"))},
            {QStringLiteral("alasan"), QStringLiteral("Dibuka kembali di Tutup Kasir Harian")}});
    // With the closing no longer in force the figures are live again and the amount field can be
    // edited. It still holds the amount from the closing until someone types another.
    tampilkan();
}

// Lays out the sheet, then fills it from the datasets and labels as they stand. It does not reload
// the day, so the paper carries the figures the user is looking at.
Report Tftutupkasir::report() const
{
    ReportTemplate layout;
    layout.title = kTitle;
    layout.page = PageSetup::a4Portrait(10);
    const double w = layout.printableWidth();
    reporting::addLetterhead(layout);

    // The column titles start at 29 and are 6 high, so they end exactly at the band's height of
    // 35. Their frames then meet those of the first detail line; changing one number means
    // changing the others.
    Band &head = layout.addBand(BandKind::ReportHeader, 35);
    head.text(0, 2, w, 7, QStringLiteral("TUTUP KASIR HARIAN")).center().bold().size(12);
    head.text(0, 11, 30, 5, QStringLiteral("Kasir")).size(9);
    head.text(30, 11, w - 30, 5, QStringLiteral(": [kasir]")).size(9);
    head.text(0, 16, 30, 5, QStringLiteral("Tanggal")).size(9);
    head.text(30, 16, w - 30, 5, QStringLiteral(": [tanggal]")).size(9);
    head.text(0, 21, 30, 5, QStringLiteral("Kwitansi")).size(9);
    head.text(30, 21, w - 30, 5, QStringLiteral(": [kwitansi]")).size(9);
    // The column widths are 12, w - 82, 25 and 45, which add up to w. The detail cells repeat the
    // same positions and widths, so a column has to be changed in both bands to keep the frames
    // aligned.
    head.text(0, 29, 12, 6, QStringLiteral("No.")).center().middle().bold().size(9).framed();
    head.text(12, 29, w - 82, 6, QStringLiteral("Jenis Pembayaran"))
        .center()
        .middle()
        .bold()
        .size(9)
        .framed();
    head.text(w - 70, 29, 25, 6, QStringLiteral("Baris")).center().middle().bold().size(9).framed();
    head.text(w - 45, 29, 45, 6, QStringLiteral("Total (Rp.)"))
        .center()
        .middle()
        .bold()
        .size(9)
        .framed();

    Band &line = layout.addBand(BandKind::Detail, 5.5);
    line.text(0, 0, 12, 5.5, QStringLiteral("[Line#]")).center().middle().size(9).framed();
    line.text(12, 0, w - 82, 5.5, QStringLiteral("[jenispembayaran]")).middle().size(9).framed();
    line.text(w - 70, 0, 25, 5.5, QStringLiteral("[jumlah]")).right().middle().size(9).framed();
    line.text(w - 45, 0, 45, 5.5, QStringLiteral("[total]"))
        .right()
        .middle()
        .money()
        .size(9)
        .framed();

    // The height must hold the lowest text, the signature names, which start at 104 and end at
    // 109.
    Band &foot = layout.addBand(BandKind::ReportFooter, 112);
    foot.text(0, 0, w - 45, 6, QStringLiteral("Total Pembayaran :"))
        .right()
        .middle()
        .bold()
        .size(9);
    foot.text(w - 45, 0, 45, 6, QStringLiteral("[pembayaran]"))
        .right()
        .middle()
        .money()
        .bold()
        .size(9)
        .framed();
    foot.text(0, 9, w, 5,
              QStringLiteral("Pembayaran dibatalkan ([jumlahbatal] baris, [totalbatal]):"))
        .bold()
        .size(9);
    // The cancelled lines arrive as one text with line breaks. The block ends at 36, just above
    // the figures that begin at 38.
    foot.text(0, 14, w, 22, QStringLiteral("[batal]")).size(8).wrapped();
    // Labels and values are paired by position, and the loop below runs over a fixed five. A new
    // figure needs an entry in both arrays, a higher count and room above the status line.
    const char *labels[] = {"Setoran Tabungan", "Penarikan Tabungan", "Seharusnya Di Laci",
                            "Uang Dihitung", "Selisih"};
    const char *values[] = {"[setoran]", "[penarikan]", "[seharusnya]", "[dihitung]", "[selisih]"};
    for (int i = 0; i < 5; ++i) {
        // The rows start at 38, 44, 50, 56 and 62, so the last ends at 68 and the status line at
        // 70 stays clear. From index 2 on, which is the expected cash, the counted cash and the
        // difference, they are bold.
        const double y = 38 + 6 * i;
        foot.text(0, y, 60, 6, QLatin1String(labels[i])).middle().size(9).bold(i >= 2);
        foot.text(60, y, 50, 6, QLatin1String(values[i]))
            .right()
            .middle()
            .money()
            .size(9)
            .bold(i >= 2);
    }
    foot.text(0, 70, w, 5, QStringLiteral("[status]")).italic().size(8);
    foot.text(0, 78, w, 5, QStringLiteral("[kop.kota], [Date|dd mmmm yyyy]")).right().size(9);
    foot.text(0, 84, 60, 5, QStringLiteral("Kasir,")).center().size(9);
    foot.text(w - 60, 84, 60, 5, QStringLiteral("Bendahara,")).center().size(9);
    foot.text(0, 104, 60, 5, QStringLiteral("( [kasir] )")).center().size(9);
    foot.text(w - 60, 104, 60, 5, QStringLiteral("( .............................. )"))
        .center()
        .size(9);

    // The layout is moved into the report, so the bands must be complete by now and the layout
    // must not be used afterwards.
    Report report(std::move(layout));
    // The dataset without a name feeds the detail band, one line per payment type. The letterhead
    // gets the name "kop", which is how [kop.kota] in the footer finds its field.
    report.setDataset({}, *m_types);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    const Dataset &s = *m_summary;
    const bool closed = !m_closing->isEmpty();
    report.setVariable(QStringLiteral("kasir"), m_kasir->currentText());
    report.setVariable(QStringLiteral("tanggal"),
                       QLocale().toString(m_tanggal->date(), QStringLiteral("dd MMMM yyyy")));
    report.setVariable(QStringLiteral("kwitansi"), receiptsText());
    // Passed as a number because its cell has the money format. The total of the cancelled lines
    // further down stands inside a sentence, so it is passed as text already formatted.
    report.setVariable(QStringLiteral("pembayaran"), amountOf(s, "totalpembayaran").toDouble());
    report.setVariable(QStringLiteral("jumlahbatal"), s.value(QStringLiteral("jumlahbatal")));
    report.setVariable(QStringLiteral("totalbatal"), formatMoney(amountOf(s, "totalbatal")));
    QStringList cancelled;
    for (int r = 0; r < m_cancelled->recordCount(); ++r)
        cancelled << QStringLiteral("%1  %2  %3  oleh %4, %5")
                         .arg(m_cancelled->valueAt(r, QStringLiteral("nokwitansi")).toString(),
                              m_cancelled->valueAt(r, QStringLiteral("ket1")).toString(),
                              formatMoney(
                                  Rupiah::of(m_cancelled->valueAt(r, QStringLiteral("total")))),
                              m_cancelled->valueAt(r, QStringLiteral("pengguna")).toString(),
                              m_cancelled->valueAt(r, QStringLiteral("jam")).toString());
    // The dash shows that nothing was cancelled, where an empty space could look like a missing
    // list.
    report.setVariable(QStringLiteral("batal"),
                       cancelled.isEmpty() ? QStringLiteral("-") : cancelled.join(u'\n'));
    report.setVariable(QStringLiteral("setoran"), amountOf(s, "setoran").toDouble());
    report.setVariable(QStringLiteral("penarikan"), amountOf(s, "penarikan").toDouble());
    report.setVariable(QStringLiteral("seharusnya"),
                       (closed ? amountOf(*m_closing, "seharusnya") : expected()).toDouble());
    // An open day can be printed too, with the amount typed so far and the difference worked out
    // from it. A closed day uses the stored amounts.
    const Rupiah counted = closed ? amountOf(*m_closing, "dihitung") : m_dihitung->value();
    report.setVariable(QStringLiteral("dihitung"), counted.toDouble());
    report.setVariable(
        QStringLiteral("selisih"),
        (closed ? amountOf(*m_closing, "selisih") : counted - expected()).toDouble());
    // Taken from the window's label, so a sheet printed before closing carries "Belum ditutup" and
    // a later one says when and by whom the day was closed.
    report.setVariable(QStringLiteral("status"), m_state->text());
    return report;
}

void Tftutupkasir::print()
{
    // Until a load has opened the summary there are no figures to print, so nothing happens.
    if (!m_summary->isOpen())
        return;
    showPreview(this, report());
}

} // namespace lumbara
