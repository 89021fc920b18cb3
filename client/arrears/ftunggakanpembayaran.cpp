/*
 * Shows which students still owe for a payment type, prints them and sends their guardians
 * reminders. The kind given to the constructor picks one description, which controls are built and
 * which query runs. Choices live in the current rows of shared lookup lists, apart from the two
 * months, which are kept as codes. Tampilkan and the class filter both end in openList, which
 * fills the dataset that the grid and the printed report read. Reminders need that list open, but
 * take their rows from a server function, log them under one run code and read the log back for a
 * report.
 */
#include "arrears/ftunggakanpembayaran.h"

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
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"
#include "widgets/workprogress.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using reporting::ListColumn;

namespace {

// One description per member of the family.
struct Member
{
    // Object name of the window; filterForm is the one given to its class dialog.
    const char *form;
    const char *filterForm;
    const char *title;
    const char *subtitle;
    // The type flag of tmjenispembayaran that the member lists (a column name of the code).
    const char *flag;
    // Printed as the heading of the list table, while title serves the window, the class dialog
    // and the report's own title.
    const char *heading;
};
// Indexed directly by Kind, so the order here must follow the enum: Bulanan 0, Angsuran 1, PerItem
// 2, Sukarela 3. A new kind needs its row at the same position.
const Member kMembers[] = {
    {"ftunggakanpembayaranbulanan", "ffilter_tunggakanbulanan", "Tunggakan Pembayaran Bulanan",
     "Untuk Melihat Tunggakan Pembayaran Bulanan Siswa", "isbulanan", "LAPORAN TUNGGAKAN BULANAN"},
    {"ftunggakanpembayaranangsuran", "ffilter_tunggakanangsuran", "Tunggakan Pembayaran Angsuran",
     "Untuk Melihat Tunggakan Pembayaran Angsuran Siswa", "isangsuran",
     "LAPORAN TUNGGAKAN ANGSURAN"},
    {"ftunggakanpembayaranperitem", "ffilter_tunggakanperitem", "Tunggakan Pembayaran Per Item",
     "Untuk Melihat Tunggakan Pembayaran Per Item Siswa", "isperitem",
     "LAPORAN TUNGGAKAN PER ITEM"},
    {"ftunggakanpembayaransukarela", "ffilter_tunggakansukarela", "Tunggakan Pembayaran Sukarela",
     "Untuk Melihat Tunggakan Pembayaran Sukarela Siswa", "issukarela",
     "LAPORAN TUNGGAKAN PER ITEM"},
};

// Reads a field from the row a lookup list stands on. A null, closed or empty list gives 0, so
// callers can bind the result as a code without testing first; kinds without an item list rely on
// this when the reminders ask for the item.
QVariant currentValue(const Dataset *list, const char *field)
{
    if (!list || !list->isOpen() || list->isEmpty())
        return 0;
    return list->value(QLatin1String(field));
}

} // namespace

