#pragma once

#include "data/dataset.h"
#include "widgets/windowframe.h"

#include <QPointer>

class QPushButton;

namespace lumbara {

// What the master-data editors show for a state of their list query. "Tambah"/"Simpan" and
// "Edit"/"Batal" share a slot each: of a pair only one is visible.
struct EditorButtonsState
{
    bool panelOpen = false; // input panel at its height (else height 0)
    bool tambahVisible = false, tambahEnabled = false;
    bool simpanVisible = false;
    bool editVisible = false, editEnabled = false;
    bool batalVisible = false;
    bool hapusVisible = false, hapusEnabled = false;
    bool keluarVisible = false;
    bool gridEnabled = false;

    bool operator==(const EditorButtonsState &) const = default;
};

// The shared state table: Inactive (or no connection), Browse, Insert/Edit.
EditorButtonsState editorButtonsState(Dataset::State state, bool connected, int recordCount);

// The bottom strip of the editors: "Tambah"/"Simpan", "Edit"/"Batal", "Hapus", then "Keluar"
// at the right end. applyState() also opens or closes the input panel and enables the grid.
// It takes the place of a window frame's button row.
class EditorButtonBar : public ButtonRow
{
    Q_OBJECT
public:
    explicit EditorButtonBar(QWidget *parent = nullptr);

    QPushButton *tambah() const { return m_tambah; }
    QPushButton *simpan() const { return m_simpan; }
    QPushButton *edit() const { return m_edit; }
    QPushButton *batal() const { return m_batal; }
    QPushButton *hapus() const { return m_hapus; }
    QPushButton *keluar() const { return m_keluar; }

    // The input panel shown at panelHeight while a row is added or edited, and the grid
    // that is disabled meanwhile. Either may be null.
    void setPanel(QWidget *panel, int panelHeight);
    void setGrid(QWidget *grid);

    void applyState(const EditorButtonsState &s);
    void applyState(Dataset::State state, bool connected, int recordCount);

private:
    QPushButton *m_tambah, *m_simpan, *m_edit, *m_batal, *m_hapus, *m_keluar;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_grid;
    int m_panelHeight = 0;
};

} // namespace lumbara
