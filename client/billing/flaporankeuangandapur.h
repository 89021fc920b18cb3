#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class LookupCombo;
class WindowContext;

// "Laporan Keuangan Dapur": the kitchen-fee payments of one kitchen and one kitchen-fee type in
// a date range of the session's school and year, and their printed list. A line belongs to the
// kitchen recorded on it when it was paid.
class Tflaporankeuangandapur : public QDialog
{
    Q_OBJECT
public:
    explicit Tflaporankeuangandapur(WindowContext &context, QWidget *parent = nullptr);

    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    DateEdit *fromDate() const { return m_dari; }
    DateEdit *toDate() const { return m_sampai; }
    LookupCombo *kitchenBox() const { return m_dapur; }
    LookupCombo *typeBox() const { return m_type; }

    void tampilkan();
    void print();

    printing::Report report() const;

private:
    WindowContext &m_context;
    Dataset *m_list;
    DataGrid *m_grid = nullptr;
    DateEdit *m_dari = nullptr;
    DateEdit *m_sampai = nullptr;
    LookupCombo *m_dapur = nullptr;
    LookupCombo *m_type = nullptr;
};

} // namespace lumbara