// Builds the controls the kind needs, then opens the lookup lists, and leaves the debt list closed
// until the user asks for it. The datasets are children of the dialog and go with it.
Tftunggakanpembayaran::Tftunggakanpembayaran(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_list(new Dataset(this))
    , m_notices(new Dataset(this))
    , m_logged(new Dataset(this))
{
    const Member &m = kMembers[kind];
    setObjectName(QLatin1String(m.form));
    setWindowTitle(QString::fromUtf8(m.title));
    resize(820, 580);
    auto *frame = new WindowFrame(this, QString::fromUtf8(m.title), QString::fromUtf8(m.subtitle),
                                  themedIcon("x-office-calendar", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    SharedLists &lists = context.lists();

    auto *form = new QFormLayout;
    // The type list belongs to the context, not to this window. The code of the chosen type is not
    // copied into a member: the queries read it from the list's current row.
    m_jenis = new LookupCombo(lists.adojenispembayaran, QStringLiteral("jenispembayaran"), body);
    m_jenis->setObjectName(QStringLiteral("cbJenisPembayaran"));
    m_jenis->setMinimumWidth(260);
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_jenis);
    // Only these two kinds have an item list. For the others m_items stays null, and the rest of
    // the class tests that pointer instead of the kind.
    if (kind == PerItem || kind == Sukarela) {
        m_items = new Dataset(this);
        m_uraian = new LookupCombo(body);
        m_uraian->setList(m_items, QStringLiteral("uraianpembayaran"),
                          QStringLiteral("kodeuraianpembayaran"));
        m_uraian->setObjectName(QStringLiteral("cbUraianPembayaran"));
        m_uraian->setMinimumWidth(260);
        form->addRow(QStringLiteral("Uraian Pembayaran :"), m_uraian);
        // Items depend on the payment type, so a new type has to refill the item list, or it would
        // still offer the items of the type chosen before.
        connect(m_jenis, &LookupCombo::chosen, this, [this] { guarded([&] { reloadItems(); }); });
    }
    column->addLayout(form);
    if (kind == Bulanan) {
        m_dariBulan = new LookupCombo(lists.adobulan, QStringLiteral("bulan"), body);
        m_dariBulan->setObjectName(QStringLiteral("cbBulan1"));
        m_sampaiBulan = new LookupCombo(lists.adobulan, QStringLiteral("bulan"), body);
        m_sampaiBulan->setObjectName(QStringLiteral("cbBulan2"));
        // Both lookups follow one list: each keeps the code of the month chosen in it.
        connect(m_dariBulan, &LookupCombo::chosen, this,
                [this, &lists] { m_dari = currentValue(lists.adobulan, "kode").toInt(); });
        // The capture refers to the context's lists object itself and not to the constructor's
        // local name, so this handler works after the constructor returns but needs the context to
        // outlive the dialog.
        connect(m_sampaiBulan, &LookupCombo::chosen, this,
                [this, &lists] { m_sampai = currentValue(lists.adobulan, "kode").toInt(); });
        auto *months = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Bulan :"), body));
        left->addWidget(m_dariBulan);
        auto *right = new QVBoxLayout;
        right->addWidget(new QLabel(QStringLiteral("Bulan :"), body));
        right->addWidget(m_sampaiBulan);
        auto *sd = new QLabel(QStringLiteral("S/D"), body);
        months->addLayout(left);
        months->addWidget(sd, 0, Qt::AlignBottom);
        months->addLayout(right);
        months->addStretch(1);
        column->addLayout(months);
    }

    // Three columns are common to all kinds. Monthly adds the month and the amount for five,
    // installment and per item add the amount for four, and voluntary keeps the three.
    QVector<ColumnSpec> columns {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                                 {QStringLiteral("nama"), QStringLiteral("Nama")},
                                 {QStringLiteral("skelas"), QStringLiteral("Kelas")}};
    if (kind == Bulanan)
        columns << ColumnSpec {QStringLiteral("bulan"), QStringLiteral("Bulan")};
    if (kind != Sukarela)
        columns << ColumnSpec {QStringLiteral("tunggakan"), QStringLiteral("Tagihan"),
                               DisplayFormat::Money};
    m_grid = new DataGrid(m_list, columns, body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    // The name takes the spare width: the amount stands beside its month.
    m_grid->setStretchField(QStringLiteral("nama"));
    m_footer = new GridFooter(m_grid, body);
    // The sum needs the tunggakan column, which the voluntary grid does not have.
    if (kind != Sukarela)
        m_footer->setSumField(QStringLiteral("tunggakan"));
    column->addWidget(m_grid, 1);
    column->addWidget(m_footer);
    // What the list shows: the whole school, or one class when "Filter" chose it.
    m_filterLabel = new QLabel(body);
    m_filterLabel->setObjectName(QStringLiteral("lblFilter"));
    column->addWidget(m_filterLabel);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampilkan = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                   "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnFilter = buttons->addButton("btnFilter", QStringLiteral("Filter"), "edit-find",
                                                QStyle::SP_FileDialogDetailedView);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    // Voluntary payments get no reminder button, so kirimPengingat is reached from the buttons of
    // the other three kinds only.
    if (kind != Sukarela) {
        QPushButton *btnPengingat
            = buttons->addButton("btnKirimPengingat", QStringLiteral("Kirim Pengingat"),
                                 "mail-send", QStyle::SP_FileDialogInfoView);
        connectGuarded(btnPengingat, this, &Tftunggakanpembayaran::kirimPengingat);
    }
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampilkan, this, &Tftunggakanpembayaran::tampilkan);
    connectGuarded(btnFilter, this, &Tftunggakanpembayaran::filter);
    connectGuarded(btnPrint, this, &Tftunggakanpembayaran::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // The order matters: the type list has to be open before reloadItems reads the current type
    // code from it. The flag is put into the text because a column name cannot be a bound
    // parameter; for Angsuran the condition becomes "kodesekolah=:sekolah and isangsuran". The row
    // with kode 0 is kept for each school and kind.
    guarded([&] {
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "(kodesekolah=:sekolah and %1) order by kode")
                      .arg(QLatin1String(m.flag)),
                  {{QStringLiteral("sekolah"), context.session().kodesekolah}});
        if (kind == Bulanan)
            openQuery(*lists.adobulan, QStringLiteral("select * from tmbulan order by kode"));
        if (m_items)
            reloadItems();
    });
    // A closed list is the sign that nothing has been shown yet: print then does nothing and
    // kirimPengingat asks for the list first.
    m_list->close();
}

