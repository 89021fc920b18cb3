/*
 * Prints recaps of a class's payments as a cross table, students down and months or installments
 * across, for three kinds of payment in one dialog. The constructor builds the lookups the kind
 * needs and fills the shared lists behind them; choosing a payment type runs typeChosen(), which
 * adjusts the other lookups. A print button runs print(), which queries m_list with reload() and
 * lays it out with report(). Both read the choices anew, the type from the current row of the
 * shared list and the class and kitchen from the text shown.
 */
#include "arrears/frekappembayaran.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;

namespace {

// What differs between the kinds in names and texts. The flag is a column of tmjenispembayaran and
// goes into the SQL as it stands, so it must remain a fixed name from this table.
struct Member
{
    const char *form;
    const char *title;
    const char *subtitle;
    const char *flag;
    const char *heading;
};
// Indexed by Kind, so the rows must keep the order of its enumerators; a new kind needs its row at
// the matching place.
const Member kMembers[] = {
    {"frekapbulanan", "Rekap Bulanan", "Untuk Melihat Rekap Pembayaran Bulanan Siswa", "isbulanan",
     "REKAP PEMBAYARAN BULANAN"},
    {"frekapangsuran", "Rekap Angsuran", "Untuk Melihat Rekap Pembayaran Angsuran Siswa",
     "isangsuran", "REKAP PEMBAYARAN ANGSURAN"},
    {"frekapperitem", "Rekap Per Item", "Untuk Melihat Rekap Per Item Angsuran Siswa", "isperitem",
     "REKAP PEMBAYARAN PER ITEM"},
};

// A list that is absent, closed or empty gives 0. As a code that matches no chosen record, and as
// a flag it reads as false, so callers need no test of their own.
QVariant currentValue(const Dataset *list, const char *field)
{
    if (!list || !list->isOpen() || list->isEmpty())
        return 0;
    return list->value(QLatin1String(field));
}

} // namespace

Tfrekappembayaran::Tfrekappembayaran(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_list(new Dataset(this))
{
    const Member &m = kMembers[kind];
    setObjectName(QLatin1String(m.form));
    setWindowTitle(QString::fromUtf8(m.title));
    auto *frame
        = new WindowFrame(this, QString::fromUtf8(m.title), QString::fromUtf8(m.subtitle),
                          themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    auto *form = new QFormLayout;
    SharedLists &lists = context.lists();

    m_jenis = new LookupCombo(lists.adojenispembayaran, QStringLiteral("jenispembayaran"), body);
    m_jenis->setObjectName(QStringLiteral("cbJenisPembayaran"));
    m_jenis->setMinimumWidth(260);
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_jenis);
    // m_items and m_uraian are made for this kind alone. The other methods test m_items to know
    // whether there are items to reload.
    if (kind == PerItem) {
        m_items = new Dataset(this);
        m_uraian = new LookupCombo(body);
        m_uraian->setList(m_items, QStringLiteral("uraianpembayaran"),
                          QStringLiteral("kodeuraianpembayaran"));
        m_uraian->setObjectName(QStringLiteral("cbUraianPembayaran"));
        form->addRow(QStringLiteral("Uraian Pembayaran :"), m_uraian);
    }
    m_kelas = new LookupCombo(lists.adosettingkelas, QStringLiteral("skelas"), body);
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    form->addRow(QStringLiteral("Kelas :"), m_kelas);
    // Only monthly fees can be kitchen fees, so the other kinds have no kitchen lookup and m_dapur
    // must be tested before use.
    if (kind == Bulanan) {
        m_dapur = new LookupCombo(lists.adodapur, QStringLiteral("dapur"), body);
        m_dapur->setObjectName(QStringLiteral("cbDapur"));
        // Stays off until typeChosen() meets a type whose isdapur is set.
        m_dapur->setEnabled(false);
        form->addRow(QStringLiteral("Dapur :"), m_dapur);
    }
    column->addLayout(form);
    column->addStretch(1);
    // The items and the enabled lookups depend on the type, so both follow each choice at once.
    connect(m_jenis, &LookupCombo::chosen, this, [this] { guarded([&] { typeChosen(); }); });

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnPrint1 = buttons->addButton("btnPrint1", QStringLiteral("Print 1"),
                                                "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnPrint2 = buttons->addButton("btnPrint2", QStringLiteral("Print 2"),
                                                "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    // The two buttons differ only in what fills the cells: amounts paid or dates of payment.
    connect(btnPrint1, &QPushButton::clicked, this, [this] { guarded([&] { print(Amounts); }); });
    connect(btnPrint2, &QPushButton::clicked, this, [this] { guarded([&] { print(Dates); }); });
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    // Comes after all rows are added, since the height hint depends on how many the kind has.
    resize(520, sizeHint().height());

    // The lists are shared with other windows, so each opening fills them again for this kind and
    // school. A column name cannot be bound, hence the %1: for the monthly kind the condition
    // becomes "kodesekolah=:sekolah and isbulanan".
    guarded([&] {
        const Params school {{QStringLiteral("sekolah"), context.session().kodesekolah}};
        // The session's own types of the kind, for each of the three.
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "(kodesekolah=:sekolah and %1) order by kode")
                      .arg(QLatin1String(m.flag)),
                  school);
        if (kind == Bulanan)
            openQuery(*lists.adodapur,
                      QStringLiteral("select * from tmdapur where kodesekolah=:sekolah "
                                     "order by kode"),
                      school);
        openSchoolClasses(*lists.adosettingkelas, context.session().kodesekolah);
        // Last, because the items are selected by the current payment type, which exists only once
        // that list is open.
        if (m_items)
            reloadItems();
    });
}

