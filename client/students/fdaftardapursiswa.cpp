/*
 * Lists students with their kitchen and room, edits both and prints the rows shown. tampilkan()
 * and filterClass() each build a query bound to the session's school and year and reopen the same
 * m_list; the grid, editDapur() and print() work on whatever that query left there. The kitchen
 * and room datasets belong to the context and are shared with the combos of Tfeditdapur, so they
 * are loaded before a combo has to find a key in them. Tfeditdapur only collects the choice;
 * editDapur() writes it and refreshes the list.
 */
#include "students/fdaftardapursiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "students/fdaftarsiswa.h"
#include "students/fsdapur.h"
#include "widgets/classfilter.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;

namespace {

// The register's columns: heading, field (empty: the line number), width in mm; they fill the
// 200 mm between the margins.
struct RegisterColumn
{
    const char *heading;
    // Column of m_list to print, set in square brackets as the cell's text; empty gives the
    // running line number instead.
    const char *field;
    double width;
    bool wraps;
};
// The order here is the print order, and registerReport() adds up the widths to place the cells: 8
// + 18 + 36 + 30 + 24 + 22 + 32 + 30 = 200. Widening one column means narrowing another, or the
// table runs past the right margin.
const RegisterColumn kRegister[] = {
    {"No.", "", 8, false},
    {"No. Induk", "noinduk", 18, false},
    {"Nama", "nama", 36, true},
    {"Wali", "wali", 30, true},
    {"No. HP", "nohpwali", 24, false},
    {"Kelas", "skelas", 22, true},
    {"Nama Dapur", "dapur", 32, true},
    {"Kamar", "kamar", 30, true},
};

// Reopens the context's shared datasets rather than private copies, so the combos built on them
// need no reload of their own. The row with kode 0 is let in whatever its school, beside the
// entries of the session's school.
void reloadKitchensAndRooms(WindowContext &context)
{
    const Params school {{QStringLiteral("sekolah"), context.session().kodesekolah}};
    openQuery(*context.lists().adodapur,
              QStringLiteral("select * from tmdapur where kode=0 or kodesekolah=:sekolah "
                             "order by kode"),
              school);
    openQuery(*context.lists().adokamar,
              QStringLiteral("select * from tmkamar where kode=0 or kodesekolah=:sekolah "
                             "order by kode"),
              school);
}

} // namespace

// Keeps a reference to the context, which must outlive the window. m_list is a child of the dialog
// and stays unopened until the first query, so editDapur() and print() check isOpen() first.
Tfdaftardapursiswa::Tfdaftardapursiswa(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("fdaftardapursiswa"));
    setWindowTitle(QStringLiteral("Daftar Dapur Siswa"));
    resize(980, 560);
    auto *frame = new WindowFrame(this, QStringLiteral("Daftar Dapur Siswa"),
                                  QStringLiteral("Untuk Melihat Daftar Dapur Siswa"),
                                  themedIcon("go-home", QStyle::SP_DirHomeIcon));
    QWidget *body = frame->body();
    auto *top = new SearchRow(body, QStringLiteral("No. Induk/Nama Siswa :"));
    m_search = top->box();
    m_dapur = new LookupCombo(context.lists().adodapur, QStringLiteral("dapur"), body);
    m_dapur->setObjectName(QStringLiteral("cbDapur"));
    m_dapur->setMinimumWidth(180);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Dapur :"), body));
    top->addWidget(m_dapur);
    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")},
                           {QStringLiteral("wali"), QStringLiteral("Nama Wali")},
                           {QStringLiteral("nohpwali"), QStringLiteral("No. HP")},
                           {QStringLiteral("skelas"), QStringLiteral("Kelas")},
                           {QStringLiteral("dapur"), QStringLiteral("Nama Dapur")},
                           {QStringLiteral("kamar"), QStringLiteral("Kamar")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *column = new QVBoxLayout(body);
    column->addLayout(top);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampil = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnFilter = buttons->addButton("btnFilter", QStringLiteral("Filter"), "edit-find",
                                                QStyle::SP_FileDialogDetailedView);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampil, this, &Tfdaftardapursiswa::tampilkan);
    top->onSearch(this, &Tfdaftardapursiswa::tampilkan);
    // tampilkan() prefers typed text to the kitchen, so an old search text would hide the kitchen
    // just picked. Picking only clears the box; the list changes when Tampilkan or the search
    // runs.
    connect(m_dapur, &LookupCombo::chosen, m_search, &QLineEdit::clear);
    connectGuarded(btnFilter, this, &Tfdaftardapursiswa::filter);
    connectGuarded(btnPrint, this, &Tfdaftardapursiswa::print);
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfdaftardapursiswa::editDapur);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    guarded([&] { reloadKitchensAndRooms(context); });
}