// Refills the items for the session's school and year and the type now chosen. The row with code 0
// comes along whatever the type, so the list has a row to stand on even when the type has no
// items.
void Tftunggakanpembayaran::reloadItems()
{
    const SessionContext &s = m_context.session();
    openQuery(
        *m_items,
        QStringLiteral("select * from qruraianlook where kodeuraianpembayaran=0 or "
                       "(kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                       "kodejenispembayaran=:jenis) order by kodeuraianpembayaran"),
        {{QStringLiteral("sekolah"), s.kodesekolah},
         {QStringLiteral("thn"), s.kodethnpelajaran},
         {QStringLiteral("jenis"), currentValue(m_context.lists().adojenispembayaran, "kode")}});
}

// The one place that fills the debt list. It records the class choice, updates the label below the
// grid and runs the query of the kind; skelas counts only when byClass is true.
void Tftunggakanpembayaran::openList(const QString &skelas, bool byClass)
{
    // Kept for kirimPengingat, which must limit its notices to the same class as the list.
    m_kelas = skelas;
    m_byClass = byClass;
    QString shown
        = byClass ? QStringLiteral("Filter : Kelas %1").arg(skelas) : QStringLiteral("Semua kelas");
    // An empty list of the monthly window says why, when its months explain it.
    if (m_kind == Bulanan && (m_dari == 0 || m_sampai == 0))
        shown += QStringLiteral("  -  Pilih bulan awal dan bulan akhir.");
    else if (m_kind == Bulanan && m_dari > m_sampai)
        shown += QStringLiteral("  -  Bulan awal sesudah bulan akhir: tidak ada baris.");
    m_filterLabel->setText(shown);
    const SessionContext &s = m_context.session();
    Params params {
        {QStringLiteral("sekolah"), s.kodesekolah},
        {QStringLiteral("thn"), s.kodethnpelajaran},
        {QStringLiteral("jenis"), currentValue(m_context.lists().adojenispembayaran, "kode")}};
    // The condition and its parameter are added together under the same test, so the statement
    // never names :kelas without a value for it. The item parameter likewise goes in only for the
    // kinds whose statements use :item.
    const QString kelas = byClass ? QStringLiteral(" and skelas=:kelas") : QString();
    if (byClass)
        params.insert(QStringLiteral("kelas"), skelas);
    if (m_items)
        params.insert(QStringLiteral("item"), currentValue(m_items, "kodeuraianpembayaran"));
    switch (m_kind) {
    case Bulanan:
        // The two month codes supply :tgl1 and :tgl2, which are not in params. Both ends are
        // included: 3 and 5 give the months 3, 4 and 5, while 7 and 3 match nothing, the case the
        // label explains.
        openQueryBetween(*m_list,
                         QStringLiteral("select * from qrtunggakanbulanan where "
                                        "kodethnpelajaran=:thn%1 and kodesekolah=:sekolah and "
                                        "kodejenispembayaran=:jenis and tunggakan>0 and "
                                        "kodebulan>=:tgl1 and kodebulan<=:tgl2 "
                                        "order by noinduk, kodeperiode, kodebulan")
                             .arg(kelas),
                         m_dari, m_sampai, params);
        break;
    case Angsuran:
        openQuery(*m_list,
                  QStringLiteral("select * from qrtunggakanangsuran where kodethnpelajaran=:thn%1 "
                                 "and kodesekolah=:sekolah and kodejenispembayaran=:jenis and "
                                 "tunggakan>0 order by noinduk, kodeperiode")
                      .arg(kelas),
                  params);
        break;
    case PerItem:
        openQuery(*m_list,
                  QStringLiteral("select * from qrtunggakanperitem where kodethnpelajaran=:thn%1 "
                                 "and kodesekolah=:sekolah and kodejenispembayaran=:jenis and "
                                 "kodeuraianpembayaran=:item and tunggakan>0 "
                                 "order by noinduk, kodeperiode")
                      .arg(kelas),
                  params);
        break;
    case Sukarela:
        // The school, year, type and item are arguments of the function here, so the class is the
        // only condition and needs its own "where" instead of the " and" used by the other kinds.
        openQuery(*m_list,
                  QStringLiteral("select * from func_view_tunggakan_sukarela(:sekolah, :thn, "
                                 ":jenis, :item)%1")
                      .arg(byClass ? QStringLiteral(" where skelas=:kelas") : QString()),
                  params);
        break;
    }
}

