#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace lumbara {

class Dataset;
class DateEdit;
class LookupCombo;
class MoneyEdit;
class WindowContext;

// The entry dialog of a receipt or a disbursement: a header of its own (no student, Ke 0) and
// the line that the database books for it, saved as one transaction.
class Tfinputkasmasuk2 : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Masuk, Keluar };

    Tfinputkasmasuk2(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    DateEdit *dateBox() const { return m_tgl; }
    LookupCombo *accountBox() const { return m_akun; }
    QPlainTextEdit *textBox() const { return m_ket; }
    MoneyEdit *amountBox() const { return m_besar; }
    // "Keuangan :" of a disbursement (null for a receipt).
    LookupCombo *itemBox() const { return m_keuangan; }
    Dataset *items() const { return m_uraian; }

    void simpan();

signals:
    // An entry was stored; the list that opened the dialog reloads.
    void saved();

private:
    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_uraian = nullptr;
    DateEdit *m_tgl = nullptr;
    LookupCombo *m_akun = nullptr;
    QPlainTextEdit *m_ket = nullptr;
    MoneyEdit *m_besar = nullptr;
    LookupCombo *m_keuangan = nullptr;
};

} // namespace lumbara
