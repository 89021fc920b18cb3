#pragma once

#include "base/rupiah.h"

#include "printing/report.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumbara {

class Dataset;
class DataGrid;
class DateEdit;
class MoneyEdit;
class StudentCardBox;
class WindowContext;
struct PickedStudent;

// "Debet Tabungan" (deposits) and "Kredit Tabungan" (withdrawals): one student at a time, the
// transaction of his day under a number "Ke", its lines and his balance, and the receipt. A
// withdrawal may not exceed the balance (the database checks it again under a lock) and needs
// the student's savings password.
class Tftabungan : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Debet, Kredit };

    Tftabungan(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    StudentCardBox *cardBox() const { return m_card; }
    Dataset *student() const { return m_siswa; }
    Dataset *lines() const { return m_lines; }
    DateEdit *dateBox() const { return m_tanggal; }
    QSpinBox *keBox() const { return m_ke; }
    MoneyEdit *amountBox() const { return m_besar; }
    Rupiah balance() const { return m_saldo; }
    QPushButton *changePasswordButton() const { return m_gantiPassword; }
    // Whether the student shown still has the default savings password.
    bool hasDefaultPassword() const { return m_defaultPassword; }

    void baru();
    void loadBarcode(const QString &barcode);
    void loadPicked(const PickedStudent &student);
    void simpan();
    void print();
    void gantiPassword();

    printing::Report receipt() const;

private:
    void studentLoaded();
    void computeKe();
    void refresh();
    qint64 studentKey() const;

    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_siswa;
    Dataset *m_lines;
    Dataset *m_saldoRow;
    StudentCardBox *m_card = nullptr;
    DateEdit *m_tanggal = nullptr;
    QSpinBox *m_ke = nullptr;
    MoneyEdit *m_besar = nullptr;
    QLineEdit *m_saldoBox = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_gantiPassword = nullptr;
    Rupiah m_saldo;
    bool m_defaultPassword = false;
};

// "Ganti Password": a new savings password for the student, typed twice.
class Tfgantipassword : public QDialog
{
    Q_OBJECT
public:
    Tfgantipassword(qint64 kodesiswa, QWidget *parent = nullptr);

    QLineEdit *newPassword() const { return m_baru; }
    QLineEdit *repeatPassword() const { return m_ulang; }
    void simpan();

private:
    qint64 m_kodesiswa;
    QLineEdit *m_baru;
    QLineEdit *m_ulang;
};

} // namespace lumbara