// Lists the whole school, which also clears a class chosen earlier, because openList overwrites
// both remembered values.
void Tftunggakanpembayaran::tampilkan()
{
    openList({}, false);
}

// Refreshes the shared class list, then leaves the work to the accepted handler; closing the
// dialog any other way keeps the present list.
void Tftunggakanpembayaran::filter()
{
    Dataset *classes = m_context.lists().adosettingkelas;
    // Only the classes of the session's school: another school's class matches no row here.
    openSchoolClasses(*classes, m_context.session().kodesekolah, ClassRows::ClassesOnly);
    auto *dialog = new ClassFilter(classes, QString::fromUtf8(kMembers[m_kind].title), this);
    dialog->setObjectName(QLatin1String(kMembers[m_kind].filterForm));
    // This is a plain connection that runs after the button's own handler may have finished, so
    // the query inside it needs its own guarded call.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString kelas = dialog->chosenClass();
        // "Semua Kelas" takes the filter off again.
        guarded([&] { kelas.isEmpty() ? tampilkan() : filterClass(kelas); });
    });
    openModal(dialog);
}

// Takes the class name as it stands in the skelas column, since the queries compare it for
// equality.
void Tftunggakanpembayaran::filterClass(const QString &skelas)
{
    openList(skelas, true);
}

