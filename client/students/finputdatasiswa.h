#pragma once

#include "people/personlist.h"

#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;

namespace lumbara {

class CardAndPhotos;
class PersonForm;
class Dataset;
class LookupCombo;
class WindowContext;

// "Input Data Siswa", the list: the enrolments of the session's school and year, found by
// registration number or name.
const PersonListMember &studentListMember();

// "Input Data Siswa", the entry: a new student with his first enrolment, or a student and the
// class of one enrolment. Nothing is written before "Simpan"; the student row, the enrolment
// row and the photos chosen are written in one transaction.
class Tfinputdatasiswa2 : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Adding, Editing };

    // Editing names the enrolment (tperiode) and its student (tsiswa), and the class shown.
    Tfinputdatasiswa2(WindowContext &context, Mode mode, qint64 kodeperiode = 0,
                      qint64 kodesiswa = 0, const QString &skelas = {}, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    Dataset *student() const { return m_siswa; }
    QLineEdit *cardCode() const;
    LookupCombo *classBox() const { return m_kelas; }
    LookupCombo *statusBox() const { return m_status; }
    QWidget *input(const QString &field) const;
    QLabel *photoBox(int which) const;

    // Loads a picture file into a photo box (0 the student's, 1 the parent's), as the buttons
    // under the boxes do; it is written on "Simpan". False when the file is not a picture.
    bool loadPhoto(int which, const QString &fileName);

    void simpan();

private:
    // The values of the window's own columns that differ from those loaded.
    QVariantMap changedValues() const;

    WindowContext &m_context;
    Mode m_mode;
    qint64 m_kodeperiode;
    qint64 m_kodesiswa;
    Dataset *m_siswa;
    QVariantMap m_loaded;
    QString m_storedBarcode;
    CardAndPhotos *m_card = nullptr;
    LookupCombo *m_kelas = nullptr;
    LookupCombo *m_status = nullptr;
    PersonForm *m_form = nullptr;
};

} // namespace lumbara
