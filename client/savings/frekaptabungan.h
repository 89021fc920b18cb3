#pragma once

#include "printing/report.h"

#include <QDialog>

class QLineEdit;

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class StudentCardBox;
class WindowContext;
struct PickedStudent;

// The savings reports: every movement of the session's school in a date range with the
// school's total balance ("Rekap Tabungan"), one student's movements ("Rekap Tabungan Per
// Siswa"), and the students of the school who hold a balance ("Daftar Pemilik Saldo
// Tabungan"). Each prints its list.
class Tfrekaptabungan : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Semua, PerSiswa, PemilikSaldo };

    Tfrekaptabungan(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Dataset *list() const { return m_list; }
    Dataset *student() const { return m_siswa; }
    DataGrid *grid() const { return m_grid; }
    DateEdit *fromDate() const { return m_dari; }
    DateEdit *toDate() const { return m_sampai; }
    StudentCardBox *cardBox() const { return m_card; }
    QLineEdit *searchBox() const { return m_search; }
    // "Saldo Tabungan Total :" of the all-movements recap.
    QLineEdit *totalBox() const { return m_total; }

    void tampilkan();
    void search();
    void baru();
    void loadBarcode(const QString &barcode);
    void loadPicked(const PickedStudent &student);
    void print();

    printing::Report report() const;

private:
    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_list;
    Dataset *m_siswa;
    DataGrid *m_grid = nullptr;
    DateEdit *m_dari = nullptr;
    DateEdit *m_sampai = nullptr;
    StudentCardBox *m_card = nullptr;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_total = nullptr;
};

} // namespace lumbara
