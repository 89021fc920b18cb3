#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class WindowContext;

// "Cetak Rekap Absensi": every teacher of the session's school with a code per day of the
// chosen month of the session's academic year, and its printout on 330 x 210 mm landscape.
class Tfcetakrekapabsensiguru : public QDialog
{
    Q_OBJECT
public:
    explicit Tfcetakrekapabsensiguru(WindowContext &context, QWidget *parent = nullptr);

    Dataset *list() const { return m_list; }
    Dataset *months() const { return m_months; }
    DataGrid *grid() const { return m_grid; }
    LookupCombo *monthBox() const { return m_bulan; }

    void tampilkan();
    void print();
    printing::Report report() const;

private:
    WindowContext &m_context;
    Dataset *m_list;
    Dataset *m_months;
    DataGrid *m_grid = nullptr;
    LookupCombo *m_bulan = nullptr;
};

} // namespace lumbara
