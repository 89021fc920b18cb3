/*
 * Runs a list-and-edit window whose table, inputs, columns and special steps all come from a
 * MasterMember. The constructor builds the inputs, grid and button bar, then checks the
 * connection, runs the preload hook and loads the list. The dataset m_list feeds the grid and the
 * bound inputs alike, and its state decides which actions go ahead. Adding or editing opens a
 * pending row, which simpan() posts and batal() drops; updateButtons() then brings the button bar
 * in line with the new state.
 */
#include "master/fmasteredit.h"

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
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tfmasteredit::Tfmasteredit(WindowContext &context, const MasterMember &member, QWidget *parent)
    : QDialog(parent)
    , m_member(member)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(member.form);
    setWindowTitle(member.caption);
    resize(560, 480);
    m_list->setObjectName(QStringLiteral("UniQuery1"));
    m_list->setTableName(member.table);

    auto *frame
        = new WindowFrame(this, member.title, member.subtitle,
                          themedIcon("accessories-text-editor", QStyle::SP_FileDialogDetailedView));
    m_panel = new QWidget(frame->body());
    m_panel->setObjectName(QStringLiteral("panel"));
    // Needs m_panel and m_list. The grid and the button bar are still null at this point, so an
    // extraInputs hook must not use them.
    buildInputs();
    m_grid = new DataGrid(m_list, member.columns, frame->body());
    m_grid->setObjectName(QStringLiteral("grid"));
    auto *column = new QVBoxLayout(frame->body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_panel);
    column->addWidget(m_grid, 1);

    m_buttons = new EditorButtonBar;
    frame->setButtons(m_buttons);
    frame->addCancelButton(m_buttons->batal());
    m_buttons->setPanel(m_panel, member.panelHeight);
    m_buttons->setGrid(m_grid);

    connectGuarded(m_buttons->tambah(), this, &Tfmasteredit::tambah);
    connectGuarded(m_buttons->edit(), this, &Tfmasteredit::edit);
    connectGuarded(m_buttons->batal(), this, &Tfmasteredit::batal);
    connectGuarded(m_buttons->simpan(), this, &Tfmasteredit::simpan);
    connectGuarded(m_buttons->hapus(), this, &Tfmasteredit::hapus);
    connect(m_buttons->keluar(), &QPushButton::clicked, this, &QDialog::close);
    // A double click edits, as "Edit" does; the grid is disabled while a row is edited.
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfmasteredit::edit);

    guarded([this] {
        if (!checkConnection())
            return;
        // Comes before loadList(), so that the lookup inputs have their lists when the rows
        // arrive.
        if (m_member.preload)
            m_member.preload(*this);
        loadList();
        updateButtons();
    });
}

Tfmasteredit::~Tfmasteredit() = default;

// Creates the inputs in the member's order and binds each to its column in m_list. The first one
// registered counts as the required input, and hooks add theirs after the labelled ones.
void Tfmasteredit::buildInputs()
{
    auto *form = new QFormLayout(m_panel);
    form->setContentsMargins(16, 10, 16, 10);
    for (const MasterInput &in : m_member.inputs) {
        QWidget *w = nullptr;
        if (in.kind == MasterInput::Lookup) {
            auto *combo = new LookupCombo(m_panel);
            // The member names its shared list by a pointer to member, applied here to the
            // context's lists. It is null by default, so a Lookup input must set it.
            combo->setList(m_context.lists().*in.list, in.listDisplay);
            combo->bindKey(m_list, in.field);
            combo->setMinimumWidth(240);
            w = combo;
        } else {
            auto *edit = new QLineEdit(m_panel);
            edit->setMaxLength(in.maxLength);
            FieldLink::bind(m_list, in.field, edit);
            w = edit;
        }
        w->setObjectName(QStringLiteral("ed") + in.field);
        form->addRow(in.label, w);
        addInput(in.field, w);
    }
    if (m_member.extraInputs)
        m_member.extraInputs(*this, *form);
}

QWidget *Tfmasteredit::input(const QString &name) const
{
    for (const auto &p : m_inputs)
        if (p.first == name)
            return p.second;
    return nullptr;
}

void Tfmasteredit::addInput(const QString &name, QWidget *input)
{
    m_inputs.push_back({name, input});
}

// Runs the member's statement again from the start. The school is bound only if the text contains
// ":sekolah"; a statement without it runs with no parameters.
void Tfmasteredit::loadList()
{
    Params params;
    if (m_member.listSql.contains(QLatin1String(":sekolah")))
        params.insert(QStringLiteral("sekolah"), m_context.session().kodesekolah);
    openQuery(*m_list, m_member.listSql, params);
}

void Tfmasteredit::updateButtons()
{
    m_buttons->applyState(m_list->state(), m_context.isConnected(), m_list->recordCount());
}