// Asks the current row of the type list, so the answer changes with the choice. The kind is tested
// first, and the other two never look at isdapur.
bool Tfrekappembayaran::kitchenFee() const
{
    return m_kind == Bulanan
        && currentValue(m_context.lists().adojenispembayaran, "isdapur").toBool();
}

// Keeps exactly one of class and kitchen open to choice for a monthly type, matching the one
// reload() filters on.
void Tfrekappembayaran::typeChosen()
{
    if (m_items)
        reloadItems();
    if (m_kind != Bulanan)
        return;
    if (kitchenFee()) {
        // The class keeps its text while disabled; reload() does not use it for a kitchen fee.
        m_dapur->setEnabled(true);
        m_kelas->setEnabled(false);
    } else {
        // Both are cleared, so going from one ordinary type to another also drops the class.
        // Printing before choosing it again compares with an empty text and finds nothing.
        m_dapur->setCurrentIndex(-1);
        m_kelas->setCurrentIndex(-1);
        m_dapur->setEnabled(false);
        m_kelas->setEnabled(true);
    }
}

// Item 0 is listed whatever the type. The others must match school, year and type, so a type
// without items leaves just that row.
void Tfrekappembayaran::reloadItems()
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

// Leaves in m_list the rows of the session's school and year for the present choices. The
// parameters common to all kinds are set first, and each branch adds only those its statement
// names.
void Tfrekappembayaran::reload()
{
    const SessionContext &s = m_context.session();
    Params params {
        {QStringLiteral("sekolah"), s.kodesekolah},
        {QStringLiteral("thn"), s.kodethnpelajaran},
        {QStringLiteral("jenis"), currentValue(m_context.lists().adojenispembayaran, "kode")}};
    // The class and the kitchen are the texts shown: a lookup left empty selects nothing.
    switch (m_kind) {
    case Bulanan:
        // The kitchen replaces the class in the condition, so this recap can hold students of
        // several classes.
        if (kitchenFee()) {
            params.insert(QStringLiteral("dapur"), m_dapur->currentText());
            openQuery(*m_list,
                      QStringLiteral("select * from qrrekapbulanan where kodethnpelajaran=:thn "
                                     "and kodesekolah=:sekolah and kodejenispembayaran=:jenis "
                                     "and dapur=:dapur order by noinduk, kodeperiode, kodebulan, "
                                     "tgl, kodedtransaksi"),
                      params);
        } else {
            params.insert(QStringLiteral("kelas"), m_kelas->currentText());
            openQuery(*m_list,
                      QStringLiteral("select * from qrrekapbulanan where kodethnpelajaran=:thn "
                                     "and kodesekolah=:sekolah and kodejenispembayaran=:jenis "
                                     "and skelas=:kelas order by noinduk, kodeperiode, kodebulan, "
                                     "tgl, kodedtransaksi"),
                      params);
        }
        break;
    case Angsuran:
        params.insert(QStringLiteral("kelas"), m_kelas->currentText());
        openQuery(*m_list,
                  QStringLiteral("select * from qrrekapangsuran where kodethnpelajaran=:thn and "
                                 "kodesekolah=:sekolah and kodejenispembayaran=:jenis and "
                                 "skelas=:kelas order by noinduk, kodeperiode, angsuranke"),
                  params);
        break;
    case PerItem:
        params.insert(QStringLiteral("kelas"), m_kelas->currentText());
        // The item goes by its code, unlike the class; with no item list rows it is 0.
        params.insert(QStringLiteral("item"), currentValue(m_items, "kodeuraianpembayaran"));
        openQuery(*m_list,
                  QStringLiteral("select * from qrrekapperitem where kodethnpelajaran=:thn and "
                                 "kodesekolah=:sekolah and kodejenispembayaran=:jenis and "
                                 "kodeuraianpembayaran=:item and skelas=:kelas "
                                 "order by noinduk, kodeperiode, angsuranke"),
                  params);
        break;
    }
}

