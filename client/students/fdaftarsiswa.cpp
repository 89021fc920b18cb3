/*
 * Shows the students of the session's school and year and prints them. search(), filterStatus()
 * and filterClass() each reopen the same m_list, so the last one used decides what the grid shows
 * and what registerReport() prints; the conditions are not combined. An empty search brings back
 * the whole list, and both the status "-" and the choice of every class rely on that by clearing
 * the search box and calling search(). The status and class datasets are shared ones from the
 * context and are reopened here before use.
 */
#include "students/fdaftarsiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "people/studentsearch.h"
#include "printing/reportpreview.h"
#include "reporting/listreport.h"
#include "reporting/standardpieces.h"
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

// Opens with the list already filled, since the constructor ends with a search on the empty box.
// The context is kept by reference and must outlive the window.
Tfdaftarsiswa::Tfdaftarsiswa(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("fdaftarsiswa"));
    setWindowTitle(QStringLiteral("Daftar Siswa"));
    resize(980, 560);
    auto *frame = new WindowFrame(
        this, QStringLiteral("Daftar Siswa"), QStringLiteral("Untuk Melihat Daftar Siswa"),
        themedIcon("x-office-address-book", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();

    auto *top = new SearchRow(body, QStringLiteral("No. Induk/Nama Siswa :"));
    m_search = top->box();
    auto *statusLabel = new QLabel(QStringLiteral("Status :"), body);
    m_status = new LookupCombo(context.lists().adostatus, QStringLiteral("status"), body);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    m_status->setMinimumWidth(160);
    statusLabel->setBuddy(m_status);
    top->addSpacing(16);
    top->addWidget(statusLabel);
    top->addWidget(m_status);

    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                           {QStringLiteral("nisn"), QStringLiteral("NISN")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")},
                           {QStringLiteral("skelas"), QStringLiteral("Kelas")},
                           {QStringLiteral("alamat"), QStringLiteral("Alamat")},
                           {QStringLiteral("wali"), QStringLiteral("Nama Wali")},
                           {QStringLiteral("nohpwali"), QStringLiteral("no. HP Wali")},
                           // A student who left reads "Mutasi <month>" here.
                           {QStringLiteral("statusmutasi"), QStringLiteral("Status")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *column = new QVBoxLayout(body);
    column->addLayout(top);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnFilter = buttons->addButton("btnFilter", QStringLiteral("Filter"), "edit-find",
                                                QStyle::SP_FileDialogDetailedView);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    top->onSearch(this, &Tfdaftarsiswa::search);
    // Choosing a status runs its query at once; there is no separate button for it.
    connectGuarded(m_status, &LookupCombo::chosen, this, &Tfdaftarsiswa::filterStatus);
    connectGuarded(btnFilter, this, &Tfdaftarsiswa::filter);
    connectGuarded(btnPrint, this, &Tfdaftarsiswa::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    m_search->setFocus();
    // m_status reads the context's status dataset, so that is opened first. Both steps share one
    // guarded block: if the first throws, the search is not reached.
    guarded([this] {
        openQuery(*m_context.lists().adostatus,
                  QStringLiteral("select * from tmstatus order by kode"));
        search();
    });
}

// The school and year come from the session and the text from the box. The status box is not
// consulted, so a new search drops a status filter even though the box may still show it.
void Tfdaftarsiswa::search()
{
    openStudentSearch(*m_list, StudentView::Lengkap, m_context.session(), m_search->text());
}

// Handles three cases: no valid key leaves the list alone, key 0 restores the whole list, and any
// other key, say 3, lists the students whose kodestatus is 3. That last case ignores the search
// text but leaves it in the box.
void Tfdaftarsiswa::filterStatus()
{
    const QVariant status = m_status->currentKey();
    // Has to come before the comparison with 0: an invalid QVariant converts to 0 and would
    // otherwise be taken for "-" and reset the list.
    if (!status.isValid())
        return;
    // The list's "-" takes the status filter off again.
    if (status.toLongLong() == 0) {
        // Cleared first because search() reads the box; a leftover "ali" would still narrow the
        // list.
        m_search->clear();
        search();
        return;
    }
    const SessionContext &s = m_context.session();
    openQuery(*m_list,
              QStringLiteral("select * from qrdaftarsiswalengkap where kode<>0 and "
                             "kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                             "kodestatus=:status"),
              {{QStringLiteral("sekolah"), s.kodesekolah},
               {QStringLiteral("thn"), s.kodethnpelajaran},
               {QStringLiteral("status"), status}});
}

// Reopens the shared class dataset for the school before the dialog is built on it. Cancelling
// changes nothing in the list, as only the accepted signal is connected.
void Tfdaftarsiswa::filter()
{
    Dataset *classes = m_context.lists().adosettingkelas;
    openSchoolClasses(*classes, m_context.session().kodesekolah);
    auto *dialog = new ClassFilter(classes, QStringLiteral("Daftar Siswa Per Kelas"), this);
    dialog->setObjectName(QStringLiteral("ffilter_daftarsiswa"));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Taken as the class's text, not its key, because filterClass() here compares the skelas
        // column. It is read while the dialog still exists.
        const QString skelas = dialog->chosenClass();
        guarded([&] {
            // Every class: the whole list again, as an empty search shows it.
            if (skelas.isEmpty()) {
                m_search->clear();
                search();
            } else {
                filterClass(skelas);
            }
        });
    });
    openModal(dialog);
}

// Matches the class by its exact text within the session's school and year. An empty text does not
// mean every class here; filter() handles that case before calling.
void Tfdaftarsiswa::filterClass(const QString &skelas)
{
    const SessionContext &s = m_context.session();
    openQuery(*m_list,
              QStringLiteral("select * from qrdaftarsiswalengkap where kode<>0 and "
                             "kodesekolah=:sekolah and kodethnpelajaran=:thn and skelas=:skelas"),
              {{QStringLiteral("sekolah"), s.kodesekolah},
               {QStringLiteral("thn"), s.kodethnpelajaran},
               {QStringLiteral("skelas"), skelas}});
}

// Prints the rows m_list holds at the moment, whichever search or filter put them there. The
// caller makes sure the list is open; print() does so.
Report Tfdaftarsiswa::registerReport() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Daftar Siswa");
    // 210 mm of A4 less 5 mm on each side gives 200 mm, which the widths below use up: 8 + 18 + 38
    // + 18 + 40 + 30 + 26 + 22. A change to one width has to be made good in another.
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    using reporting::ListColumn;
    // The columns fill the 200 mm between the margins.
    reporting::addListTable(
        layout, QStringLiteral("DAFTAR SISWA"),
        {{QStringLiteral("No."), {}, 8},
         {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 18},
         {QStringLiteral("Nama"), QStringLiteral("nama"), 38, ListColumn::Wrapped},
         {QStringLiteral("Kelas"), QStringLiteral("skelas"), 18, ListColumn::Wrapped},
         {QStringLiteral("Alamat"), QStringLiteral("alamat"), 40, ListColumn::Wrapped},
         {QStringLiteral("Wali"), QStringLiteral("wali"), 30, ListColumn::Wrapped},
         {QStringLiteral("No. HP Wali"), QStringLiteral("nohpwali"), 26},
         {QStringLiteral("Status"), QStringLiteral("statusmutasi"), 22, ListColumn::Wrapped}});
    reporting::addSignatureBlock(layout);

    // layout is moved from here on, so the letterhead, table and signature block must be in it
    // already.
    Report report(std::move(layout));
    // The unnamed dataset supplies the table's fields; "kop" and "user" are reached by their
    // names.
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    return report;
}

// Without rows, or before a query has succeeded, no preview opens.
void Tfdaftarsiswa::print()
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, registerReport());
}

} // namespace lumbara
