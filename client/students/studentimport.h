#pragma once

#include "people/importsheet.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace lumbara {

// One student row of the workbook, as it is staged. Text values are stripped of surrounding
// blanks; a null value is an empty cell or one reading "Null".
struct StagedStudent
{
    int baris = 0; // the spreadsheet's row number
    QVariant noinduk, nisn, nama, tmp_lahir, alamat, kelas, wali, nohpwali;
    QVariant tgl_lahir; // a QDate, or null
    QVariant tgl_lahir_teks; // the date column's text when it holds no date
};

struct StudentWorkbook
{
    // The workbook could not be read at all (nothing is staged).
    QString failure;
    // Rows that could not be read, each named with its row number (nothing is staged).
    QStringList problems;
    QVector<StagedStudent> rows;
    bool ok() const { return failure.isEmpty() && problems.isEmpty(); }
};

// The student workbook: the first worksheet from row 4 to its last row, columns B to J
// (No. Induk, NISN, Nama, Tmp Lahir, Tgl Lahir, Alamat, Kelas, Nama Wali, No. HP Wali). Rows
// without a value in these columns are skipped.
inline constexpr int kFirstStudentRow = 4;
StudentWorkbook readStudentWorkbook(const QString &path);

// The same sheet as import rows, read with progress; the stage's columns and types, and a
// row's values in their order.
ImportSheet readStudentSheet(const QString &path, const ReadProgress &progress = {});
QStringList studentStageColumns();
QVector<QMetaType> studentStageTypes();
QVector<QVariant> studentStageValues(const ImportRow &row);

// Appends the rows to this connection's session stage (the view timportsiswa), all or none.
void stageStudents(const QVector<StagedStudent> &rows,
                   const QSqlDatabase &db = QSqlDatabase::database());

} // namespace lumbara