// Builds the layout for the kind and binds it to the debt list as it is now; it runs no query
// itself, so the list has to be opened beforehand.
Report Tftunggakanpembayaran::report() const
{
    const Member &m = kMembers[m_kind];
    ReportTemplate layout;
    layout.title = QString::fromUtf8(m.title);
    // A4 is 210 mm wide, so 5 mm on each side leaves 200. The column widths add up to that:
    // 10+25+60+30+35+40 for monthly and 10+25+80+40+45 for the rest. Widening one column means
    // narrowing another.
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    // The names in brackets are filled from report variables: namajenis is set in reportOver, and
    // namauraian below, only when there is an item list.
    QStringList lines {QStringLiteral("Jenis Pembayaran : [namajenis]")};
    if (m_items)
        lines << QStringLiteral("Uraian Pembayaran : [namauraian]");
    const ListColumn no {QStringLiteral("No."), {}, 10};
    const ListColumn noinduk {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 25};
    // The voluntary rows carry their amount in total; the other three queries filter on tunggakan
    // and print it.
    const QString amount
        = m_kind == Sukarela ? QStringLiteral("total") : QStringLiteral("tunggakan");
    // The columns fill the 200 mm between the margins.
    if (m_kind == Bulanan)
        reporting::addListTable(
            layout, QString::fromUtf8(m.heading),
            {no,
             noinduk,
             {QStringLiteral("Nama"), QStringLiteral("nama"), 60, ListColumn::Wrapped},
             {QStringLiteral("Kelas"), QStringLiteral("skelas"), 30, ListColumn::Wrapped},
             {QStringLiteral("Bulan"), QStringLiteral("bulan"), 35},
             {QStringLiteral("Besar"), amount, 40, ListColumn::Money, true}},
            lines);
    else
        reporting::addListTable(
            layout, QString::fromUtf8(m.heading),
            {no,
             noinduk,
             {QStringLiteral("Nama"), QStringLiteral("nama"), 80, ListColumn::Wrapped},
             {QStringLiteral("Kelas"), QStringLiteral("skelas"), 40, ListColumn::Wrapped},
             {QStringLiteral("Besar"), amount, 45, ListColumn::Money}},
            lines);
    // Runs after the letterhead and table have added their bands. Only the first cell of the first
    // header band that has cells is underlined, and the check for empty cells keeps front() from
    // being called on nothing.
    for (Band &band : layout.bands)
        if (band.kind == BandKind::ReportHeader && !band.cells.empty()) {
            band.cells.front().underline();
            break;
        }
    reporting::addSignatureBlock(layout);

    // The layout is moved away here, so changes to it belong above this line.
    Report report = reportOver(std::move(layout), *m_list);
    if (m_items)
        report.setVariable(QStringLiteral("namauraian"), currentValue(m_items, "uraianpembayaran"));
    return report;
}

// Shared by the debt report and the reminder report, so both get the same letterhead, user and
// type name and differ only in layout and rows.
Report Tftunggakanpembayaran::reportOver(ReportTemplate layout, Dataset &rows) const
{
    Report report(std::move(layout));
    // The empty name marks the report's main rows; the letterhead and user sets are bound under
    // names of their own.
    report.setDataset({}, rows);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    report.setVariable(QStringLiteral("namajenis"),
                       currentValue(m_context.lists().adojenispembayaran, "jenispembayaran"));
    return report;
}

// Does nothing when the list was never opened or has no rows, so no empty preview appears.
void Tftunggakanpembayaran::print()
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

