#pragma once

#include "printing/report.h"

#include <QDialog>

class QLineEdit;

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class WindowContext;

// "Daftar Siswa": the students of the session's school and year with class, address,
// guardian and status; found by a search text, by a status or by a class (each replaces the
// list) and printed as the register "DAFTAR SISWA".
class Tfdaftarsiswa : public QDialog
{
    Q_OBJECT
public:
    explicit Tfdaftarsiswa(WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    LookupCombo *statusBox() const { return m_status; }
    DataGrid *grid() const { return m_grid; }
    Dataset *list() const { return m_list; }

    void search();
    void filterStatus();
    // Opens the class filter; `skelas` of the class chosen there when it answers "Ok".
    void filter();
    void filterClass(const QString &skelas);
    void print();

    // The register of the rows listed, with the session's letterhead and user.
    printing::Report registerReport() const;

private:
    WindowContext &m_context;
    Dataset *m_list;
    QLineEdit *m_search = nullptr;
    LookupCombo *m_status = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace lumbara
