/*
 * Builds a two-page dialog for the users of one school: a list page, and an edit page with one
 * user's fields above his rights rows. tambah() and edit() put m_users into insert or edit state,
 * fill m_rights and turn to page 1; simpan() sends the values through server functions in one
 * transaction, batal() drops them, and both return to page 0. The user dataset serves only as an
 * edit buffer, cancelled rather than posted after a save. Rights ticks take their own path:
 * statusToggled() stores them at once, without waiting for simpan().
 */
#include "shell/fotoritasuser.h"

#include "base/passwordhash.h"
#include "context/commands.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "shell/commandmap.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumbara {

// context is kept as a reference, so it must outlive the dialog.
Tfotoritasuser::Tfotoritasuser(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_users(new Dataset(this))
    , m_rights(new Dataset(this))
    , m_pages(nullptr)
    , m_userGrid(nullptr)
    , m_rightsGrid(nullptr)
    , m_usr(new QLineEdit(this))
    , m_nama(new QLineEdit(this))
    , m_pwd(new QLineEdit(this))
{
    setObjectName(QStringLiteral("fotoritasuser"));
    setWindowTitle(QStringLiteral("Otoritas User"));
    resize(620, 560);
    m_users->setTableName(QStringLiteral("tuser"));
    m_rights->setTableName(QStringLiteral("tmenu"));
    auto *frame = new WindowFrame(this, QStringLiteral("Otoritas User"),
                                  QStringLiteral("Untuk Membuat Password User"),
                                  themedIcon("system-users", QStyle::SP_DialogYesButton));
    m_pages = frame->pages();

    // List page.
    m_userGrid = new DataGrid(m_users, {{"usr", "User/Pengguna"}, {"nama", "Nama"}}, frame->body());
    m_userGrid->setObjectName(QStringLiteral("gridUser"));
    (new QVBoxLayout(frame->body()))->addWidget(m_userGrid);
    QPushButton *btnTambah = frame->buttons()->addButton(
        "btnTambah", QStringLiteral("Tambah"), "list-add", QStyle::SP_FileDialogNewFolder);
    QPushButton *btnEdit
        = frame->buttons()->addButton("btnEdit", QStringLiteral("Edit"), "document-properties",
                                      QStyle::SP_FileDialogContentsView);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    // Edit page: the user row and its rights.
    const int editPage = frame->addPage();
    QWidget *editBody = frame->body(editPage);
    m_usr->setParent(editBody);
    m_nama->setParent(editBody);
    m_pwd->setParent(editBody);
    m_usr->setObjectName(QStringLiteral("edUser"));
    m_nama->setObjectName(QStringLiteral("edNama"));
    m_pwd->setObjectName(QStringLiteral("edPassword"));
    m_usr->setMaxLength(20);
    m_nama->setMaxLength(100);
    m_pwd->setMaxLength(50);
    m_pwd->setEchoMode(QLineEdit::Password);
    // Only these two boxes are linked to the user row. The password box stays unbound: its text
    // goes nowhere but through simpan(), and tambah(), edit(), simpan() and batal() each have to
    // clear it by hand.
    FieldLink::bind(m_users, QStringLiteral("usr"), m_usr);
    FieldLink::bind(m_users, QStringLiteral("nama"), m_nama);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User/Pengguna :"), m_usr);
    form->addRow(QStringLiteral("Nama :"), m_nama);
    form->addRow(QStringLiteral("Password :"), m_pwd);
    m_rightsGrid = new DataGrid(
        m_rights,
        {{"captionmenu", "Nama Menu"}, {"isstatus", "Status", DisplayFormat::Check, true}},
        editBody);
    m_rightsGrid->setObjectName(QStringLiteral("gridMenu"));
    // The hidden header still governs the column widths, so the stretch set on column 0 gives the
    // menu name the room left beside the check column.
    m_rightsGrid->horizontalHeader()->hide();
    m_rightsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto *editColumn = new QVBoxLayout(editBody);
    editColumn->addLayout(form);
    editColumn->addWidget(m_rightsGrid, 1);
    QPushButton *btnSimpan = frame->buttons(editPage)->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnBatal = frame->buttons(editPage)->addButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    frame->addCancelButton(btnBatal);

    connectGuarded(btnTambah, this, &Tfotoritasuser::tambah);
    connectGuarded(btnEdit, this, &Tfotoritasuser::edit);
    connectGuarded(m_userGrid, &DataGrid::rowActivated, this, &Tfotoritasuser::edit);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(btnSimpan, this, &Tfotoritasuser::simpan);
    connectGuarded(btnBatal, this, &Tfotoritasuser::batal);
    // Rights are stored through the server's function, which only a super-user may call.
    m_rightsGrid->datasetModel()->setChecksStoredByWindow(true);
    // The string argument is ignored because isstatus is the only check column of this grid; the
    // row and its new state are enough.
    connect(m_rightsGrid->datasetModel(), &DatasetModel::checkToggled, this,
            [this](int row, const QString &, bool checked) {
                guarded([&] { statusToggled(row, checked); });
            });

    m_pages->setCurrentIndex(0);
    guarded([this] { loadUsers(); });
}

Tfotoritasuser::~Tfotoritasuser() = default;

void Tfotoritasuser::loadUsers()
{
    // The row with kode 0 is kept out of the list, and the bound key limits it to the school of
    // the session.
    openQuery(*m_users,
              QStringLiteral("select * from tuser where kode<>0 and kodesekolah=:sekolah"),
              {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
}

// Adds the missing rows of an existing user before listing his rights. The -1 passed by tambah()
// skips that step, so opening a blank user writes nothing.
void Tfotoritasuser::loadRights(const QVariant &userKey)
{
    // A user made before a toolbar was added gets its row here, cleared, so that it can be
    // granted.
    if (userKey.toLongLong() > 0) {
        for (const QVector<RibbonPage> &pages = ribbonPages(); const RibbonPage &page : pages)
            for (const RibbonCommand &c : page.commands) {
                const QString toolbar = QString::fromLatin1(c.toolbar);
                // Only the toolbars in grantedOnlyToolbars() are topped up here; another toolbar
                // without a row stays without one.
                if (!grantedOnlyToolbars().contains(toolbar))
                    continue;
                const Params key
                    = {{QStringLiteral("kode"), userKey}, {QStringLiteral("nama"), toolbar}};
                // An invalid result is taken to mean that the row is missing. Once the row exists,
                // later openings of the same user skip the insert.
                if (!scalar(QStringLiteral("select 1 from tmenu where kodeuser=:kode and "
                                           "namamenu=:nama"),
                            key)
                         .isValid())
                    scalar(QStringLiteral("select func_input_submenu(:kode, :nama, :caption)"),
                           {{QStringLiteral("kode"), userKey},
                            {QStringLiteral("nama"), toolbar},
                            {QStringLiteral("caption"), QString::fromLatin1(c.caption)}});
            }
    }
    // statusToggled() finds the toolbars of a page by their position below it, so it depends on
    // this order; another sort would tie toolbars to the wrong page.
    openQuery(*m_rights, QStringLiteral("select * from tmenu where kodeuser=:kode order by kode"),
              {{QStringLiteral("kode"), userKey}});
}

void Tfotoritasuser::tambah()
{
    m_isNew = true;
    m_pages->setCurrentIndex(1);
    m_users->append();
    // A new user has no key yet. createRights() makes his rows during simpan(), so his rights can
    // be ticked only after he is opened again with edit().
    loadRights(-1);
    m_pwd->clear();
    m_pwd->setPlaceholderText(QString());
    m_usr->setFocus();
}

void Tfotoritasuser::edit()
{
    // The user the grid highlights, or none at all.
    if (m_users->isEmpty() || !m_userGrid->moveToSelectedRow())
        return;
    m_isNew = false;
    m_pages->setCurrentIndex(1);
    m_users->edit();
    loadRights(m_users->value("kode"));
    m_pwd->clear();
    // The hint matches simpan(), which sends no setting and no verifier when the box of an edited
    // user is blank.
    m_pwd->setPlaceholderText(QStringLiteral("(kosongkan bila password tidak diganti)"));
    m_usr->setFocus();
}

// Checks the boxes from top to bottom and stops at the first one that needs text, giving it the
// focus and leaving the edit page open with nothing written.
void Tfotoritasuser::simpan()
{
    // Without a pending insert or edit there is nothing to save, so a call outside tambah() or
    // edit() ends here.
    if (m_users->state() != Dataset::Insert && m_users->state() != Dataset::Edit)
        return;
    if (m_usr->text().trimmed().isEmpty()) {
        m_usr->setFocus();
        return;
    }
    if (m_nama->text().trimmed().isEmpty()) {
        m_nama->setFocus();
        return;
    }
    // A new user needs a password; an edited one keeps his when the box is left empty.
    if (m_isNew && m_pwd->text().trimmed().isEmpty()) {
        m_pwd->setFocus();
        return;
    }
    // The person's database login gets the new password as the server's verifier of the key
    // derived from it: the password itself never leaves this workstation.
    QVariant setting, verifier;
    if (!m_pwd->text().trimmed().isEmpty()) {
        // The verifier is computed from the key this setting yields, so the two belong together
        // and go to the server in the same call. With a blank box both stay invalid.
        setting = newLoginSetting();
        verifier = scramVerifier(loginKey(setting.toString(), m_pwd->text()));
    }
    // A new user and his rights rows are one piece of work. It may run again after a conflict
    // with another workstation, so it writes from the values taken here.
    const Params row = {{QStringLiteral("kode"), m_isNew ? QVariant() : m_users->value("kode")},
                        {QStringLiteral("usr"), m_users->value("usr")},
                        {QStringLiteral("nama"), m_users->value("nama")},
                        {QStringLiteral("sekolah"), m_context.session().kodesekolah},
                        {QStringLiteral("garam"), setting},
                        {QStringLiteral("verifier"), verifier}};
    // Copied, like the values in row, so that a repeated run of the transaction does not read the
    // member again.
    const bool isNew = m_isNew;
    runInTransaction(
        [&] {
            // kode is null for a new user, so the key his rights rows need is known only from the
            // function's result.
            const qint64 key
                = scalar(QStringLiteral("select func_simpan_user(:kode, :usr, :nama, :sekolah, "
                                        ":garam, :verifier)"),
                         row)
                      .toLongLong();
            // An edited user already has his rows, which loadRights() topped up when he was
            // opened.
            if (isNew)
                createRights(key);
        },
        [this] {
            // Nothing of it stayed: show the list as the server has it.
            m_pwd->clear();
            m_pages->setCurrentIndex(0);
            loadUsers();
        });
    // The server function has written the row already. The pending edit is therefore discarded,
    // and the list is read again to show the stored values.
    m_users->cancel();
    m_pwd->clear();
    m_pages->setCurrentIndex(0);
    loadUsers();
}

void Tfotoritasuser::createRights(qint64 userKey)
{
    // Pages 2 to the next-to-last of the ribbon's description, each followed by its toolbars,
    // in the order the main window shows them.
    const QVector<RibbonPage> &pages = ribbonPages();
    // The first and the last page get no rows: with six pages, i runs from 1 to 4. With two pages
    // or fewer, nothing is created.
    for (qsizetype i = 1; i + 1 < pages.size(); ++i) {
        const RibbonPage &page = pages[i];
        // The page row has to be written before its toolbars, because statusToggled() looks
        // upwards from a toolbar to find its page.
        scalar(QStringLiteral("select func_input_menu(:kode, :nama, :caption)"),
               {{QStringLiteral("kode"), userKey},
                {QStringLiteral("nama"), QString::fromLatin1(page.name)},
                {QStringLiteral("caption"), QString::fromLatin1(page.caption).toUpper()}});
        for (const RibbonCommand &c : page.commands)
            scalar(QStringLiteral("select func_input_submenu(:kode, :nama, :caption)"),
                   {{QStringLiteral("kode"), userKey},
                    {QStringLiteral("nama"), QString::fromLatin1(c.toolbar)},
                    {QStringLiteral("caption"), QString::fromLatin1(c.caption)}});
    }
}

void Tfotoritasuser::batal()
{
    // Only the user fields are dropped. Rights ticked on this page stay as they are, since
    // statusToggled() has already stored them.
    m_users->cancel();
    m_pwd->clear();
    m_pages->setCurrentIndex(0);
}

// Example: a page at row 3 has toolbars at rows 4 and 5, and the next page is at row 6. Ticking
// row 3 ticks 4 and 5 as well; clearing row 4 while 5 is clear also clears row 3.
void Tfotoritasuser::statusToggled(int row, bool checked)
{
    const int count = m_rights->recordCount();
    if (row < 0 || row >= count)
        return;
    auto level = [this](int r) { return m_rights->valueAt(r, "lvl").toLongLong(); };
    // The rows the rule changes are worked out before writing: the writes may run again after
    // a conflict with another workstation, and must not depend on what they changed.
    QVector<QPair<QVariant, bool>> changes;
    // Notes a row only if its present state differs, so ticking a page whose toolbars are all
    // ticked writes just the page. It keeps the row's kode, which stays valid whatever happens to
    // row positions.
    auto store = [&](int r, bool on) {
        if (m_rights->valueAt(r, "isstatus").toBool() != on)
            changes.push_back({m_rights->valueAt(r, "kode"), on});
    };
    store(row, checked);
    if (level(row) == 0) {
        // A page carries its toolbars with it.
        for (int r = row + 1; r < count && level(r) != 0; ++r)
            store(r, checked);
    } else if (level(row) == 1) {
        // A page is ticked exactly when one of its toolbars is.
        int page = row;
        // Climbs to the nearest row above with lvl 0. If row 0 is reached and is not a page, no
        // page row is changed.
        while (page > 0 && level(page) != 0)
            --page;
        if (level(page) == 0) {
            bool any = false;
            // The toggled row counts with its new state from the argument, because nothing has
            // been written to the dataset yet.
            for (int r = page + 1; r < count && level(r) != 0; ++r)
                any = any || (r == row ? checked : m_rights->valueAt(r, "isstatus").toBool());
            store(page, any);
        }
    }
    if (changes.isEmpty())
        return;
    // A page and its toolbars change together or not at all; after a failure the refresh puts the
    // ticks back to what the server holds.
    runInTransaction(
        [&] {
            for (const auto &c : changes)
                scalar(QStringLiteral("select func_ubah_hak(:kode, :status)"),
                       {{QStringLiteral("kode"), c.first}, {QStringLiteral("status"), c.second}});
        },
        [this] { m_rights->refresh(); });
    m_rights->refresh();
    // Returns the cursor to the toggled row after the rows were read again.
    m_rights->setCurrentRow(row);
}

void registerUserCommands()
{
    // Each call of the factory makes a new dialog, owned by parent when one is given.
    registerCommand(QStringLiteral("AdvToolBar51"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfotoritasuser(context, parent);
                    });
}

} // namespace lumbara
