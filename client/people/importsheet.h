#pragma once

#include "people/workbookreader.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

class QWidget;

namespace lumbara {

struct SessionContext;
class WorkProgress;

// What the import workbooks (students, teachers) share: the first worksheet read row by row
// into a fixed run of columns, and the rows staged on this connection's session.

// One column of an import workbook: the staging column it goes into, its heading (for messages)
// and the longest text it takes (0: any). The date column takes a date, a date serial or a date
// typed as text; its text, when it holds no date, goes into "<column>_teks".
struct ImportColumn
{
    const char *field;
    const char *title;
    int maxLength = 0;
    bool date = false;
    // A number typed here shows at least so many digits, its leading zeros included (a NISN
    // has ten), whatever its number format says.
    int digits = 0;
};

// One row read: the values by column, text stripped of surrounding blanks (a null value is an
// empty cell or one reading "Null"), a QDate in the date column, and the date column's text when
// it holds no date.
struct ImportRow
{
    int baris = 0; // the spreadsheet's row number
    QVector<QVariant> values;
    QVariant dateText;
};

// Where an import workbook's rows are and where they are staged: its first worksheet from
// `firstRow` to its last row, the columns from `firstColumn` (0 = A) on, staged in `view` (of
// this connection's session) as "baris" (the row number) and the columns in order.
struct ImportLayout
{
    int firstRow;
    int firstColumn;
    std::vector<ImportColumn> columns;
    QString view;

    // The staging view's columns and their types (a null is bound with its column's type),
    // and a row's values in their order.
    QStringList stageColumns() const;
    QVector<QMetaType> stageTypes() const;
    QVector<QVariant> stageValues(const ImportRow &row) const;
};

struct ImportSheet
{
    // The workbook could not be read at all (nothing is staged).
    QString failure;
    // The user stopped the reading (nothing is staged).
    bool stopped = false;
    // Rows that could not be read, each named with its row number (nothing is staged).
    QStringList problems;
    QVector<ImportRow> rows;
};

// Rows of data a workbook may hold; one with more is refused (its rows are all held at once).
inline constexpr int kMaxImportRows = 200000;
// Rows that could not be read are listed up to this many, then counted.
inline constexpr int kListedProblems = 100;

// The workbook's rows, read as a stream. Rows without a value in the layout's columns are
// skipped.
ImportSheet readImportSheet(const QString &path, const ImportLayout &layout,
                            const ReadProgress &progress = {});

// Appends rows to the layout's staging view of this connection's session, all or none, a few
// hundred rows a statement. `staged` hears how many rows are in after each statement.
void stageImportRows(const ImportLayout &layout, const QVector<ImportRow> &rows,
                     const QSqlDatabase &db = QSqlDatabase::database(),
                     const std::function<void(qsizetype staged)> &staged = {});

// The steps the import windows share.
// "Open": the file dialog for a workbook; `chosen` gets the path picked.
void chooseImportWorkbook(QWidget *parent, std::function<void(const QString &)> chosen);
// A workbook that could not be read, or rows that could not: said, and true then.
bool reportUnreadableWorkbook(const QString &failure, const QStringList &problems);
// Runs `statement` (a placing function with :sekolah, :thn and :batas) with the session's
// school and year until it places fewer rows than a batch, stepping the progress box.
void placeStagedRows(const QString &statement, const SessionContext &session,
                     WorkProgress &progress);

} // namespace lumbara
