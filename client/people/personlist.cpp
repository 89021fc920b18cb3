/*
 * Runs one list window for several kinds of people, with everything that differs between them
 * supplied by a member description. The constructor builds the search row, grid and buttons from
 * that description, then runs a first search. Searching refills the one Dataset that the grid
 * shows. Adding and editing meet in openEntry, which refreshes that same Dataset once the entry
 * window is accepted. The member is kept by reference, so it has to outlive the window.
 */
#include "people/personlist.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

PersonList::PersonList(WindowContext &context, const PersonListMember &member, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_member(member)
    , m_list(new Dataset(this))
{
    setObjectName(QLatin1String(member.form));
    setWindowTitle(member.title);
    resize(member.size);
    auto *frame = new WindowFrame(this, member.title, member.subtitle,
                                  themedIcon(member.icon, member.fallbackIcon));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    auto *searchRow = new SearchRow(body, member.searchLabel);
    m_search = searchRow->box();
    column->addLayout(searchRow);
    m_grid = new DataGrid(m_list, member.columns, body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTambah = buttons->addButton("btnTambah", QStringLiteral("Tambah"), "list-add",
                                                QStyle::SP_FileDialogNewFolder);
    QPushButton *btnEdit
        = buttons->addButton("btnEdit", QStringLiteral("Edit"), "document-properties",
                             QStyle::SP_FileDialogContentsView);
    if (member.showsHapus)
        buttons->addButton("btnHapus", QStringLiteral("Hapus"), "edit-delete", QStyle::SP_TrashIcon)
            ->setEnabled(false);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    searchRow->onSearch(this, &PersonList::search);
    connectGuarded(btnTambah, this, &PersonList::tambah);
    connectGuarded(btnEdit, this, &PersonList::edit);
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &PersonList::edit);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    m_search->setFocus();
    // The search box is still empty here, so by the member's contract this first search lists
    // everyone.
    guarded([this] { search(); });
}

void PersonList::search()
{
    m_member.search(*m_list, m_context.session(), m_search->text());
}

void PersonList::tambah()
{
    openEntry(nullptr);
}

void PersonList::edit()
{
    // Without an open list, a row in it and a selected row there is nothing to edit, and the call
    // ends quietly. The order matters: the grid is asked to move only once the list is known to
    // have rows.
    if (!m_list->isOpen() || m_list->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    openEntry(m_list);
}

void PersonList::openEntry(const Dataset *current)
{
    QDialog *entry = m_member.entry(m_context, current, this);
    // The refresh hangs on accepted, so a cancelled entry window leaves the list as it was. With
    // this as context, the connection ends when the list window is destroyed.
    connect(entry, &QDialog::accepted, this, [this] { guarded([this] { m_list->refresh(); }); });
    openModal(entry);
}

} // namespace lumbara
