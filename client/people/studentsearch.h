#pragma once

#include <QString>
#include <QtGlobal>

namespace lumbara {

class Dataset;
struct SessionContext;

// The student lists of a window (pickers, "Input Data Siswa", "Daftar Siswa") search alike:
// the enrolments of the session's school and year, all of them for an empty search text,
// otherwise those whose registration number or name holds the typed text anywhere, in any
// case. The typed text is bound as data (a quote, "%" or "_" is searched as itself).
enum class StudentView {
    Daftar, // qrdaftarsiswa: card code, numbers, name, class, school
    Lengkap, // qrdaftarsiswalengkap: with address, guardian and status
    Kasir, // qrdaftarsiswa2: what the cashier's desk shows of the student
};
void openStudentSearch(Dataset &list, StudentView view, const SessionContext &session,
                       const QString &typed);

// The enrolment of the session's school and year with that card code (trimmed), into a
// window's student row (qrdaftarsiswa); empty when none. A card code is unique within a school
// only, so another school's student is never found here.
void openStudentByBarcode(Dataset &student, const SessionContext &session, const QString &barcode,
                          StudentView view = StudentView::Daftar);
// The enrolment a picker handed over (its key), into a window's student row.
void openStudentByKey(Dataset &student, qint64 kode, StudentView view = StudentView::Daftar);

// What a student picker hands back: the card code, the enrolment key and the student key.
// An empty list hands back an empty card code and zeros.
struct PickedStudent
{
    QString barcode;
    qint64 kode = 0; // tperiode
    qint64 kodesiswa = 0; // tsiswa
};

} // namespace lumbara
