/*
 * Shows and prints the lines recorded for one kitchen and one payment type within a date range.
 * The constructor builds the window and loads the two shared choice lists for the session's
 * school. tampilkan then queries into m_list, which feeds the grid, its footer and the printed
 * report alike. Printing uses the rows already loaded and does not query again, so tampilkan has
 * to come first.
 */
#include "billing/flaporankeuangandapur.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "printing/reportpreview.h"
#include "reporting/listreport.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using reporting::ListColumn;

Tflaporankeuangandapur::Tflaporankeuangandapur(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("flaporankeuangandapur"));
    setWindowTitle(QStringLiteral("Laporan Keuangan Dapur"));
    resize(900, 600);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Laporan Keuangan Dapur"),
                          QStringLiteral("Untuk Melihat Laporan Keuangan Dapur"),
                          themedIcon("x-office-presentation", QStyle::SP_FileDialogContentsView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);

    SharedLists &lists = context.lists();
    // Both boxes work over datasets shared through the context, and tampilkan reads the chosen
    // keys from the current rows of those datasets.
    m_dapur = new LookupCombo(lists.adodapur, QStringLiteral("dapur"), body);
    m_dapur->setObjectName(QStringLiteral("cbDapur"));
    m_type = new LookupCombo(lists.adojenispembayaran, QStringLiteral("jenispembayaran"), body);
    m_type->setObjectName(QStringLiteral("cbJenisPembayaran"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dapur :"), m_dapur);
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    column->addLayout(form);
    auto *dates = new DateRangeRow(body);
    m_dari = dates->from();
    m_sampai = dates->to();
    column->addLayout(dates);

    m_grid
        = new DataGrid(m_list,
                       {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                        {QStringLiteral("nama"), QStringLiteral("Nama")},
                        {QStringLiteral("skelas"), QStringLiteral("Kelas")},
                        {QStringLiteral("ket1"), QStringLiteral("Keterangan")},
                        {QStringLiteral("total"), QStringLiteral("Total"), DisplayFormat::Money}},
                       body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *footer = new GridFooter(m_grid, body);
    // Names the field the footer adds up, the same one the grid shows as money.
    footer->setSumField(QStringLiteral("total"));
    column->addWidget(m_grid, 1);
    column->addWidget(footer);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampilkan = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                   "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampilkan, this, &Tflaporankeuangandapur::tampilkan);
    connectGuarded(btnPrint, this, &Tflaporankeuangandapur::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // Runs last, when the boxes over these lists exist. Both lists keep the row with key 0
    // whatever the school; the brackets in the second query make the school and isdapur conditions
    // apply to the other rows only.
    guarded([this] {
        const Params school {{QStringLiteral("sekolah"), m_context.session().kodesekolah}};
        SharedLists &lists = m_context.lists();
        openQuery(*lists.adodapur,
                  QStringLiteral("select * from tmdapur where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "(kodesekolah=:sekolah and isdapur) order by kode"),
                  school);
    });
}

// Reloads m_list from the current choices. Both date limits are inclusive, and the dates are
// handed over apart from the named parameters. Ordering by kodedtransaksi last settles the order
// of lines with the same number, class and day.
void Tflaporankeuangandapur::tampilkan()
{
    // The keys come from the current rows of the shared lists, not from the text in the boxes. An
    // empty list has no current row to read, so -1 is sent as the key instead.
    const SharedLists &lists = m_context.lists();
    // By the kitchen's key recorded on each line: a kitchen whose name is part of another's
    // must not take that kitchen's lines.
    openQueryBetween(
        *m_list,
        QStringLiteral(
            "select * from qrlaporandapur where kodethnpelajaran=:thn and "
            "kodesekolah=:sekolah and kodedapur=:dapur and kodejenispembayaran=:jenis "
            "and tgl>=:tgl1 and tgl<=:tgl2 order by noinduk, skelas, tgl, kodedtransaksi"),
        m_dari->date(), m_sampai->date(),
        {{QStringLiteral("thn"), m_context.session().kodethnpelajaran},
         {QStringLiteral("sekolah"), m_context.session().kodesekolah},
         {QStringLiteral("dapur"),
          lists.adodapur->isEmpty() ? QVariant(-1) : lists.adodapur->value(QStringLiteral("kode"))},
         {QStringLiteral("jenis"),
          lists.adojenispembayaran->isEmpty()
              ? QVariant(-1)
              : lists.adojenispembayaran->value(QStringLiteral("kode"))}});
}

// Builds a fresh report on each call: first the layout, then its adjustments, then the data. The
// order matters because the finished layout is moved into the report.
Report Tflaporankeuangandapur::report() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Laporan Keuangan Dapur");
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    // The column widths add up to 200 (10 + 22 + 50 + 25 + 63 + 30), which is A4's 210 mm less 5
    // on each side, so widening one column means narrowing another. The values for [tanggal] and
    // [jenispembayaran] are supplied further down.
    reporting::addListTable(
        layout, QStringLiteral("LAPORAN KEUANGAN DAPUR"),
        {{QStringLiteral("No."), {}, 10},
         {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 22},
         {QStringLiteral("Nama"), QStringLiteral("nama"), 50, ListColumn::Wrapped},
         {QStringLiteral("Kelas"), QStringLiteral("skelas"), 25, ListColumn::Centred},
         {QStringLiteral("Keterangan"), QStringLiteral("ket1"), 63, ListColumn::Wrapped},
         {QStringLiteral("Besar"), QStringLiteral("total"), 30, ListColumn::Money, true}},
        {QStringLiteral("[tanggal]"), QStringLiteral("Dapur : [dapur]"),
         QStringLiteral("Jenis Pembayaran : [jenispembayaran]")});
    // Adjusts what the two helpers above have added. The signature block comes after this loop, so
    // its cells are not touched.
    for (Band &band : layout.bands) {
        if (band.kind == BandKind::ReportHeader) {
            // These cells are picked by position, so a change in the order in which the helpers
            // add header cells would style the wrong ones.
            band.cells.at(0).underline();
            band.cells.at(1).center();
        } else if (band.kind == BandKind::Detail) {
            // The amount cell is found by its text, so the field name here must stay the same as
            // in the column list. The format groups thousands and drops decimals: 75000 prints as
            // 75,000 where the comma is the separator.
            for (Cell &cell : band.cells)
                if (cell.text == QLatin1String("[total]"))
                    cell.format(QStringLiteral("#,##0"));
        }
    }
    reporting::addSignatureBlock(layout);
    // The layout is moved from here and must not be used afterwards.
    Report report(std::move(layout));
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    // Read from the same shared row that gives tampilkan its payment type key.
    report.setVariable(
        QStringLiteral("jenispembayaran"),
        m_context.lists().adojenispembayaran->value(QStringLiteral("jenispembayaran")));
    const QString range = QStringLiteral("Tgl ") + m_dari->text() + QStringLiteral(" Sampai Tgl ")
        + m_sampai->text();
    // The range text is captured by value because the handler goes out with the returned report,
    // after the local string is gone. Names are compared without regard to case, and nullopt tells
    // the report that a name is not handled here.
    report.setVariableHandler([range](const QString &name) -> std::optional<QVariant> {
        if (name.compare(QLatin1String("tanggal"), Qt::CaseInsensitive) == 0)
            return range;
        return std::nullopt;
    });
    return report;
}

void Tflaporankeuangandapur::print()
{
    // Before the first tampilkan the dataset is not open, and a query may find no lines; in both
    // cases the button does nothing, without a message.
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
