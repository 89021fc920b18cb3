/*
 * Shows the audit trail in a dialog, filtered by date range, user and kind of action, and prints
 * the rows on display. The constructor builds the filters and the grid, fills the two combo boxes
 * from the database and runs the first query. From then on the single Dataset m_audit links the
 * parts: tampilkan reopens it with the current filters, the grid displays it and print hands it to
 * the report. The filter lists must be loaded before the query runs, because the query reads its
 * user and kind from them.
 */
#include "maintenance/fjejakaudit.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/report.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/windowframe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

namespace {

// The user's name as the trail shows it: 0 is the super-user, none a script or an upgrade.
// Amounts in rupiah; a right ticked or cleared as "Ya" / "Tidak", named by the user and the
// caption of its page.
const char *AuditSql = R"(
select a.kode,
       to_char(a.waktu, 'DD-MM-YYYY HH24:MI:SS') as waktu,
       case when a.kodeuser is null then '-'
            when a.kodeuser = 0 then 'Administrator'
            else coalesce(u.nama, 'User ' || a.kodeuser) end as namauser,
       coalesce(a.komputer, '') as komputer,
       a.aksi,
       coalesce(a.tabel, '') as tabel,
       a.kodedata,
       case when a.aksi = 'ubah hak akses'
            then case a.sebelum when 1 then 'Ya' when 0 then 'Tidak' else '' end
            else coalesce(func_rupiah(a.sebelum), '') end as sebelum,
       case when a.aksi = 'ubah hak akses'
            then case a.sesudah when 1 then 'Ya' when 0 then 'Tidak' else '' end
            else coalesce(func_rupiah(a.sesudah), '') end as sesudah,
       case when m.kode is not null
            then coalesce(nullif(mu.nama, ''), mu.usr, 'User ' || m.kodeuser) || ': '
                 || coalesce(nullif(m.captionmenu, ''), m.namamenu)
            else coalesce(a.keterangan, '') end as keterangan
from taudit a
left join tuser u on u.kode = a.kodeuser
left join tmenu m on a.aksi = 'ubah hak akses' and m.kode = a.kodedata
left join tuser mu on mu.kode = m.kodeuser
where a.waktu >= cast(:tgl1 as date) and a.waktu < cast(:tgl2 as date) + 1
  and (cast(:semuauser as boolean) or a.kodeuser = cast(:kodeuser as bigint))
  and (cast(:semuaaksi as boolean) or a.aksi = :aksi)
order by a.waktu, a.kode)";

} // namespace

