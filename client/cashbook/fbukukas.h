#pragma once

#include "printing/report.h"

#include <QDialog>

class QLabel;

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class LookupCombo;
class WindowContext;

// The four books of the foundation, read-only and of every school and year: the cash book of a
// date range ("Buku Kas"), the journal of one account ("Buku Jurnal"), the ledger ("Buku
// Besar") and the balance sheet ("Neraca"). Each prints its list.
class Tfbukukas : public QDialog
{
    Q_OBJECT
public:
    enum Kind { BukuKas, Jurnal, BukuBesar, Neraca };

    Tfbukukas(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    DateEdit *fromDate() const { return m_dari; }
    DateEdit *toDate() const { return m_sampai; }
    // "Perkiraan :" of the journal.
    LookupCombo *accountBox() const { return m_akun; }

    void tampilkan();
    void print();

    printing::Report report() const;

private:
    void showUnposted();

    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_list;
    DataGrid *m_grid = nullptr;
    // Ledger and balance sheet: what waits for posting and is not in them.
    QLabel *m_unposted = nullptr;
    DateEdit *m_dari = nullptr;
    DateEdit *m_sampai = nullptr;
    LookupCombo *m_akun = nullptr;
};

} // namespace lumbara