// Warns and closes the list when the connection is gone, so a caller that gets false has only to
// return.
bool Tfmasteredit::checkConnection()
{
    if (m_context.isConnected())
        return true;
    connectionLost();
    return false;
}

void Tfmasteredit::connectionLost()
{
    // A pending new or edited row goes with the list.
    m_list->close();
    // States the closed, disconnected, empty case outright instead of asking for it, and does so
    // before the warning, so the buttons are already right while the message is up.
    m_buttons->applyState(Dataset::Inactive, false, 0);
    prompt().warning(QStringLiteral("Koneksi ke server Terputus!"));
}

void Tfmasteredit::focusRequired()
{
    if (!m_inputs.isEmpty())
        m_inputs.first().second->setFocus();
}

// Spaces alone count as empty. A member without inputs also yields an empty text, and simpan()
// would then refuse every row, so each member needs at least one input.
QString Tfmasteredit::requiredText() const
{
    if (m_inputs.isEmpty())
        return {};
    QWidget *w = m_inputs.first().second;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text().trimmed();
    // Checks the text shown in the combo, not the key bound to the row.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText().trimmed();
    return {};
}

void Tfmasteredit::tambah()
{
    if (!checkConnection())
        return;
    // Tells simpan() later to fill the columns that are set only on insert.
    m_isNew = true;
    m_list->append();
    updateButtons();
    focusRequired();
}

void Tfmasteredit::edit()
{
    // A row already being added or edited is left alone, so its unsaved input survives a second
    // call.
    if (m_list->state() == Dataset::Insert || m_list->state() == Dataset::Edit)
        return;
    if (!checkConnection())
        return;
    // The row the user sees highlighted, or none at all.
    if (!m_grid->moveToSelectedRow())
        return;
    m_isNew = false;
    m_list->edit();
    // The hook needs the row in edit state, hence its place after edit(). tambah() does not call
    // it.
    if (m_member.rowEdited)
        m_member.rowEdited(*this);
    updateButtons();
    focusRequired();
}

void Tfmasteredit::batal()
{
    if (!checkConnection())
        return;
    m_list->cancel();
    updateButtons();
}

// Checks the required input first, then the connection, and only then writes to the row. After a
// refused empty input the row is still pending and the user can go on typing.
void Tfmasteredit::simpan()
{
    if (m_list->state() != Dataset::Insert && m_list->state() != Dataset::Edit)
        return;
    if (requiredText().isEmpty()) {
        prompt().warning(m_member.emptyWarning);
        focusRequired();
        return;
    }
    if (!checkConnection())
        return;
    if (m_isNew) {
        const auto setSchool = [this] {
            if (m_member.fillsSchool)
                m_list->setValue(QStringLiteral("kodesekolah"), m_context.session().kodesekolah);
        };
        // The member decides the order: with keyBeforeSchool false, kodesekolah is set before
        // kode; with true, kode comes first. Either step may be switched off by its own flag.
        if (!m_member.keyBeforeSchool)
            setSchool();
        if (m_member.clientKey)
            m_list->setValue(QStringLiteral("kode"), nextKey(m_member.table));
        if (m_member.keyBeforeSchool)
            setSchool();
    }
    // Last chance to change the row: the hook sees the insert-only columns already filled, and
    // what it sets goes out with the post.
    if (m_member.beforePost)
        m_member.beforePost(*this);
    m_list->post();
    // The reload shows the rows as the statement returns them, including a key assigned by the
    // server. If post() throws, it is skipped.
    loadList();
    updateButtons();
}

// Deletes by the list row's kode, so the member's list statement has to select that column.
void Tfmasteredit::hapus()
{
    if (m_list->state() != Dataset::Browse || m_list->isEmpty())
        return;
    // The question is about the highlighted row; with none there is nothing to delete.
    if (!m_grid->moveToSelectedRow())
        return;
    if (!prompt().confirm(QStringLiteral("Anda Ingin Hapus Data?")))
        return;
    // A separate dataset runs the delete, so m_list stays open and can still supply the key of its
    // current row.
    Dataset statement;
    statement.setObjectName(QStringLiteral("UniQuery2"));
    // The table name is the member's constant; the key is bound.
    execQuery(statement,
              QStringLiteral("delete from public.%1 where kode=:kode").arg(m_member.table),
              {{QStringLiteral("kode"), m_list->value("kode")}});
    loadList();
    updateButtons();
}

// "Keluar" closes the window through here as well, so it drops a pending row in the same way.
void Tfmasteredit::closeEvent(QCloseEvent *event)
{
    // The close box discards a pending row without a question.
    if (m_list->state() == Dataset::Insert || m_list->state() == Dataset::Edit)
        m_list->cancel();
    QDialog::closeEvent(event);
}

} // namespace lumbara