// Lays out what reload() left in m_list, so it has to follow that call with no choice changed in
// between, or the heading would name another type than the rows.
Report Tfrekappembayaran::report(Content content) const
{
    const Member &m = kMembers[m_kind];
    ReportTemplate layout;
    layout.title = QString::fromUtf8(m.title);
    layout.page = PageSetup::a4Landscape(5);
    reporting::addLetterhead(layout);
    const double width = layout.printableWidth();
    const bool kitchen = kitchenFee();
    // Lines under the heading: none, the type, or the type and the kitchen. The band grows by 5
    // for each, giving 12, 17 or 22, and the kitchen line, from 15 to 20, still fits in the last.
    const int lines = m_kind == Bulanan ? (kitchen ? 2 : 1) : 0;
    Band &head = layout.addBand(BandKind::ReportHeader, 12 + 5 * lines);
    head.text(0, 2, width, 6, QString::fromUtf8(m.heading)).center().bold().underline().size(12);
    if (m_kind == Bulanan) {
        head.text(0, 10, 35, 5, QStringLiteral("Jenis Pembayaran")).size(9);
        head.text(35, 10, 4, 5, QStringLiteral(":")).size(9);
        head.text(39, 10, width - 39, 5, QStringLiteral("[namajenis]")).size(9);
        if (kitchen) {
            head.text(0, 15, 35, 5, QStringLiteral("Nama Dapur")).size(9);
            head.text(35, 15, 4, 5, QStringLiteral(":")).size(9);
            head.text(39, 15, width - 39, 5, QStringLiteral("[namadapur]")).size(9);
        }
    }

    CrossTab table;
    // The installment date recap heads its row columns with the field names.
    const bool fieldTitles = m_kind == Angsuran && content == Dates;
    table.rowHeadings = {{QStringLiteral("noinduk"),
                          fieldTitles ? QStringLiteral("noinduk") : QStringLiteral("No. Induk"),
                          25,
                          Align::Left,
                          {}},
                         {QStringLiteral("nama"),
                          fieldTitles ? QStringLiteral("nama") : QStringLiteral("Nama"),
                          55,
                          Align::Left,
                          {}},
                         {QStringLiteral("skelas"),
                          fieldTitles ? QStringLiteral("skelas") : QStringLiteral("Kelas"),
                          25,
                          Align::Left,
                          {}}};
    // Monthly rows are spread over the month's name, the other two kinds over ket5.
    table.columnField = m_kind == Bulanan ? QStringLiteral("bulan") : QStringLiteral("ket5");
    table.columnTitle = m_kind == Bulanan ? QStringLiteral("Bulan") : QStringLiteral("ket5");
    // Eight months fit beside the row headings; a year takes two pages wide.
    table.columnWidth = m_kind == Bulanan ? 22 : 30;
    if (content == Amounts) {
        table.valueField = QStringLiteral("besar");
        // Several payments can fall in one cell: 100,000 and 50,000 for the same month show as
        // 150,000.
        table.aggregate = CrossTab::Sum;
        table.valueFormat = kMoneyFormat;
    } else {
        table.valueField = QStringLiteral("tgl");
        // Dates cannot be added up, so the cell shows one of them: for payments on 5 and 20 July
        // the monthly recap prints the 5th, as its rows come sorted by date.
        table.aggregate = CrossTab::First;
        table.valueFormat = QStringLiteral("dd-mm-yy");
    }
    table.font = FontSpec {QStringLiteral("Arial"), 8};
    layout.setCrossTab(table);
    if (m_kind == Bulanan)
        reporting::addSignatureBlock(layout);

    // The layout is moved away here, so everything that changes it must stand above this line.
    Report report(std::move(layout));
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    report.setVariable(QStringLiteral("namajenis"),
                       currentValue(m_context.lists().adojenispembayaran, "jenispembayaran"));
    // Set for every monthly recap, but only the kitchen heading prints it.
    if (m_dapur)
        report.setVariable(QStringLiteral("namadapur"), m_dapur->currentText());
    return report;
}

void Tfrekappembayaran::print(Content content)
{
    // Runs at each print, so the preview follows the latest choices, and the test for an empty
    // list below sees the new rows and not those of the last print.
    reload();
    // The monthly recap opens also when empty (heading and signature); the others do not.
    if (m_kind != Bulanan && m_list->isEmpty())
        return;
    showPreview(this, report(content));
}

} // namespace lumbara
