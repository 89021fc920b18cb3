#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class WindowContext;

// "Cetak Absensi Harian": every teacher of the session's school with his attendance of the
// chosen day (blank when the time clock wrote none), and its printout on A4 portrait.
class Tfcetakabsensiharian : public QDialog
{
    Q_OBJECT
public:
    explicit Tfcetakabsensiharian(WindowContext &context, QWidget *parent = nullptr);

    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    DateEdit *dateBox() const { return m_tanggal; }

    void tampilkan();
    void print();
    printing::Report report() const;

private:
    WindowContext &m_context;
    Dataset *m_list;
    DataGrid *m_grid = nullptr;
    DateEdit *m_tanggal = nullptr;
};

} // namespace lumbara
