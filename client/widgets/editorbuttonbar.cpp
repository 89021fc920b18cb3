/*
 * A dataset state is first turned into a plain EditorButtonsState without touching a widget, and
 * applyState() then copies it onto the buttons, the input panel and the grid. Each call sets
 * everything afresh, so nothing of an earlier look lingers. The bar follows no dataset by itself:
 * its user calls applyState() whenever the state, connection or record count changes. A panel or
 * grid handed over later takes its look only at the next such call.
 */
#include "widgets/editorbuttonbar.h"

#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace lumbara {

EditorButtonsState editorButtonsState(Dataset::State state, bool connected, int recordCount)
{
    EditorButtonsState s;
    s.keluarVisible = true;
    // The other flags keep their default false: the three buttons are seen but disabled, the panel
    // is closed and the grid is off.
    if (!connected || state == Dataset::Inactive) {
        s.tambahVisible = s.editVisible = s.hapusVisible = true;
        return s;
    }
    if (state == Dataset::Browse) {
        s.tambahVisible = s.tambahEnabled = true;
        s.editVisible = s.hapusVisible = true;
        // With 0 records there is no row to change or delete, so Tambah alone of the three is
        // enabled; from 1 record on all three are.
        s.editEnabled = s.hapusEnabled = recordCount > 0;
        s.gridEnabled = true;
        return s;
    }
    // Insert or Edit: only the pair that finishes the row; even "Keluar" goes.
    s.panelOpen = true;
    // These two have no enabled flag: applyState() never disables them, so being visible is enough
    // to make them usable.
    s.simpanVisible = s.batalVisible = true;
    s.keluarVisible = false;
    return s;
}

namespace {
QPushButton *makeButton(const QString &text, const char *name, const QIcon &icon, QWidget *parent)
{
    auto *b = new QPushButton(icon, text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(96, 32);
    b->setAutoDefault(false);
    return b;
}
} // namespace

EditorButtonBar::EditorButtonBar(QWidget *parent)
    : ButtonRow(parent)
{
    setObjectName(QStringLiteral("editorButtons"));
    m_tambah = makeButton(QStringLiteral("Tambah"), "btnTambah",
                          themedIcon("list-add", QStyle::SP_FileDialogNewFolder), this);
    m_simpan = makeButton(QStringLiteral("Simpan"), "btnSimpan",
                          themedIcon("document-save", QStyle::SP_DialogSaveButton), this);
    m_edit = makeButton(QStringLiteral("Edit"), "btnEdit",
                        themedIcon("document-properties", QStyle::SP_FileDialogDetailedView), this);
    m_batal = makeButton(QStringLiteral("Batal"), "btnBatal",
                         themedIcon("edit-undo", QStyle::SP_DialogCancelButton), this);
    m_hapus = makeButton(QStringLiteral("Hapus"), "btnHapus",
                         themedIcon("edit-delete", QStyle::SP_TrashIcon), this);
    m_keluar = makeButton(QStringLiteral("Keluar"), "btnKeluar",
                          themedIcon("application-exit", QStyle::SP_DialogCloseButton), this);

    // One slot per pair: both buttons sit in the same place, one of them hidden.
    auto slot = [&](QPushButton *a, QPushButton *b) {
        // The layout gives a hidden widget no room, so whichever button of the pair is visible
        // fills the box.
        auto *box = new QWidget(this);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        a->setParent(box);
        l->addWidget(a);
        if (b) {
            b->setParent(box);
            l->addWidget(b);
        }
        addWidget(box);
    };
    slot(m_tambah, m_simpan);
    slot(m_edit, m_batal);
    slot(m_hapus, nullptr);
    addRightWidget(m_keluar);
    // Starts in the disconnected look, so the two buttons of a pair do not show together before
    // the first outside call.
    applyState(editorButtonsState(Dataset::Inactive, false, 0));
}

void EditorButtonBar::setPanel(QWidget *panel, int panelHeight)
{
    // Held by a QPointer: a panel destroyed before the bar reads as null and is skipped.
    m_panel = panel;
    m_panelHeight = panelHeight;
}

void EditorButtonBar::setGrid(QWidget *grid)
{
    m_grid = grid;
}

void EditorButtonBar::applyState(Dataset::State state, bool connected, int recordCount)
{
    applyState(editorButtonsState(state, connected, recordCount));
}

void EditorButtonBar::applyState(const EditorButtonsState &s)
{
    m_tambah->setVisible(s.tambahVisible);
    m_tambah->setEnabled(s.tambahEnabled);
    m_simpan->setVisible(s.simpanVisible);
    m_edit->setVisible(s.editVisible);
    m_edit->setEnabled(s.editEnabled);
    m_batal->setVisible(s.batalVisible);
    m_hapus->setVisible(s.hapusVisible);
    m_hapus->setEnabled(s.hapusEnabled);
    m_keluar->setVisible(s.keluarVisible);
    if (m_panel) {
        // With a panel height of 120, Insert fixes the panel at 120 and shows it, and Browse fixes
        // it at 0 and hides it.
        const int h = s.panelOpen ? m_panelHeight : 0;
        m_panel->setFixedHeight(h);
        m_panel->setVisible(h > 0);
    }
    if (m_grid)
        m_grid->setEnabled(s.gridEnabled);
}

} // namespace lumbara
