/*
 * Keeps the fee settings through a grid on m_list, a panel of boxes for the row being written and
 * a button bar. tambah() or edit() opens a row, and simpan() or batal() ends it. The state of
 * m_list decides whether edit(), simpan() and hapus() act at all, and updateButtons() passes that
 * state on to the bar. Saving and deleting both read the list again from the server.
 */
#include "payments/fspembayaran.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/editorbuttonbar.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

// The type and item boxes run on the lists shared through the context, while classes and majors
// come from datasets this window owns.
Tfspembayaran::Tfspembayaran(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
    , m_classes(new Dataset(this))
    , m_majors(new Dataset(this))
{
    setObjectName(QStringLiteral("fspembayaran"));
    setWindowTitle(QStringLiteral("Setting Pembayaran"));
    resize(760, 520);
    m_list->setTableName(QStringLiteral("tspembayaran"));
    auto *frame
        = new WindowFrame(this, QStringLiteral("Setting Pembayaran"),
                          QStringLiteral("Untuk Setting Pembayaran Per Kelas"),
                          themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView));
    SharedLists &lists = context.lists();
    m_panel = new QWidget(frame->body());
    m_panel->setObjectName(QStringLiteral("panel"));
    auto *form = new QFormLayout(m_panel);
    m_type = new LookupCombo(lists.adojenispembayaran, QStringLiteral("jenispembayaran"), m_panel);
    m_type->setObjectName(QStringLiteral("cbJenis"));
    m_type->bindKey(m_list, QStringLiteral("kodejenispembayaran"));
    m_item
        = new LookupCombo(lists.adouraianpembayaran, QStringLiteral("uraianpembayaran"), m_panel);
    m_item->setObjectName(QStringLiteral("cbUraian"));
    m_item->bindKey(m_list, QStringLiteral("kodeuraianpembayaran"));
    // Class and major are not bound to m_list as type and item are. edit() has to find their rows,
    // and simpan() has to store their keys.
    m_class = new LookupCombo(m_classes, QStringLiteral("kelas"), m_panel);
    m_class->setObjectName(QStringLiteral("cbKelas"));
    m_major = new LookupCombo(m_majors, QStringLiteral("jurusan"), m_panel);
    m_major->setObjectName(QStringLiteral("cbJurusan"));
    m_amount = new MoneyEdit(m_panel);
    m_amount->setObjectName(QStringLiteral("edBesar"));
    FieldLink::bind(m_list, QStringLiteral("besar"), m_amount);
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Uraian Pembayaran :"), m_item);
    form->addRow(QStringLiteral("Kelas :"), m_class);
    form->addRow(QStringLiteral("Jurusan :"), m_major);
    form->addRow(QStringLiteral("Besar Pembayaran :"), m_amount);

    m_grid
        = new DataGrid(m_list,
                       {{QStringLiteral("jenispembayaran"), QStringLiteral("Pembayaran|Jenis"),
                         DisplayFormat::Text, false, true},
                        {QStringLiteral("uraianpembayaran"), QStringLiteral("Pembayaran|Uraian")},
                        {QStringLiteral("kelas"), QStringLiteral("Kelas")},
                        {QStringLiteral("jurusan"), QStringLiteral("Jurusan")},
                        {QStringLiteral("besar"), QStringLiteral("Besar"), DisplayFormat::Money}},
                       frame->body());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *column = new QVBoxLayout(frame->body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_panel);
    column->addWidget(m_grid, 1);

    m_buttons = new EditorButtonBar;
    frame->setButtons(m_buttons);
    frame->addCancelButton(m_buttons->batal());
    m_buttons->setPanel(m_panel, 170);
    m_buttons->setGrid(m_grid);
    connectGuarded(m_buttons->tambah(), this, &Tfspembayaran::tambah);
    connectGuarded(m_buttons->edit(), this, &Tfspembayaran::edit);
    connectGuarded(m_buttons->batal(), this, &Tfspembayaran::batal);
    connectGuarded(m_buttons->simpan(), this, &Tfspembayaran::simpan);
    connectGuarded(m_buttons->hapus(), this, &Tfspembayaran::hapus);
    connect(m_buttons->keluar(), &QPushButton::clicked, this, &QDialog::close);
    // Activating a row in the grid opens it for editing. edit() ignores the call when a row is
    // already open, because the list is then no longer in Browse.
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfspembayaran::edit);

    // Without a connection no query is tried; checkConnection() has by then set the buttons and
    // warned the user.
    guarded([this, &lists] {
        if (!checkConnection())
            return;
        const Params school {{QStringLiteral("sekolah"), m_context.session().kodesekolah}};
        // Reopening the shared lists also changes what else is shown from them. In the four
        // lookups that follow, the row with kode 0 is fetched whatever the school is.
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        openQuery(*lists.adouraianpembayaran,
                  QStringLiteral("select * from tmuraianpembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        openQuery(*m_classes,
                  QStringLiteral("select * from tmkelas where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
        openQuery(*m_majors,
                  QStringLiteral("select * from tmjurusan where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
        // This shared list may be absent. It is read for all schools, unlike m_majors, which feeds
        // the box in this window.
        if (lists.adojurusan)
            openQuery(*lists.adojurusan, QStringLiteral("select * from tmjurusan order by kode"));
        // Comes after the lookups, so the boxes bound to m_list have their own rows before it gets
        // a current one.
        loadList();
        updateButtons();
    });
}

// The left joins keep a fee whose type, item, class or major has no matching row; its name is then
// null. Inner joins would drop that fee from the grid, where it could no longer be edited or
// deleted. s.* brings along the codes that edit() looks up.
void Tfspembayaran::loadList()
{
    // Names beside the codes; only tspembayaran is written.
    const SessionContext &s = m_context.session();
    openQuery(
        *m_list,
        QStringLiteral("select s.*, j.jenispembayaran, u.uraianpembayaran, k.kelas, "
                       "m.jurusan from public.tspembayaran s "
                       "left join tmjenispembayaran j on j.kode=s.kodejenispembayaran "
                       "left join tmuraianpembayaran u on u.kode=s.kodeuraianpembayaran "
                       "left join tmkelas k on k.kode=s.kodekelas "
                       "left join tmjurusan m on m.kode=s.kodejurusan "
                       "where s.kodethnpelajaran=:thn and s.kodesekolah=:sekolah "
                       "order by s.kodejenispembayaran, s.kode"),
        {{QStringLiteral("thn"), s.kodethnpelajaran}, {QStringLiteral("sekolah"), s.kodesekolah}});
}

// Hands over the state, the connection and the row count together, so it has to follow each step
// here that changes one of them.
void Tfspembayaran::updateButtons()
{
    m_buttons->applyState(m_list->state(), m_context.isConnected(), m_list->recordCount());
}

// More than a test: when the connection is gone it closes m_list, sets the bar to Inactive and
// warns. A caller that gets false only has to return, and must not go on using the list.
bool Tfspembayaran::checkConnection()
{
    if (m_context.isConnected())
        return true;
    m_list->close();
    m_buttons->applyState(Dataset::Inactive, false, 0);
    prompt().warning(QStringLiteral("Koneksi ke server Terputus!"));
    return false;
}

// Opens an empty row and sets m_isNew, which later tells simpan() to add the year and the school
// that no box supplies.
void Tfspembayaran::tambah()
{
    if (!checkConnection())
        return;
    m_isNew = true;
    m_list->append();
    // An unbound box would go on showing the class or major of the last entry. Index -1 empties
    // it, and simpan() then insists on a choice.
    m_class->setCurrentIndex(-1);
    m_major->setCurrentIndex(-1);
    updateButtons();
    m_type->setFocus();
}

// Starts from Browse only, so a second call cannot restart an entry in progress. The marked row
// has to become current first, as m_list->edit() opens the current row.
void Tfspembayaran::edit()
{
    if (m_list->state() != Dataset::Browse || !checkConnection())
        return;
    if (!m_grid->moveToSelectedRow())
        return;
    m_isNew = false;
    m_list->edit();
    // Looks for the list row whose kode equals the key stored in the fee and stops at the first
    // match. With the codes 0, 3, 7 and a stored 7, row ends as 2 and is chosen. A key that is not
    // in the list leaves row at -1 and the box empty, so the fee cannot be saved until a choice is
    // made.
    for (auto [box, field] :
         {std::pair {m_class, "kodekelas"}, std::pair {m_major, "kodejurusan"}}) {
        Dataset *own = box->list();
        const QVariant key = m_list->value(QLatin1String(field));
        int row = -1;
        for (int r = 0; r < own->recordCount() && row < 0; ++r)
            if (own->valueAt(r, QStringLiteral("kode")) == key)
                row = r;
        if (row >= 0)
            box->choose(row);
        else
            box->setCurrentIndex(-1);
    }
    updateButtons();
    m_type->setFocus();
}

// Drops the open row. The class and major boxes are not reset here; the next tambah() or edit()
// sets them.
void Tfspembayaran::batal()
{
    if (!checkConnection())
        return;
    m_list->cancel();
    updateButtons();
}

// All checks come before the first setValue(), so after a refused box the row is still open with
// what the user entered.
void Tfspembayaran::simpan()
{
    if (m_list->state() != Dataset::Insert && m_list->state() != Dataset::Edit)
        return;
    // Listed in the order of the form, so the topmost box without a choice is the one named and
    // focused.
    const std::pair<LookupCombo *, const char *> required[]
        = {{m_type, "Pilih Dahulu Jenis Pembayaran"},
           {m_item, "Pilih Dahulu Uraian Pembayaran"},
           {m_class, "Pilih Dahulu Kelas"},
           {m_major, "Pilih Dahulu Jurusan"}};
    for (const auto &[box, warning] : required) {
        // A valid index is not enough: a chosen row whose name is blank also counts as no choice.
        if (box->currentIndex() < 0 || box->currentText().trimmed().isEmpty()) {
            prompt().warning(QString::fromUtf8(warning));
            box->setFocus();
            return;
        }
    }
    if (!checkConnection())
        return;
    if (m_isNew) {
        // Keys come from the column default; the sequence is moved past keys stored by hand.
        syncKeySequence(QStringLiteral("tspembayaran"));
        // Set for new rows only. An edited row keeps its own year and school, which loadList() has
        // already limited to those of the session.
        m_list->setValue(QStringLiteral("kodethnpelajaran"), m_context.session().kodethnpelajaran);
        m_list->setValue(QStringLiteral("kodesekolah"), m_context.session().kodesekolah);
    }
    m_list->setValue(QStringLiteral("kodekelas"), m_class->currentKey());
    m_list->setValue(QStringLiteral("kodejurusan"), m_major->currentKey());
    // Written straight from the box, so the posted amount does not depend on when the field link
    // last copied it.
    m_list->setValue(QStringLiteral("besar"), m_amount->value().toDouble());
    m_list->post();
    // The names in the grid come from joined tables, so the query has to run again to match them
    // to the codes just saved.
    loadList();
    updateButtons();
}

// Makes the marked row current before the question, so the kode deleted belongs to the row the
// user sees marked. The delete goes to the table directly and not through m_list, which is why the
// list is read again.
void Tfspembayaran::hapus()
{
    if (m_list->state() != Dataset::Browse || m_list->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    if (!prompt().confirm(QStringLiteral("Anda Ingin Hapus Data?")))
        return;
    execSql(QStringLiteral("delete from public.tspembayaran where kode=:kode"),
            {{QStringLiteral("kode"), m_list->value(QStringLiteral("kode"))}});
    loadList();
    updateButtons();
}

// A row still being entered is discarded without a question before the base class handles the
// event.
void Tfspembayaran::closeEvent(QCloseEvent *event)
{
    if (m_list->state() == Dataset::Insert || m_list->state() == Dataset::Edit)
        m_list->cancel();
    QDialog::closeEvent(event);
}

} // namespace lumbara
