#pragma once

#include <QDate>
#include <QMap>
#include <QString>

namespace lumbara {

// One cell of a worksheet as the workbook stored it.
struct WorkbookCell
{
    enum Kind { Empty, Text, Number, Date, Error };
    Kind kind = Empty;
    QString text; // Text: as stored; Error: the error's own text ("#N/A")
    double number = 0; // Number
    QDate date; // Date: a number formatted as a date or time (its day)
};

// The cells of one worksheet: rows counted from 1, columns from 0 (A).
struct Worksheet
{
    QString name;
    QMap<int, QMap<int, WorkbookCell>> rows;

    int lastRow() const { return rows.isEmpty() ? 0 : rows.lastKey(); }
    WorkbookCell cell(int row, int column) const { return rows.value(row).value(column); }
};

struct WorkbookReading
{
    // Empty when the sheet was read; otherwise what the user is told.
    QString failure;
    Worksheet sheet;
    bool ok() const { return failure.isEmpty(); }
};

// Reads the first worksheet of a workbook: the older binary format (.xls, through FreeXL) or
// the current one (.xlsx, a zip of XML parts read with libzip and Qt's XML reader). The format
// is told by the file's contents, not by its name. A file that is neither, or that cannot be
// read, gives a failure and no cells.
WorkbookReading readFirstWorksheet(const QString &path);

// The day of a spreadsheet serial date (days since 1900, with the 1900 leap-day slip, or since
// 1904 in workbooks that count from there); an invalid date out of range.
QDate dateFromSerial(double serial, bool from1904 = false);

// "A" for 0, "B" for 1 ... "AA" for 26.
QString columnLetters(int column);

} // namespace lumbara
