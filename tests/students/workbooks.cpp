/*
 * Turns lists of test cells into spreadsheet files on disk. The xlsx path builds the workbook in
 * process with libxlsxwriter, while the xls path serialises the same cells to JSON and pipes them
 * to a Python script that gets the output path as its argument. Both choose how to write a cell
 * from the type its QVariant holds, with text as the fallback. A format name selects the path, and
 * the row helper builds cells that either one accepts.
 */
#include "workbooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <xlsxwriter.h>

namespace lumbara::test {

bool writeXlsx(const QString &path, const QVector<TestSheet> &sheets)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    if (!book)
        return false;
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    for (const TestSheet &sheet : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        for (const SheetCell &c : sheet.cells) {
            // libxlsxwriter counts rows from 0, so row 1 becomes 0; the column already starts at
            // 0.
            const auto row = lxw_row_t(c.row - 1);
            const auto col = lxw_col_t(c.column);
            if (c.value.typeId() == QMetaType::QDate) {
                const QDate d = c.value.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, dateFormat);
            } else if (c.value.typeId() == QMetaType::Double) {
                // The stored type must be exactly double: an int 5 would reach the last branch and
                // be written as the text "5".
                worksheet_write_number(ws, row, col, c.value.toDouble(), nullptr);
            } else if (c.value.canConvert<ZeroPadded>()
                       && c.value.metaType() == QMetaType::fromType<ZeroPadded>()) {
                const auto padded = c.value.value<ZeroPadded>();
                lxw_format *zeros = workbook_add_format(book);
                // With digits 10 and value 12345 the cell shows 0000012345 but still holds a
                // number.
                format_set_num_format(zeros, QByteArray(padded.digits, '0').constData());
                worksheet_write_number(ws, row, col, double(padded.value), zeros);
            } else {
                worksheet_write_string(ws, row, col, c.value.toString().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // Closing is what writes the file, and it also frees the workbook with its formats.
    return workbook_close(book) == LXW_NO_ERROR;
}

bool writeXls(const QString &path, const QVector<TestSheet> &sheets)
{
    QJsonArray jsonSheets;
    for (const TestSheet &sheet : sheets) {
        QJsonArray cells;
        for (const SheetCell &c : sheet.cells) {
            QString kind = QStringLiteral("s");
            QJsonValue value = c.value.toString();
            if (c.value.typeId() == QMetaType::QDate) {
                kind = QStringLiteral("d");
                value = c.value.toDate().toString(Qt::ISODate);
            } else if (c.value.typeId() == QMetaType::Double) {
                kind = QStringLiteral("n");
                value = c.value.toDouble();
            } else if (c.value.metaType() == QMetaType::fromType<ZeroPadded>()) {
                kind = QStringLiteral("n");
                value = double(c.value.value<ZeroPadded>().value);
            }
            cells.append(QJsonArray {c.row, c.column, kind, value});
        }
        jsonSheets.append(QJsonObject {{"name", sheet.name}, {"cells", cells}});
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LUMBARA_MAKEXLS), path});
    if (!python.waitForStarted())
        return false;
    python.write(QJsonDocument(QJsonObject {{"sheets", jsonSheets}}).toJson());
    // Ends the script's standard input, so a read up to end of file can return; the wait below has
    // no time limit.
    python.closeWriteChannel();
    python.waitForFinished(-1);
    if (python.exitCode() != 0)
        qWarning().noquote() << python.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash is checked separately.
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

bool writeWorkbook(const QString &format, const QString &path, const QVector<TestSheet> &sheets)
{
    return format == QLatin1String("xls") ? writeXls(path, sheets) : writeXlsx(path, sheets);
}

QVector<SheetCell> studentRow(int row, const QStringList &bToJ)
{
    QVector<SheetCell> cells;
    // Skipping an empty text does not shift the later ones: "a", "", "c" land in columns 1 (B) and
    // 3 (D).
    for (int i = 0; i < bToJ.size(); ++i)
        if (!bToJ.at(i).isEmpty())
            cells.append({row, 1 + i, bToJ.at(i)});
    return cells;
}

} // namespace lumbara::test
