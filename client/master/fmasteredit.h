#pragma once

#include "context/sharedlists.h"
#include "data/datasetmodel.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace lumbara {

class Dataset;
class DataGrid;
class EditorButtonBar;
class HeaderStrip;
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

// What one member of the master-data editor family does differently from the others.
struct MasterMember
{
    enum Special { Plain, PaymentType, ClassSetting };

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
    Special special = Plain;
};

// The ten members, in the order of the main window's Master page (academic years last).
const QVector<MasterMember> &masterMembers();
const MasterMember *masterMember(const QString &form);

// The master-data editor: header strip, input panel shown only while a row is added or
// edited, the list grid and the bottom button strip with the shared state table. One class
// for the whole family; each window carries its member's form name as objectName.
class Tfmasteredit : public QDialog
{
    Q_OBJECT
public:
    Tfmasteredit(WindowContext &context, const MasterMember &member, QWidget *parent = nullptr);
    ~Tfmasteredit() override;

    const MasterMember &member() const { return m_member; }
    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    EditorButtonBar *buttons() const { return m_buttons; }
    QWidget *panel() const { return m_panel; }
    // The input of a field (a QLineEdit or a LookupCombo).
    QWidget *input(const QString &field) const;
    bool isNew() const { return m_isNew; }

    // The payment-type options "Bulanan", "Angsuran", "Per Item", "Sukarela" and "Dapur".
    QRadioButton *option(int index) const { return m_options.value(index); }
    QCheckBox *dapur() const { return m_dapur; }

    // The actions of the buttons (each runs guarded, as the buttons do).
    void tambah();
    void edit();
    void batal();
    void simpan();
    void hapus();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildInputs();
    void preload();
    void loadList();
    void updateButtons();
    bool checkConnection();
    void connectionLost();
    void focusRequired();
    QString requiredText() const;
    void optionsFromRow();
    void optionsToRow();

    MasterMember m_member;
    WindowContext &m_context;
    Dataset *m_list;
    HeaderStrip *m_header = nullptr;
    QWidget *m_panel = nullptr;
    DataGrid *m_grid = nullptr;
    EditorButtonBar *m_buttons = nullptr;
    QVector<QPair<QString, QWidget *>> m_inputs;
    QVector<QRadioButton *> m_options;
    QCheckBox *m_dapur = nullptr;
    bool m_isNew = false;
};

} // namespace lumbara
