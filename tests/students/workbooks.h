#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace lumbara::test {

// A number written with a format of that many zeros ("0000000000"), as a NISN typed as a number
// shows its leading zeros.
struct ZeroPadded
{
    qint64 value;
    int digits;
};

// A workbook made by a test: sheets of cells, each a text, a number, a zero-padded number or a
// date.
struct SheetCell
{
    int row; // from 1
    int column; // from 0 (A)
    QVariant value; // QString, double, ZeroPadded or QDate
};
struct TestSheet
{
    QString name;
    QVector<SheetCell> cells;
};

// Writes the sheets as .xlsx (libxlsxwriter) or .xls (python3-xlwt); false when it failed.
bool writeXlsx(const QString &path, const QVector<TestSheet> &sheets);
bool writeXls(const QString &path, const QVector<TestSheet> &sheets);
bool writeWorkbook(const QString &format, const QString &path, const QVector<TestSheet> &sheets);

// A row of a student sheet, columns B to J from the given texts (empty: no cell).
QVector<SheetCell> studentRow(int row, const QStringList &bToJ);

} // namespace lumbara::test

Q_DECLARE_METATYPE(lumbara::test::ZeroPadded)
