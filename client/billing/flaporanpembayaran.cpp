/*
 * Lists the payment lines taken between two dates and prints them. Every way of listing ends in
 * load(), which puts one SQL statement together and opens it in m_list. The grid, its footer and
 * the report read that same dataset, so the printed lines are the ones last loaded, even if the
 * dates were changed since. print() therefore needs a list opened first by tampilkan() or
 * loadClass().
 */
#include "billing/flaporanpembayaran.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "printing/reportpreview.h"
#include "reporting/listreport.h"
#include "reporting/standardpieces.h"
#include "widgets/classfilter.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using reporting::ListColumn;

Tflaporanpembayaran::Tflaporanpembayaran(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("flaporanpembayaran"));
    setWindowTitle(QStringLiteral("Laporan Pembayaran"));
    resize(960, 600);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Laporan Pembayaran"),
                          QStringLiteral("Untuk Melihat Laporan Pembayaran Siswa"),
                          themedIcon("document-print-preview", QStyle::SP_FileDialogContentsView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);

    // The two date editors come from the row; the pointers are kept because load() reads both
    // dates at the moment it runs.
    auto *dates = new DateRangeRow(body);
    m_dari = dates->from();
    m_sampai = dates->to();
    column->addLayout(dates);
    m_type = new LookupCombo(context.lists().adojenispembayaran, QStringLiteral("jenispembayaran"),
                             body);
    m_type->setObjectName(QStringLiteral("cbJenisPembayaran"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    column->addLayout(form);

    // The grid is bound to m_list once, here. The field names must be columns that the select in
    // load() returns.
    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                           {QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")},
                           {QStringLiteral("skelas"), QStringLiteral("Kelas")},
                           {QStringLiteral("ket3"), QStringLiteral("Keterangan")},
                           {QStringLiteral("total"), QStringLiteral("Total"), DisplayFormat::Money},
                           {QStringLiteral("opt"), QStringLiteral("Opt")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *footer = new GridFooter(m_grid, body);
    // The footer adds up the same field that the report prints as "[total]".
    footer->setSumField(QStringLiteral("total"));
    column->addWidget(m_grid, 1);
    column->addWidget(footer);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampilkan = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                   "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnFilter = buttons->addButton("btnFilter", QStringLiteral("Filter"), "edit-find",
                                                QStyle::SP_FileDialogDetailedView);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampilkan, this, &Tflaporanpembayaran::tampilkan);
    connectGuarded(btnFilter, this, &Tflaporanpembayaran::filter);
    connectGuarded(btnPrint, this, &Tflaporanpembayaran::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // Opened last, when the box that shows the list exists. Code 0 is let in for any school
    // because it is the "no type" row that load() reads as every type.
    guarded([this] {
        openQuery(*m_context.lists().adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
    });
}

// Builds and opens the list for tampilkan() and loadClass(). A null `skelas` leaves the class
// condition out; an empty string would not, it would ask for lines whose class is empty.
void Tflaporanpembayaran::load(const QString *skelas)
{
    // The text grows piece by piece, so each piece has to end in a blank, and the ones before the
    // year condition also in "and".
    QString sql = QStringLiteral("select * from qrlaporanpembayaran where ");
    Params params {{QStringLiteral("thn"), m_context.session().kodethnpelajaran},
                   {QStringLiteral("sekolah"), m_context.session().kodesekolah}};
    // One type when one is chosen; blank or the list's "-" (no type) is every type, so a
    // type chosen once can be taken back.
    const QVariant type = m_type->currentKey();
    // With type 3 the condition starts "where kodejenispembayaran=:jenis and
    // kodethnpelajaran=:thn"; with type 0 it starts straight at the year. The parameter is added
    // only together with its placeholder.
    if (type.isValid() && type.toLongLong() != 0) {
        sql += QStringLiteral("kodejenispembayaran=:jenis and ");
        params.insert(QStringLiteral("jenis"), type);
    }
    // Both ends count: the same date in both boxes asks for tgl from that date up to that date.
    // :tgl1 and :tgl2 are not in `params`; the dates go to openQueryBetween() separately.
    sql += QStringLiteral("kodethnpelajaran=:thn and kodesekolah=:sekolah and tgl>=:tgl1 and "
                          "tgl<=:tgl2 ");
    // Follows a finished condition, so this piece begins with "and" where the type piece ends with
    // it.
    if (skelas) {
        sql += QStringLiteral("and skelas=:kelas ");
        params.insert(QStringLiteral("kelas"), *skelas);
    }
    // The line key last, so lines of one student keep the order they were taken in.
    sql += QStringLiteral("order by noinduk, tgl, kode");
    openQueryBetween(*m_list, sql, m_dari->date(), m_sampai->date(), params);
}

void Tflaporanpembayaran::tampilkan()
{
    load(nullptr);
}

// Lets the user pick a class in a dialog. The list changes only when the dialog is accepted;
// closing it otherwise leaves the rows as they were.
void Tflaporanpembayaran::filter()
{
    // Only the session school's classes: another school's class matches no payment here.
    Dataset *classes = m_context.lists().adosettingkelas;
    openSchoolClasses(*classes, m_context.session().kodesekolah, ClassRows::ClassesOnly);
    auto *dialog = new ClassFilter(classes, QStringLiteral("Laporan Pembayaran Per Kelas"), this);
    dialog->setObjectName(QStringLiteral("ffilter_laporanpembayaran"));
    // Connected before the dialog opens, so its acceptance can't be missed. An empty choice means
    // no class and goes back to the full list. The load has its own guarded() because this is a
    // plain connect.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString skelas = dialog->chosenClass();
        guarded([&] { skelas.isEmpty() ? tampilkan() : loadClass(skelas); });
    });
    openModal(dialog);
}

void Tflaporanpembayaran::loadClass(const QString &skelas)
{
    load(&skelas);
}

// Lays out the rows m_list holds now and runs no list query of its own.
Report Tflaporanpembayaran::report() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Laporan Pembayaran");
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    // The widths add up to 9+18+18+38+20+45+30+22 = 200. When one column gets wider, take the same
    // amount from another to keep the table as wide as it is.
    reporting::addListTable(
        layout, QStringLiteral("LAPORAN PEMBAYARAN"),
        {{QStringLiteral("No."), {}, 9},
         {QStringLiteral("Tanggal"), QStringLiteral("tgl"), 18, ListColumn::Centred},
         {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 18},
         {QStringLiteral("Nama"), QStringLiteral("nama"), 38, ListColumn::Wrapped},
         {QStringLiteral("Kelas"), QStringLiteral("skelas"), 20, ListColumn::Wrapped},
         {QStringLiteral("Keterangan"), QStringLiteral("ket3"), 45, ListColumn::Wrapped},
         {QStringLiteral("Besar"), QStringLiteral("total"), 30, ListColumn::Money, true},
         {QStringLiteral("Opt"), QStringLiteral("opt"), 22, ListColumn::Wrapped}},
        {QStringLiteral("[jenispembayaran]")});
    // Restyles bands that the calls above have made, so it must stay after addListTable() and
    // before the layout is moved into the report. The amount cell is found by its text: if the
    // field "total" is renamed in the column list, the comparison here has to change too.
    for (Band &band : layout.bands) {
        if (band.kind == BandKind::ReportHeader) {
            band.cells.front().underline();
            band.cells.back().center().bold(false).size(10);
        } else if (band.kind == BandKind::Detail) {
            // The lines print the amount as a plain number; the total line in money.
            for (Cell &cell : band.cells)
                if (cell.text == QLatin1String("[total]"))
                    cell.format(QStringLiteral("#,##0"));
        }
    }
    reporting::addSignatureBlock(layout);
    // The layout is moved away here; all changes to it belong above this line.
    Report report(std::move(layout));
    // The dataset without a name supplies bare fields such as [nama]; the named ones supply fields
    // written with their name in front.
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    // The name of whichever type is current in the list, also when all types were listed.
    report.setVariable(
        QStringLiteral("jenispembayaran"),
        m_context.lists().adojenispembayaran->value(QStringLiteral("jenispembayaran")));
    return report;
}

void Tflaporanpembayaran::print()
{
    // A list that was never opened or has no rows ends here, without a preview and without a
    // message.
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
