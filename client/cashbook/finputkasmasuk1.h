#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class WindowContext;

// The hand entries of the cash book: the receipts ("Buku Kas Masuk", which also posts every
// line not yet posted) or the disbursements ("Buku Kas Keluar") of a date range, of every
// school and year. An entry is added through its dialog and removed while it is not posted.
class Tfinputkasmasuk1 : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Masuk, Keluar };

    Tfinputkasmasuk1(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    DateEdit *fromDate() const { return m_dari; }
    DateEdit *toDate() const { return m_sampai; }

    void tampilkan();
    void tambah();
    void hapus();
    void posting();
    void print();

    printing::Report report() const;

private:
    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_list;
    DataGrid *m_grid = nullptr;
    DateEdit *m_dari = nullptr;
    DateEdit *m_sampai = nullptr;
};

} // namespace lumbara