// m_audit is made in the initialiser list because the body passes its pointer to the grid. That
// Dataset object stays the same for the life of the window: a new search replaces its statement
// and rows, not the object, so the grid's pointer stays good.
Tfjejakaudit::Tfjejakaudit(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_audit(std::make_unique<Dataset>())
{
    setObjectName(QStringLiteral("fjejakaudit"));
    setWindowTitle(QStringLiteral("Jejak Audit"));
    auto *frame = new WindowFrame(
        this, QStringLiteral("Jejak Audit"),
        QStringLiteral("Siapa memposting, membatalkan, memberi potongan atau menarik apa"),
        themedIcon("document-properties", QStyle::SP_FileDialogDetailedView));
    auto *body = new QVBoxLayout(frame->body());
    auto *filters = new QGridLayout;
    // The first range is today and the 30 days before it, 31 calendar days in all since both ends
    // count: opened on 31 March it starts at 1 March.
    m_first = new DateEdit(QDate::currentDate().addDays(-30), frame->body());
    m_first->setObjectName(QStringLiteral("tgl1"));
    m_last = new DateEdit(QDate::currentDate(), frame->body());
    m_last->setObjectName(QStringLiteral("tgl2"));
    m_user = new QComboBox(frame->body());
    m_user->setObjectName(QStringLiteral("cbUser"));
    m_kind = new QComboBox(frame->body());
    m_kind->setObjectName(QStringLiteral("cbAksi"));
    m_kind->setMinimumWidth(200);
    filters->addWidget(new QLabel(QStringLiteral("Tanggal :"), frame->body()), 0, 0);
    filters->addWidget(m_first, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("s/d"), frame->body()), 0, 2);
    filters->addWidget(m_last, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("User :"), frame->body()), 1, 0);
    // The combo boxes span columns 1 to 3, the width of both dates and the "s/d" between them.
    // Column 4 holds nothing and takes the spare width, which keeps the filters together at the
    // left.
    filters->addWidget(m_user, 1, 1, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Jenis :"), frame->body()), 2, 0);
    filters->addWidget(m_kind, 2, 1, 1, 3);
    filters->setColumnStretch(4, 1);
    body->addLayout(filters);
    // The first name of each pair must be a column alias of AuditSql; renaming one there means
    // renaming it here and in the columns of print.
    m_grid = new DataGrid(m_audit.get(),
                          {{QStringLiteral("waktu"), QStringLiteral("Waktu")},
                           {QStringLiteral("namauser"), QStringLiteral("User")},
                           {QStringLiteral("komputer"), QStringLiteral("Komputer")},
                           {QStringLiteral("aksi"), QStringLiteral("Jenis")},
                           {QStringLiteral("tabel"), QStringLiteral("Tabel")},
                           {QStringLiteral("kodedata"), QStringLiteral("Kode Data")},
                           {QStringLiteral("sebelum"), QStringLiteral("Sebelum")},
                           {QStringLiteral("sesudah"), QStringLiteral("Sesudah")},
                           {QStringLiteral("keterangan"), QStringLiteral("Keterangan")}},
                          frame->body());
    m_grid->setObjectName(QStringLiteral("gridAudit"));
    m_grid->setFitColumnsToContents(true);
    m_grid->setMinimumSize(900, 360);
    body->addWidget(m_grid, 1);

    m_show = frame->buttons()->addButton("btnTampil", QStringLiteral("Tampilkan"), "edit-find",
                                         QStyle::SP_FileDialogContentsView);
    m_print = frame->buttons()->addButton("btnPrint", QStringLiteral("Print"), "document-print",
                                          QStyle::SP_FileDialogDetailedView);
    QPushButton *exit = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(m_show, this, &Tfjejakaudit::tampilkan);
    connectGuarded(m_print, this, &Tfjejakaudit::print);
    // Runs last, when the widgets it fills exist. If loadFilters throws, tampilkan is skipped, so
    // no query runs on half-filled lists.
    guarded([this] {
        loadFilters();
        tampilkan();
    });
}

// Defined here, where Dataset is a complete type, as deleting m_audit requires.
Tfjejakaudit::~Tfjejakaudit() = default;

// Fills both lists afresh; clearing them first prevents duplicates and puts the selection back on
// "(Semua)". That entry carries no data, which is how tampilkan recognises it.
void Tfjejakaudit::loadFilters()
{
    m_user->clear();
    m_user->addItem(QStringLiteral("(Semua)"));
    // Key 0 is valid data, unlike the missing data of "(Semua)", so this entry filters on the
    // super-user. The query below leaves out kode 0 so that it is not listed twice.
    m_user->addItem(QStringLiteral("Administrator"), qint64(0));
    Dataset users;
    openQuery(users,
              QStringLiteral("select u.kode, u.usr || ' - ' || coalesce(u.nama, '') || "
                             "' (' || coalesce(s.sekolah, '') || ')' as nama from tuser u "
                             "left join tmsekolah s on s.kode = u.kodesekolah "
                             "where u.kode <> 0 order by u.kodesekolah, u.usr"));
    // The key travels as item data, so two users with the same label are still told apart.
    for (int r = 0; r < users.recordCount(); ++r)
        m_user->addItem(users.valueAt(r, "nama").toString(), users.valueAt(r, "kode").toLongLong());
    m_kind->clear();
    m_kind->addItem(QStringLiteral("(Semua)"));
    Dataset kinds;
    // Offers just the kinds that occur in the trail. The list is as old as its loading: tampilkan
    // does not refresh it.
    openQuery(kinds, QStringLiteral("select distinct aksi from taudit order by aksi"));
    for (int r = 0; r < kinds.recordCount(); ++r)
        m_kind->addItem(kinds.valueAt(r, "aksi").toString(), kinds.valueAt(r, "aksi"));
}

