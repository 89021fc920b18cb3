#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class LookupCombo;
class WindowContext;

// "Laporan Pembayaran": the payment lines of the session's school and year taken in a date
// range, of one payment type or of all, optionally of one class, and their printed list.
class Tflaporanpembayaran : public QDialog
{
    Q_OBJECT
public:
    explicit Tflaporanpembayaran(WindowContext &context, QWidget *parent = nullptr);

    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    DateEdit *fromDate() const { return m_dari; }
    DateEdit *toDate() const { return m_sampai; }
    LookupCombo *typeBox() const { return m_type; }

    void tampilkan();
    void filter();
    // The list restricted to the class with this label (exact text).
    void loadClass(const QString &skelas);
    void print();

    printing::Report report() const;

private:
    void load(const QString *skelas);

    WindowContext &m_context;
    Dataset *m_list;
    DataGrid *m_grid = nullptr;
    DateEdit *m_dari = nullptr;
    DateEdit *m_sampai = nullptr;
    LookupCombo *m_type = nullptr;
};

} // namespace lumbara