// Typed text wins over the kitchen box and searches all kitchens of the school and year. With
// neither a text nor a valid kitchen key it returns before the query, and the rows shown so far
// stay.
void Tfdaftardapursiswa::tampilkan()
{
    const SessionContext &s = m_context.session();
    Params params {{QStringLiteral("sekolah"), s.kodesekolah},
                   {QStringLiteral("thn"), s.kodethnpelajaran}};
    QString sql = QStringLiteral("select * from qrdaftardapursiswa where kodethnpelajaran=:thn "
                                 "and kodesekolah=:sekolah");
    // simplified() trims and collapses blanks, so "  Ali   Akbar " searches as "Ali Akbar" and a
    // box holding only blanks counts as empty.
    const QString typed = m_search->text().simplified();
    if (!typed.isEmpty()) {
        // The fragment starts with a blank because it is glued to the end of the SQL. The one
        // value bound to :pola serves both comparisons, so a text matches on the number or the
        // name.
        sql += QStringLiteral(" and (func_fold(noinduk) like :pola or func_fold(nama) like :pola)");
        params.insert(QStringLiteral("pola"), searchPattern(typed));
    } else {
        const QVariant dapur = m_dapur->currentKey();
        if (!dapur.isValid())
            return;
        sql += QStringLiteral(" and kodedapur=:dapur");
        params.insert(QStringLiteral("dapur"), dapur);
    }
    openQuery(*m_list, sql + QStringLiteral(" order by skelas, nama, kode"), params);
}

// Loads the school's classes into the shared dataset before ClassFilter is built on it. The list
// is left alone until the dialog is accepted.
void Tfdaftardapursiswa::filter()
{
    Dataset *classes = m_context.lists().adosettingkelas;
    openSchoolClasses(*classes, m_context.session().kodesekolah);
    auto *dialog = new ClassFilter(classes, QStringLiteral("Daftar Dapur Siswa Per Kelas"), this);
    dialog->setObjectName(QStringLiteral("ffilter_dapursiswa"));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The key is read here, while the dialog that emitted the signal still exists, and only
        // the copy goes on to filterClass().
        const QVariant kode = dialog->chosenKey();
        guarded([&] { filterClass(kode); });
    });
    openModal(dialog);
}

// Replaces the list without looking at the search text or the kitchen box, which keep their
// contents. Rows come by name, also for the whole year, whereas tampilkan() sorts by class first.
void Tfdaftardapursiswa::filterClass(const QVariant &kodeskelas)
{
    const SessionContext &s = m_context.session();
    Params params {{QStringLiteral("sekolah"), s.kodesekolah},
                   {QStringLiteral("thn"), s.kodethnpelajaran}};
    QString sql = QStringLiteral("select * from qrdaftardapursiswa where kodethnpelajaran=:thn and "
                                 "kodesekolah=:sekolah");
    // Without a class (every class) the whole year's list.
    if (kodeskelas.isValid()) {
        sql += QStringLiteral(" and kodeskelas=:kelas");
        params.insert(QStringLiteral("kelas"), kodeskelas);
    }
    openQuery(*m_list, sql + QStringLiteral(" order by nama, kode"), params);
}

