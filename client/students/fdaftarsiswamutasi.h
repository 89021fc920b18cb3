#pragma once

#include "people/personlist.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace lumbara {

class Dataset;
class LookupCombo;
class WindowContext;

// "Daftar Siswa Mutasi": the students of the session's school and year who left (their
// enrolment switched off), with the transfer note; "Tambah" records a transfer, "Edit" (or a
// double click) changes one.
const PersonListMember &transferListMember();

// "Input Siswa Mutasi": one student's enrolment of the year switched off or on ("Aktif"), the
// month he left and his transfer note, written together.
class Tfinputsiswamutasi : public QDialog
{
    Q_OBJECT
public:
    // kode 0: a new transfer, the student is picked; otherwise the enrolment to change.
    Tfinputsiswamutasi(WindowContext &context, qint64 kode, qint64 kodesiswa,
                       QWidget *parent = nullptr);

    QToolButton *pickButton() const { return m_pick; }
    QLineEdit *field(const char *name) const;
    QPlainTextEdit *noteBox() const { return m_note; }
    QCheckBox *activeBox() const { return m_aktif; }
    // The month he left: the enrolment's, or the current month for a new transfer.
    LookupCombo *monthBox() const { return m_bulan; }

    void simpan();

private:
    // Loads the enrolment from the view (with the note when keepNote is false: cleared).
    void load(const QString &view, qint64 kode, qint64 kodesiswa, bool withNote);
    void chooseMonth(qint64 kodebulan);

    WindowContext &m_context;
    qint64 m_kode = 0;
    qint64 m_kodesiswa = 0;
    QLineEdit *m_noinduk;
    QLineEdit *m_nama;
    QLineEdit *m_kelas;
    QToolButton *m_pick;
    QPlainTextEdit *m_note;
    QCheckBox *m_aktif;
    Dataset *m_months;
    LookupCombo *m_bulan;
};

} // namespace lumbara