// Each filter is a flag and a value. With "(Semua)" the flag is true and its condition holds for
// every row, whatever the value; otherwise the value must match. Rows without a user therefore
// appear only under "(Semua)", as null equals no key. The last day counts in full, since the SQL
// compares with the day after it; a first date later than the last gives no rows.
void Tfjejakaudit::tampilkan()
{
    const QVariant user = m_user->currentData();
    const QVariant kind = m_kind->currentData();
    openQuery(*m_audit, QString::fromLatin1(AuditSql),
              {{QStringLiteral("tgl1"), m_first->date()},
               {QStringLiteral("tgl2"), m_last->date()},
               {QStringLiteral("semuauser"), !user.isValid()},
               {QStringLiteral("kodeuser"), user.isValid() ? user.toLongLong() : qint64(-1)},
               {QStringLiteral("semuaaksi"), !kind.isValid()},
               {QStringLiteral("aksi"), kind.isValid() ? kind.toString() : QString()}});
}

// Prints the rows m_audit holds, without a query of its own; with none there is no preview.
void Tfjejakaudit::print()
{
    if (m_audit->recordCount() == 0)
        return;
    using namespace printing;
    ReportTemplate layout;
    // Set before printableWidth is read, since the title and the last column are sized from that
    // width.
    layout.page = PageSetup::a4Landscape();
    reporting::addLetterhead(layout);
    const double w = layout.printableWidth();
    Band &title = layout.addBand(BandKind::ReportHeader, 14);
    title.text(0, 1, w, 6, QStringLiteral("JEJAK AUDIT")).center().bold().size(12);
    title
        .text(0, 7, w, 5,
              QStringLiteral("Tanggal %1 s/d %2")
                  .arg(m_first->date().toString(QStringLiteral("dd-MM-yyyy")),
                       m_last->date().toString(QStringLiteral("dd-MM-yyyy"))))
        .center();
    struct Column
    {
        const char *title;
        const char *field;
        double width;
        bool right;
    };
    // The eight fixed widths add up to 206, and the 0 of "Keterangan" means the rest of the line.
    // "Line#" is no column of AuditSql, so the report has to supply it. "Tabel" is in the grid but
    // not on paper.
    const Column columns[]
        = {{"No.", "Line#", 10, false},           {"Waktu", "waktu", 34, false},
           {"User", "namauser", 34, false},       {"Komputer", "komputer", 26, false},
           {"Jenis", "aksi", 32, false},          {"Kode Data", "kodedata", 18, false},
           {"Sebelum", "sebelum", 26, true},      {"Sesudah", "sesudah", 26, true},
           {"Keterangan", "keterangan", 0, false}};
    // Heading and detail cells are added in one loop with the same x and width, so that their
    // frames line up.
    Band &head = layout.addBand(BandKind::ColumnHeader, 7);
    Band &detail = layout.addBand(BandKind::Detail, 6);
    double x = 0;
    for (const Column &c : columns) {
        // With a printable width of 277, for example, the last column would get 277 - 206 = 71. A
        // zero width works only in the last place: it uses up the line and leaves nothing for a
        // column after it.
        const double cw = c.width > 0 ? c.width : w - x;
        head.text(x, 0, cw, 7, QString::fromLatin1(c.title)).framed().bold().center().middle();
        Cell &cell = detail.text(
            x, 0, cw, 6, QStringLiteral("[") + QString::fromLatin1(c.field) + QStringLiteral("]"));
        // Wrapping keeps a long text, such as a user with a page caption, inside its own column.
        cell.framed().middle().wrapped();
        if (c.right)
            cell.right();
        x += cw;
    }
    reporting::addSignatureBlock(layout);
    // The layout is moved into the report, so every band must be complete by now and the band
    // references are not to be used afterwards.
    Report report(std::move(layout));
    report.setDataset({}, *m_audit);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    showPreview(this, report);
}

} // namespace lumbara