// Works in stages: read the notices, count them, ask the user, send and log one by one, then sum
// up and show the log. Nothing is sent or logged before the last question is answered with yes.
void Tftunggakanpembayaran::kirimPengingat()
{
    if (!m_list->isOpen()) {
        prompt().warning(QStringLiteral("Tampilkan Dahulu Daftar Tunggakan"));
        return;
    }
    // Ends here without a connection, before any notice is read.
    if (!m_context.isConnected())
        return;
    const SessionContext &s = m_context.session();
    const QVariant jenis = currentValue(m_context.lists().adojenispembayaran, "kode");
    // The casts give each argument a definite type, which the null class could not supply by
    // itself. A null class stands for a list not narrowed to one class. For kinds without months
    // or items those arguments are 0, from the members' initial values and from currentValue on a
    // null list.
    openQuery(*m_notices,
              QStringLiteral("select * from func_daftar_pengingat(cast(:sekolah as bigint), "
                             "cast(:thn as bigint), cast(:jenis as bigint), cast(:item as bigint), "
                             "cast(:dari as bigint), cast(:sampai as bigint), "
                             "cast(:kelas as text))"),
              {{QStringLiteral("sekolah"), s.kodesekolah},
               {QStringLiteral("thn"), s.kodethnpelajaran},
               {QStringLiteral("jenis"), jenis},
               {QStringLiteral("item"), currentValue(m_items, "kodeuraianpembayaran")},
               {QStringLiteral("dari"), m_dari},
               {QStringLiteral("sampai"), m_sampai},
               {QStringLiteral("kelas"),
                m_byClass ? QVariant(m_kelas) : QVariant(QMetaType::fromType<QString>())}});
    // Each notice falls into exactly one count, and a missing number is tested first, as in the
    // sending loop. Of 10 notices with 2 lacking a usable number and 3 others already reminded, 5
    // are fresh.
    int fresh = 0, again = 0, noNumber = 0;
    for (int r = 0; r < m_notices->recordCount(); ++r) {
        if (!m_notices->valueAt(r, QStringLiteral("nomorsah")).toBool())
            ++noNumber;
        else if (m_notices->valueAt(r, QStringLiteral("sudah")).toBool())
            ++again;
        else
            ++fresh;
    }
    if (m_notices->isEmpty()) {
        prompt().information(QStringLiteral("Tidak Ada Tunggakan Untuk Diingatkan"));
        return;
    }
    // The question is asked only when someone was already reminded; otherwise sendAgain is simply
    // false.
    const bool sendAgain = again > 0
        && prompt().confirm(QStringLiteral("%1 Keluarga Sudah Diingatkan Hari Ini. Kirim Lagi "
                                           "Kepada Mereka?")
                                .arg(again));
    // With 5 fresh and 3 reminded earlier this is 5 after a no and 8 after a yes. Notices without
    // a number are not included.
    const int toSend = fresh + (sendAgain ? again : 0);
    // Nothing new to send: the students without a number were listed by the run that met them.
    if (toSend == 0) {
        prompt().information(QStringLiteral("Tidak Ada Pengingat Baru Untuk Dikirim"));
        return;
    }
    QString question = QStringLiteral("Kirim Pengingat Kepada %1 Wali Siswa?").arg(toSend);
    if (noNumber > 0)
        question += QStringLiteral("\n%1 Siswa Tanpa Nomor HP Yang Dapat Dipakai Dicatat Tanpa "
                                   "Dikirim.")
                        .arg(noNumber);
    if (!prompt().confirm(question))
        return;

    // Each notice is logged as it goes: a run stopped or broken off keeps what it did.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Writes one notice of the run with its outcome. An empty reason is stored as null, so
    // keterangan holds text only for a failure.
    const auto log = [&](int r, const char *status, const QString &why) {
        execSql(QStringLiteral("select func_catat_pengingat(:kiriman, :sekolah, :thn, :periode, "
                               ":jenis, :nohp, :total, :pesan, :status, :keterangan)"),
                {{QStringLiteral("kiriman"), run},
                 {QStringLiteral("sekolah"), s.kodesekolah},
                 {QStringLiteral("thn"), s.kodethnpelajaran},
                 {QStringLiteral("periode"), m_notices->valueAt(r, QStringLiteral("kodeperiode"))},
                 {QStringLiteral("jenis"), jenis},
                 {QStringLiteral("nohp"), m_notices->valueAt(r, QStringLiteral("nohp"))},
                 {QStringLiteral("total"), m_notices->valueAt(r, QStringLiteral("total"))},
                 {QStringLiteral("pesan"), m_notices->valueAt(r, QStringLiteral("pesan"))},
                 {QStringLiteral("status"), QLatin1String(status)},
                 {QStringLiteral("keterangan"), why.isEmpty() ? QVariant() : QVariant(why)}});
    };
    int sent = 0, failed = 0, listed = 0, skipped = 0;
    bool stopped = false;
    {
        // The inner block ends the progress object before the summary is shown.
        WorkProgress progress(this, QStringLiteral("Mengirim Pengingat ..."),
                              m_notices->recordCount(), WorkProgress::Stoppable);
        for (int r = 0; r < m_notices->recordCount(); ++r) {
            progress.setValue(r);
            // The stop is checked before a notice is begun, so stopping never falls between
            // sending a notice and logging it.
            if (progress.stopped()) {
                stopped = true;
                break;
            }
            // Logged though not sent, so that the report shows whom the run could not reach.
            if (!m_notices->valueAt(r, QStringLiteral("nomorsah")).toBool()) {
                log(r, "tanpa nomor", QString());
                ++listed;
                continue;
            }
            // Skipped notices are counted for the summary but not logged, so they do not appear in
            // this run's report.
            if (m_notices->valueAt(r, QStringLiteral("sudah")).toBool() && !sendAgain) {
                ++skipped;
                continue;
            }
            QString why;
            // The catch surrounds the sending alone: one failed message is noted and the loop goes
            // on. An exception from the log call below is not caught here and ends the run,
            // because sending on without a log would lose track of who was reminded.
            try {
                m_context.sendSms(m_notices->valueAt(r, QStringLiteral("kirim")).toString());
            } catch (const std::exception &e) {
                // A database error brings its own text; for other exceptions what() gives bytes
                // that are read in the local encoding.
                const auto *db = dynamic_cast<const DbError *>(&e);
                why = db ? db->text() : QString::fromLocal8Bit(e.what());
            }
            log(r, why.isEmpty() ? "terkirim" : "gagal", why);
            // Both branches are plain int variables, so the conditional names one of them and the
            // increment changes it directly.
            ++(why.isEmpty() ? sent : failed);
        }
        progress.setValue(m_notices->recordCount());
    }
    // In a run that was not stopped the four figures add up to the notices read. For the 10 above,
    // with no resend and one failure: 4 sent, 1 failed, 2 without number, 3 skipped.
    QString summary = QStringLiteral("Pengingat Terkirim : %1\nGagal Dikirim : %2\nTanpa Nomor "
                                     "HP : %3\nSudah Diingatkan Hari Ini : %4")
                          .arg(sent)
                          .arg(failed)
                          .arg(listed)
                          .arg(skipped);
    if (stopped)
        summary += QStringLiteral("\nPengiriman Dihentikan Sebelum Selesai");
    prompt().information(summary);
    // Reads the log back instead of reusing m_notices, so the report shows what was stored. The
    // join adds the student's number, name and class, and initcap turns "tanpa nomor" into "Tanpa
    // Nomor" for printing.
    openQuery(*m_logged,
              QStringLiteral("select g.*, initcap(g.status) as keadaan, p.noinduk, p.nama, "
                             "p.skelas from tpengingat g "
                             "join qrdaftarsiswa2 p on p.kode=g.kodeperiode "
                             "where g.kiriman=:kiriman order by g.kode"),
              {{QStringLiteral("kiriman"), run}});
    // A run stopped before its first notice has logged nothing and shows no report.
    if (!m_logged->isEmpty())
        showPreview(this, reminderReport());
}

// Prints what m_logged holds, so it follows the query at the end of kirimPengingat. Its widths
// fill the same 200 mm: 10+22+50+25+33+35+25.
Report Tftunggakanpembayaran::reminderReport() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Laporan Pengingat Tunggakan");
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    reporting::addListTable(
        layout, QStringLiteral("LAPORAN PENGINGAT TUNGGAKAN"),
        {{QStringLiteral("No."), {}, 10},
         {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 22},
         {QStringLiteral("Nama"), QStringLiteral("nama"), 50, ListColumn::Wrapped},
         {QStringLiteral("Kelas"), QStringLiteral("skelas"), 25, ListColumn::Wrapped},
         {QStringLiteral("No. HP Wali"), QStringLiteral("nohp"), 33, ListColumn::Wrapped},
         {QStringLiteral("Tagihan"), QStringLiteral("total"), 35, ListColumn::Money},
         {QStringLiteral("Status"), QStringLiteral("keadaan"), 25}},
        {QStringLiteral("Jenis Pembayaran : [namajenis]")});
    reporting::addSignatureBlock(layout);
    return reportOver(std::move(layout), *m_logged);
}

} // namespace lumbara
