#pragma once

#include "people/importsheet.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace lumbara {

// One teacher row of the workbook, as it is staged. Text values are stripped of surrounding
// blanks; a null value is an empty cell or one reading "Null".
struct StagedTeacher
{
    int baris = 0; // the spreadsheet's row number
    QVariant nip, nuptk, nama, tmp_lahir, alamat;
    QVariant tgl_lahir; // a QDate, or null
    QVariant tgl_lahir_teks; // the date column's text when it holds no date
};

struct TeacherWorkbook
{
    // The workbook could not be read at all (nothing is staged).
    QString failure;
    // Rows that could not be read, each named with its row number (nothing is staged).
    QStringList problems;
    QVector<StagedTeacher> rows;
    bool ok() const { return failure.isEmpty() && problems.isEmpty(); }
};

// The teacher workbook (.xls or .xlsx): the first worksheet from row 4 to its last row,
// columns B to G (NIP/ID Guru, NUPTK, Nama, Tmp Lahir, Tgl Lahir, Alamat). Rows without a
// value in these columns are skipped.
inline constexpr int kFirstTeacherRow = 4;
TeacherWorkbook readTeacherWorkbook(const QString &path);

// The same sheet as import rows, read with progress; the stage's columns and types, and a
// row's values in their order.
ImportSheet readTeacherSheet(const QString &path, const ReadProgress &progress = {});
QStringList teacherStageColumns();
QVector<QMetaType> teacherStageTypes();
QVector<QVariant> teacherStageValues(const ImportRow &row);

// Appends the rows to this connection's session stage (the view timportguru), all or none.
void stageTeachers(const QVector<StagedTeacher> &rows,
                   const QSqlDatabase &db = QSqlDatabase::database());

} // namespace lumbara
