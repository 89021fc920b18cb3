#pragma once

#include "context/sharedlists.h"
#include "data/datasetmodel.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QFormLayout;
class QWidget;

namespace lumbara {

class Dataset;
class DataGrid;
class EditorButtonBar;
class LookupCombo;
class WindowContext;

// One labelled input of a master-data editor.
struct MasterInput
{
    enum Kind { Text, Lookup };
    QString label; // "Kelas :"
    QString field; // column of the edited row
    Kind kind = Text;
    int maxLength = 150;
    // Lookup inputs: the shared list of the data module and the column it shows.
    SharedList list = nullptr;
    QString listDisplay;
};

class Tfmasteredit;

// What one member of the master-data editor family does differently from the others: its
// data, and hooks for what data cannot say. A hook left empty does nothing.
struct MasterMember
{
    QString form; // objectName of the window ("fmkelas")
    QString command; // the main-window command that opens it
    QString caption; // window caption
    QString title; // header title
    QString subtitle; // header subtitle
    QString table; // table written by Simpan and Hapus
    // The list statement; ":sekolah" is bound to the session school where it appears.
    QString listSql;
    QVector<MasterInput> inputs; // the required input first
    QString emptyWarning; // shown when the required input is empty
    bool clientKey = false; // kode from nextKey (else the server assigns it)
    bool keyBeforeSchool = false; // order of the insert-only columns (key first or school first)
    bool fillsSchool = true; // kodesekolah := session school on insert
    int panelHeight = 73;
    QVector<ColumnSpec> columns;

    // Opening, before the list is loaded: reloads the shared lists the inputs offer.
    std::function<void(Tfmasteredit &)> preload;
    // Adds inputs beyond the labelled ones to the input panel (registered with addInput).
    std::function<void(Tfmasteredit &, QFormLayout &)> extraInputs;
    // "Edit", once the row is in Edit: sets the inputs that are not bound to the row.
    std::function<void(Tfmasteredit &)> rowEdited;
    // "Simpan", after the check and the insert-only columns, before the row is posted:
    // writes what the inputs that are not bound to the row say.
    std::function<void(Tfmasteredit &)> beforePost;
};

// The ten members, in the order of the main window's Master page (academic years last).
const QVector<MasterMember> &masterMembers();
const MasterMember *masterMember(const QString &form);

// The master-data editor: the window frame with the input panel (shown only while a row is
// added or edited) and the list grid as its body and the editor button bar with the shared
// state table as its button row. One class for the whole family; each window carries its
// member's form name as objectName.
class Tfmasteredit : public QDialog
{
    Q_OBJECT
public:
    Tfmasteredit(WindowContext &context, const MasterMember &member, QWidget *parent = nullptr);
    ~Tfmasteredit() override;

    const MasterMember &member() const { return m_member; }
    WindowContext &context() const { return m_context; }
    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    EditorButtonBar *buttons() const { return m_buttons; }
    QWidget *panel() const { return m_panel; }
    // The input of a field (a QLineEdit or a LookupCombo), or one a member's hook added.
    QWidget *input(const QString &name) const;
    // Registers an input that a member's hook made, under a name of its own.
    void addInput(const QString &name, QWidget *input);
    bool isNew() const { return m_isNew; }

    // The actions of the buttons (each runs guarded, as the buttons do). "Edit" and "Hapus"
    // act on the highlighted row of the grid and do nothing when none is highlighted.
    void tambah();
    void edit();
    void batal();
    void simpan();
    void hapus();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildInputs();
    void loadList();
    void updateButtons();
    bool checkConnection();
    void connectionLost();
    void focusRequired();
    QString requiredText() const;

    MasterMember m_member;
    WindowContext &m_context;
    Dataset *m_list;
    QWidget *m_panel = nullptr;
    DataGrid *m_grid = nullptr;
    EditorButtonBar *m_buttons = nullptr;
    QVector<QPair<QString, QWidget *>> m_inputs;
    bool m_isNew = false;
};

} // namespace lumbara
