/*
 * Shows a month's attendance recap, one row per teacher and one column per day, and lays the same
 * rows out for printing. Two datasets drive it: the current row of m_months is the chosen month,
 * and m_list holds the teachers joined to that month's recap. The constructor builds the widgets
 * over both datasets, opens the months and then calls tampilkan(), which fills m_list. The grid
 * and report() both read m_list, so print() needs a tampilkan() that has returned rows.
 */
#include "attendance/fcetakrekapabsensiguru.h"

#include "attendance/attendancereport.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using attendance::SheetColumn;

namespace {
// The grid, the query and the printed sheet all loop to this count and build the same names, tgl1
// to tgl31, so a change to the name pattern must be made in all three. It is the longest month;
// shorter months keep the same columns.
constexpr int kDays = 31;
}

// Both datasets are children of the dialog and go with it. They are created in the initializer
// list because the combo and the grid take them as they are built, while still unopened.
Tfcetakrekapabsensiguru::Tfcetakrekapabsensiguru(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
    , m_months(new Dataset(this))
{
    setObjectName(QStringLiteral("fcetakrekapabsensiguru"));
    setWindowTitle(QStringLiteral("Cetak Rekap Absensi"));
    resize(1200, 600);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Cetak Rekap Abensi"),
                          QStringLiteral("Untuk Melihat Laporan Rekap Absensi"),
                          themedIcon("x-office-calendar", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    auto *row = new QHBoxLayout;
    m_bulan = new LookupCombo(m_months, QStringLiteral("bulan"), body);
    m_bulan->setObjectName(QStringLiteral("cbBulan"));
    auto *label = new QLabel(QStringLiteral("Bulan :"), body);
    label->setBuddy(m_bulan);
    row->addWidget(label);
    row->addWidget(m_bulan);
    row->addStretch(1);
    column->addLayout(row);
    QVector<ColumnSpec> specs {{QStringLiteral("nip"), QStringLiteral("NIP")},
                               {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
                               {QStringLiteral("nama"), QStringLiteral("Nama")}};
    for (int d = 1; d <= kDays; ++d) {
        // One "Tanggal" over the days 1 to 31, each column as narrow as its number, so the
        // month fits the screen as it fits the landscape page.
        ColumnSpec day {QStringLiteral("tgl%1").arg(d), QStringLiteral("Tanggal|%1").arg(d)};
        day.alignment = Qt::AlignCenter;
        specs << day;
    }
    m_grid = new DataGrid(m_list, specs, body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    // The name takes what the window has to spare; the days keep their width.
    m_grid->setStretchField(QStringLiteral("nama"));
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampilkan = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                   "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampilkan, this, &Tfcetakrekapabsensiguru::tampilkan);
    connectGuarded(btnPrint, this, &Tfcetakrekapabsensiguru::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // The queries come last, when the widgets over the datasets exist. The first month is chosen
    // before tampilkan() because that reads the month from the current row of m_months.
    guarded([this] {
        // The months of the window's own list (the shared one stays as other windows left
        // it); row 0 is no month.
        openQuery(*m_months,
                  QStringLiteral("select * from tmbulan where kode<>0 order by idbulan"));
        if (!m_months->isEmpty())
            m_bulan->choose(0);
        tampilkan();
    });
}

// The month and year conditions stand in the join's on clause, not in the where clause. A teacher
// without a recap for the month therefore still gets a row, with null days; in the where clause
// those conditions would drop him.
void Tfcetakrekapabsensiguru::tampilkan()
{
    // Column names cannot be bound as parameters, so they are joined into the SQL text, built from
    // the loop counter alone. The month, year and school are bound.
    QStringList days;
    for (int d = 1; d <= kDays; ++d)
        days << QStringLiteral("b.tgl%1").arg(d);
    // Without any month -1 is bound, so the query still runs and lists the teachers, their days
    // null as long as no recap row carries that code.
    const qint64 month = m_months->isEmpty()
        ? -1
        : qRound64(m_months->value(QStringLiteral("idbulan")).toDouble());
    const SessionContext &session = m_context.session();
    // The month of the session's academic year only: the same calendar month of another year
    // is another row of the recap.
    openQuery(*m_list,
              QStringLiteral("select a.kode,a.kodesekolah,a.nip,a.nuptk,a.nama,b.kodethnpelajaran,"
                             "b.kodebulan,")
                  + days.join(u',')
                  + QStringLiteral(" from tguru a left join qrrekapabsensiguru b on "
                                   "a.kode=b.kodeguru and a.kodesekolah=b.kodesekolah and "
                                   "b.kodebulan=:bulan and b.kodethnpelajaran=:thn where "
                                   "a.kode<>0 and a.kodesekolah=:sekolah order by a.nama, a.kode"),
              {{QStringLiteral("bulan"), month},
               {QStringLiteral("thn"), session.kodethnpelajaran},
               {QStringLiteral("sekolah"), session.kodesekolah}});
}

Report Tfcetakrekapabsensiguru::report() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Laporan Rekap Absensi");
    layout.page = PageSetup::folio330x210(5);
    reporting::addLetterhead(layout);
    constexpr double kDayWidth = 6.4;
    std::vector<SheetColumn> columns {{{}, QStringLiteral("No."), {}, 8},
                                      {{}, QStringLiteral("NIP"), QStringLiteral("nip"), 32},
                                      {{}, QStringLiteral("NUPTK"), QStringLiteral("nuptk"), 30}};
    // The name takes what the fixed columns leave: 8 + 32 + 30 = 70 mm and 31 days of 6.4 mm =
    // 198.4 mm, together 268.4 mm. A printable width of 320 mm, for example, would leave 51.6 mm.
    // Widening a day by 0.5 mm costs the name 15.5 mm.
    const double nama = layout.printableWidth() - 8 - 32 - 30 - kDays * kDayWidth;
    columns.push_back({{}, QStringLiteral("Nama"), QStringLiteral("nama"), nama});
    for (int d = 1; d <= kDays; ++d)
        columns.push_back({QStringLiteral("Tanggal"), QString::number(d),
                           QStringLiteral("tgl%1").arg(d), kDayWidth, true});
    const QString month
        = m_months->isEmpty() ? QString() : m_months->value(QStringLiteral("bulan")).toString();
    attendance::addAttendanceSheet(
        layout, QStringLiteral("LAPORAN REKAP ABSENSI"),
        {QStringLiteral("Bulan : ") + month,
         QStringLiteral("Keterangan : 1 = Hadir, 2 = Sakit, 3 = Izin, 4 = Alpa")},
        columns);
    layout.addBand(BandKind::ReportFooter, 5);
    // The layout is moved into the report, so every band and width must be settled before this
    // line.
    Report report(std::move(layout));
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    return report;
}

// Does nothing when the list is unopened or has no rows, so no empty preview appears.
void Tfcetakrekapabsensiguru::print()
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
