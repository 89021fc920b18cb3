#pragma once

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class GridFooter;
class WindowContext;

// "Potongan": the discounts of the desk's student on the obligations of the payment type that
// is current in the shared type list, with the sum of the totals under the grid.
class Tfpotongan : public QDialog
{
    Q_OBJECT
public:
    Tfpotongan(WindowContext &context, qint64 kodesekolah, qint64 kodeperiode,
               QWidget *parent = nullptr);

    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    GridFooter *footer() const { return m_footer; }

private:
    Dataset *m_list;
    DataGrid *m_grid = nullptr;
    GridFooter *m_footer = nullptr;
};

} // namespace lumbara