// Two keys are needed because the two values live in different tables: kode names the tperiode row
// that holds the kitchen, kodesiswa the tsiswa row that holds the room.
void Tfdaftardapursiswa::editDapur()
{
    // The order matters: the open and empty tests come first, and moveToSelectedRow() has to
    // succeed before value() is read, so that the keys belong to the selected student.
    if (!m_list->isOpen() || m_list->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    // Both keys are copied now and captured by value, since the accepted handler runs later, when
    // the list may stand on another row.
    const qint64 kode = m_list->value(QStringLiteral("kode")).toLongLong();
    const qint64 kodesiswa = m_list->value(QStringLiteral("kodesiswa")).toLongLong();
    // Must come before the dialog is built: its constructor looks up the student's present kitchen
    // and room in these rows.
    reloadKitchensAndRooms(m_context);
    auto *dialog
        = new Tfeditdapur(m_context, m_list->value(QStringLiteral("kodedapur")).toLongLong(),
                          m_list->value(QStringLiteral("kodekamar")).toLongLong(), this);
    connect(dialog, &QDialog::accepted, this, [this, dialog, kode, kodesiswa] {
        const QVariant dapur = dialog->kitchenBox()->currentKey();
        const QVariant kamar = dialog->roomBox()->currentKey();
        guarded([&] {
            runInTransaction([&] {
                // An invalid key leaves its column as it was, so one value can change without the
                // other. Both updates share the transaction, so a failure in the second also takes
                // back the first.
                if (dapur.isValid())
                    updateRow(QStringLiteral("tperiode"), kode,
                              {{QStringLiteral("kodedapur"), dapur}});
                if (kamar.isValid())
                    updateRow(QStringLiteral("tsiswa"), kodesiswa,
                              {{QStringLiteral("kodekamar"), kamar}});
            });
            // Runs after the transaction has ended, so the grid shows what was stored; an
            // exception from the transaction skips it.
            m_list->refresh();
        });
    });
    openModal(dialog);
}

// Builds the page from kRegister and fills it from the current m_list, so the print follows the
// last search or filter. It does not check for an empty list; print() does that.
Report Tfdaftardapursiswa::registerReport() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Daftar Dapur Siswa");
    // A4 is 210 mm wide; 5 mm off each side leaves the 200 mm that kRegister fills.
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    const double width = layout.printableWidth();
    Band &title = layout.addBand(BandKind::ReportHeader, 10);
    title.text(0, 2, width, 6, QStringLiteral("DAFTAR DAPUR SISWA")).center().bold().size(12);
    Band &headings = layout.addBand(BandKind::ColumnHeader, 6);
    Band &line = layout.addBand(BandKind::Detail, 5);
    double x = 0;
    // x is the left edge of the current column and is shared by the heading and the detail cell,
    // which keeps them aligned: "No." starts at 0, "No. Induk" at 8, "Nama" at 26, and after
    // "Kamar" x ends at 200.
    for (const RegisterColumn &c : kRegister) {
        headings.text(x, 0, c.width, 6, QString::fromUtf8(c.heading))
            .center()
            .middle()
            .bold()
            .size(8)
            .framed();
        // A field "nama" becomes the placeholder "[nama]"; the empty field of the first column
        // becomes "[Line#]".
        Cell &cell = line.text(x, 0, c.width, 5,
                               *c.field ? QStringLiteral("[%1]").arg(QLatin1String(c.field))
                                        : QStringLiteral("[Line#]"))
                         .size(8)
                         .framed();
        if (!*c.field)
            cell.center();
        if (c.wraps)
            cell.wrapped();
        x += c.width;
    }
    reporting::addSignatureBlock(layout);
    // The template is moved away here, so bands, cells and the signature block have to be added
    // before this line.
    Report report(std::move(layout));
    // The dataset without a name is the list itself, which is why the detail cells can say
    // "[nama]" without a prefix.
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    return report;
}

void Tfdaftardapursiswa::print()
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, registerReport());
}

// Writes nothing itself: the caller reads both boxes once the dialog is accepted. The kitchen and
// room datasets of the context must already be open, as this constructor does not load them.
Tfeditdapur::Tfeditdapur(WindowContext &context, qint64 kodedapur, qint64 kodekamar,
                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("feditdapur"));
    setWindowTitle(QStringLiteral("Edit Dapur"));
    auto *frame
        = new WindowFrame(this, QStringLiteral("Edit Dapur"), QStringLiteral("Untuk Edit Dapur"),
                          themedIcon("go-home", QStyle::SP_DirHomeIcon));
    m_dapur = new LookupCombo(context.lists().adodapur, QStringLiteral("dapur"), frame->body());
    m_dapur->setObjectName(QStringLiteral("cbDapur"));
    m_kamar = new LookupCombo(context.lists().adokamar, QStringLiteral("kamar"), frame->body());
    m_kamar->setObjectName(QStringLiteral("cbKamar"));
    m_dapur->setMinimumWidth(200);
    auto *form = new QFormLayout(frame->body());
    form->addRow(QStringLiteral("Dapur :"), m_dapur);
    form->addRow(QStringLiteral("Kamar :"), m_kamar);
    QPushButton *btnOk = frame->buttons()->addButton("btnOk", QStringLiteral("Ok"), "dialog-ok",
                                                     QStyle::SP_DialogOkButton);
    QPushButton *btnBatal = frame->buttons()->addRightButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);
    // It starts on the student's own kitchen and room.
    chooseKey(m_dapur, kodedapur);
    chooseKey(m_kamar, kodekamar);
}

} // namespace lumbara
