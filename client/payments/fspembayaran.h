#pragma once

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class EditorButtonBar;
class LookupCombo;
class MoneyEdit;
class WindowContext;

// "Setting Pembayaran": the fee table of the session's school and year, the amount of one
// payment type and item for one class level and major.
class Tfspembayaran : public QDialog
{
    Q_OBJECT
public:
    Tfspembayaran(WindowContext &context, QWidget *parent = nullptr);

    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    EditorButtonBar *buttons() const { return m_buttons; }
    LookupCombo *typeBox() const { return m_type; }
    LookupCombo *itemBox() const { return m_item; }
    LookupCombo *classBox() const { return m_class; }
    LookupCombo *majorBox() const { return m_major; }
    MoneyEdit *amount() const { return m_amount; }

    void tambah();
    void edit();
    void batal();
    void simpan();
    void hapus();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadList();
    void updateButtons();
    bool checkConnection();

    WindowContext &m_context;
    Dataset *m_list;
    Dataset *m_classes;
    Dataset *m_majors;
    QWidget *m_panel = nullptr;
    DataGrid *m_grid = nullptr;
    EditorButtonBar *m_buttons = nullptr;
    LookupCombo *m_type = nullptr;
    LookupCombo *m_item = nullptr;
    LookupCombo *m_class = nullptr;
    LookupCombo *m_major = nullptr;
    MoneyEdit *m_amount = nullptr;
    bool m_isNew = false;
};

} // namespace lumbara
