#pragma once

#include "people/personentry.h"
#include "people/personlist.h"

#include <QVariant>

namespace lumbara {

class LookupCombo;

// "Input Data Siswa", the list: the enrolments of the session's school and year, found by
// registration number or name.
const PersonListMember &studentListMember();

// "Input Data Siswa", the entry: a new student with his first enrolment, or a student and the
// class of one enrolment. The student row, the enrolment row and the photos chosen are written
// in one transaction; the photo boxes are the student's (0) and the parent's (1).
class Tfinputdatasiswa2 : public PersonEntry
{
    Q_OBJECT
public:
    // Editing names the enrolment (tperiode) and its student (tsiswa), and the class shown.
    Tfinputdatasiswa2(WindowContext &context, Mode mode, qint64 kodeperiode = 0,
                      qint64 kodesiswa = 0, const QString &skelas = {}, QWidget *parent = nullptr);

    Dataset *student() const { return m_row; }
    LookupCombo *classBox() const { return m_kelas; }
    LookupCombo *statusBox() const { return m_status; }

    void simpan() override;

private:
    // The values of the window's own columns that differ from those loaded.
    QVariantMap changedValues() const;

    qint64 m_kodeperiode;
    qint64 m_kodesiswa;
    QVariantMap m_loaded;
    QString m_storedBarcode;
    LookupCombo *m_kelas = nullptr;
    LookupCombo *m_status = nullptr;
};

} // namespace lumbara
