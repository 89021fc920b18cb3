#pragma once

#include <QSqlDatabase>
#include <QVector>
#include <QtGlobal>

#include <functional>

namespace lumbara {

// Generating students' obligations from the class fee table. The database writes one
// enrolment's rows in one transaction, under a lock on the enrolment, and only when the
// enrolment has none yet: a failed student leaves none of his rows, and two workstations
// generating at once never write a student's rows twice.

// Writes the obligations of one enrolment of a school and year. Answers the rows written (0 for
// a class level and major without settings), or -1 when the enrolment had obligations already.
int generateObligations(qint64 kodesekolah, qint64 kodethnpelajaran, qint64 kodeperiode,
                        const QSqlDatabase &db = QSqlDatabase::database());

// The enrolments of a school and year that have no obligation at all, by key.
QVector<qint64> enrolmentsWithoutObligations(qint64 kodesekolah, qint64 kodethnpelajaran,
                                             const QSqlDatabase &db = QSqlDatabase::database());

struct GenerationRun
{
    int enrolments = 0; // enrolments without obligations when the run started
    int done = 0; // enrolments handled (written, without settings, or done elsewhere meanwhile)
    int students = 0; // enrolments that got rows from this run
    int rows = 0; // rows written by this run
    bool cancelled = false;
};

// Called before each enrolment and once at the end: enrolments handled so far and in all.
// Answering false stops the run before the next enrolment.
using GenerationProgress = std::function<bool(int done, int total)>;

// Generates the obligations of every enrolment of the school and year that has none, each
// enrolment in a transaction of its own: a stopped or failed run keeps the enrolments done, and
// running again completes the rest. A database error ends the run and is raised.
GenerationRun generateAllObligations(qint64 kodesekolah, qint64 kodethnpelajaran,
                                     const GenerationProgress &progress = {},
                                     const QSqlDatabase &db = QSqlDatabase::database());

} // namespace lumbara
