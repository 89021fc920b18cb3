#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

namespace lumbara {

// One cell of a worksheet as the workbook stored it.
struct WorkbookCell
{
    enum Kind { Empty, Text, Number, Date, Error };
    Kind kind = Empty;
    QString text; // Text: as stored; Error: the error's own text ("#N/A")
    double number = 0; // Number
    QDate date; // Date: a number formatted as a date or time (its day)
    // Number: the digits its number format shows at least ("0000000000" shows 10, leading
    // zeros included); 0 when the format pads nothing.
    int digits = 0;
};

// The part of the first worksheet that is read: rows from firstRow (counted from 1) to the
// last, columnCount columns from firstColumn (0 = A).
struct SheetWindow
{
    int firstRow = 1;
    int firstColumn = 0;
    int columnCount = 1;
};

// What a workbook may make the reader hold or read: a workbook beyond them is refused with a
// message before it costs more (the file's own sizes are believed only as far as they go; the
// bytes actually unpacked are counted).
struct WorkbookLimits
{
    // The worksheet's XML as unpacked (.xlsx), or the whole file (.xls, read in one piece).
    qint64 sheetBytes = qint64(192) << 20;
    // The workbook's shared strings as unpacked (.xlsx), all held while the sheet is read.
    qint64 sharedBytes = qint64(64) << 20;
};

// A row of the window: its number and columnCount cells (Empty where the sheet has none).
// Returning false stops the reading.
using SheetRowSink = std::function<bool(int row, const QVector<WorkbookCell> &cells)>;
// How far the reading is, in parts of `total`; returning false stops it.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Said when the sink or the progress stopped the reading.
extern const QString kWorkbookStopped;

// Reads the first worksheet of a workbook as a stream: the older binary format (.xls, through
// FreeXL) or the current one (.xlsx, a zip of XML parts unpacked piece by piece with libzip
// and read with Qt's XML reader). The format is told by the file's contents, not by its name.
// Each row with a cell in the window goes to `row` once, in the sheet's order; only the
// window's cells are kept. Returns an empty text when the sheet was read to its end, otherwise
// what the user is told (a file that is neither format, cannot be read, or is beyond the
// limits), or kWorkbookStopped.
QString readFirstWorksheet(const QString &path, const SheetWindow &window, const SheetRowSink &row,
                           const ReadProgress &progress = {}, const WorkbookLimits &limits = {});

// The day of a spreadsheet serial date (days since 1900, with the 1900 leap-day slip, or since
// 1904 in workbooks that count from there); an invalid date out of range.
QDate dateFromSerial(double serial, bool from1904 = false);

// "A" for 0, "B" for 1 ... "AA" for 26.
QString columnLetters(int column);

} // namespace lumbara
