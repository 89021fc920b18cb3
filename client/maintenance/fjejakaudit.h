#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QPushButton;

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class WindowContext;

// "Jejak Audit": the audit trail the database keeps (who posted, cancelled, discounted,
// withdrew or changed rights, where, when, the amounts before and after), read-only, filtered
// by a date range, a user and a kind, and printed through the report engine.
class Tfjejakaudit : public QDialog
{
    Q_OBJECT
public:
    explicit Tfjejakaudit(WindowContext &context, QWidget *parent = nullptr);
    ~Tfjejakaudit() override;

    DateEdit *firstDate() const { return m_first; }
    QComboBox *userBox() const { return m_user; }
    QComboBox *kindBox() const { return m_kind; }
    DataGrid *grid() const { return m_grid; }
    Dataset &adoaudit() const { return *m_audit; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *printButton() const { return m_print; }

    void tampilkan();
    void print();

private:
    void loadFilters();

    WindowContext &m_context;
    std::unique_ptr<Dataset> m_audit;
    DateEdit *m_first;
    DateEdit *m_last;
    QComboBox *m_user;
    QComboBox *m_kind;
    DataGrid *m_grid;
    QPushButton *m_show;
    QPushButton *m_print;
};

} // namespace lumbara
