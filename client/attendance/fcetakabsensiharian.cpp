/*
 * Shows one day's attendance of a school's teachers in a grid and prints those rows. The
 * constructor builds the date box and the grid over m_list, then calls tampilkan for today; the
 * Tampilkan button calls it again for the date in the box. print hands what report builds to the
 * preview. m_list is the shared state: tampilkan fills it, and print and report read it without
 * querying again.
 */
#include "attendance/fcetakabsensiharian.h"

#include "attendance/attendancereport.h"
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
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using attendance::SheetColumn;

// m_list is made in the initializer list because the grid is built over it. The grid's field names
// have to be among the columns that tampilkan selects.
Tfcetakabsensiharian::Tfcetakabsensiharian(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("fcetakabsensiharian"));
    setWindowTitle(QStringLiteral("Cetak Absensi Harian"));
    resize(900, 560);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Cetak Abensi Harian"),
                          QStringLiteral("Untuk Melihat Laporan Absensi Harian "),
                          themedIcon("x-office-calendar", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    auto *row = new QHBoxLayout;
    m_tanggal = new DateEdit(QDate::currentDate(), body);
    m_tanggal->setObjectName(QStringLiteral("edTanggal"));
    auto *label = new QLabel(QStringLiteral("Tanggal :"), body);
    label->setBuddy(m_tanggal);
    row->addWidget(label);
    row->addWidget(m_tanggal);
    row->addStretch(1);
    column->addLayout(row);
    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("nip"), QStringLiteral("NIP")},
                           {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")},
                           {QStringLiteral("jam_masuk"), QStringLiteral("Jam|Masuk")},
                           {QStringLiteral("jam_keluar"), QStringLiteral("Jam|Keluar")},
                           {QStringLiteral("s"), QStringLiteral("S")},
                           {QStringLiteral("i"), QStringLiteral("I")},
                           {QStringLiteral("a"), QStringLiteral("A")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampilkan = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                   "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampilkan, this, &Tfcetakabsensiharian::tampilkan);
    connectGuarded(btnPrint, this, &Tfcetakabsensiharian::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // The first load waits until here because tampilkan reads m_tanggal, which is null until the
    // body is built.
    guarded([this] { tampilkan(); });
}

// The tests on b stand in the on clause, so a teacher without a row for the day stays in the list
// with null times and codes; in the where clause they would drop him. Sorting by a.kode after the
// name gives teachers of the same name a fixed order.
void Tfcetakabsensiharian::tampilkan()
{
    // The session's school only (its letterhead heads the sheet), never the placeholder row 0;
    // the day's row joins its own teacher.
    openQueryOnDate(
        *m_list,
        QStringLiteral("select a.kode,a.kodesekolah,a.nip,a.nuptk,a.nama,b.kodethnpelajaran,b.tgl,"
                       "b.masuk,b.s,b.i,b.a,b.jam_masuk,b.jam_keluar from tguru a left join "
                       "tabsensiguru b on b.kode<>0 and a.kode=b.kodeguru and "
                       "a.kodesekolah=b.kodesekolah and b.tgl=:tgl1 where a.kode<>0 and "
                       "a.kodesekolah=:sekolah order by a.nama, a.kode"),
        m_tanggal->date(), {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
}

// Builds a new template on each call, from the letterhead down to an empty 5 mm footer. The column
// fields must match the query in tampilkan, since addAttendanceSheet turns jam_masuk into the
// expression [jam_masuk].
Report Tfcetakabsensiharian::report() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Laporan Absensi Harian");
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    const QString jam = QStringLiteral("Jam");
    // The widths add up to 10 + 40 + 35 + 65 + 15 + 15 + 7 + 7 + 6 = 200 mm, on a page 210 mm
    // wide. To widen one column, take the millimetres from another.
    attendance::addAttendanceSheet(
        layout, QStringLiteral("LAPORAN ABSENSI HARIAN"),
        {QStringLiteral("Tanggal : ")
         + printing::formatValue(m_tanggal->date(), QStringLiteral("dd mmmm yyyy")).text},
        {{{}, QStringLiteral("No."), {}, 10},
         {{}, QStringLiteral("NIP"), QStringLiteral("nip"), 40},
         {{}, QStringLiteral("NUPTK"), QStringLiteral("nuptk"), 35},
         {{}, QStringLiteral("Nama"), QStringLiteral("nama"), 65},
         {jam, QStringLiteral("Masuk"), QStringLiteral("jam_masuk"), 15, true},
         {jam, QStringLiteral("Keluar"), QStringLiteral("jam_keluar"), 15, true},
         {{}, QStringLiteral("S"), QStringLiteral("s"), 7, true},
         {{}, QStringLiteral("I"), QStringLiteral("i"), 7, true},
         {{}, QStringLiteral("A"), QStringLiteral("a"), 6, true}});
    layout.addBand(BandKind::ReportFooter, 5);
    Report report(std::move(layout));
    // The dataset without a name serves the plain [field] expressions of the detail line; the
    // other two are registered under names of their own.
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    return report;
}

void Tfcetakabsensiharian::print()
{
    // A day without attendance still prints, because the left join keeps the teachers. The list is
    // empty when the school has none.
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
