/*
 * Brings rows of an Excel sheet into the database in two stages, driven by an ImportLayout.
 * readImportSheet turns cells into rows and collects problems; stageImportRows inserts the rows
 * into the layout's view; placeStagedRows then calls a statement repeatedly until the staged rows
 * are used up. Rows and problems can come back together, so reportUnreadableWorkbook has to be
 * asked before anything is staged. The three stage methods of the layout describe the same columns
 * and must keep the same order.
 */
#include "people/importsheet.h"

#include "context/sessioncontext.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/workbookreader.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/workprogress.h"

#include <QFileDialog>

#include <QDate>
#include <QLocale>

#include <cmath>

namespace lumbara {

namespace {

// Pads whole numbers with zeros up to digits: 123 with 10 digits gives "0000000123", with 0 digits
// "123". Negative numbers are not padded, and a fraction such as 12.5 stays "12.5".
QString numberText(double n, int digits)
{
    // Registration, staff and phone numbers typed as numbers: no ".0", no exponent, and the
    // leading zeros their number format shows ("0000000000" for a NISN).
    if (std::floor(n) == n && std::fabs(n) < 1e15) {
        // Below 1e15 a double holds every whole number exactly and fits into qint64, so the
        // conversion loses nothing.
        const qint64 whole = qint64(n);
        return whole >= 0 ? QStringLiteral("%1").arg(whole, digits, 10, QLatin1Char('0'))
                          : QString::number(whole);
    }
    return QString::number(n, 'g', 15);
}

// A date typed as text: day first as written in Indonesia, or ISO, or with the month's name.
QDate dateFromText(const QString &text)
{
    // The first pattern that gives a valid date wins, so 3/4/2024 is read as 3 April.
    static const char *const formats[]
        = {"d/M/yyyy", "d-M-yyyy", "d.M.yyyy", "yyyy-M-d", "yyyy/M/d"};
    for (const char *f : formats) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // The locale is named outright, so "17 Agustus 2020" is understood whatever language the
    // computer is set to.
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    for (const char *f : {"d MMMM yyyy", "d MMM yyyy"}) {
        const QDate d = indonesian.toDate(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

// A date column takes two places, the date and the text that could not be read as one: a text
// column a and a date column b give baris, a, b, b_teks.
QStringList ImportLayout::stageColumns() const
{
    QStringList names {QStringLiteral("baris")};
    for (const ImportColumn &column : columns) {
        names << QLatin1String(column.field);
        if (column.date)
            names << QLatin1String(column.field) + QStringLiteral("_teks");
    }
    return names;
}

// Matches stageColumns() place by place; stageImportRows uses these types for values that are
// null.
QVector<QMetaType> ImportLayout::stageTypes() const
{
    QVector<QMetaType> types {QMetaType(QMetaType::Int)};
    for (const ImportColumn &column : columns) {
        types << QMetaType(column.date ? QMetaType::QDate : QMetaType::QString);
        if (column.date)
            types << QMetaType(QMetaType::QString);
    }
    return types;
}

// A cell that was left unset yields a null here, so each row has as many values as there are
// columns, which the insert statement depends on.
QVector<QVariant> ImportLayout::stageValues(const ImportRow &row) const
{
    QVector<QVariant> values {row.baris};
    for (size_t i = 0; i < columns.size(); ++i) {
        values << row.values.value(qsizetype(i));
        if (columns[i].date)
            values << row.dateText;
    }
    return values;
}

// The reader calls the lambda for each row; true asks for the next one and false ends the reading.
// A failure or a stop by the user empties rows, so a partly read sheet is not handed on.
ImportSheet readImportSheet(const QString &path, const ImportLayout &layout,
                            const ReadProgress &progress)
{
    const int firstColumn = layout.firstColumn;
    const std::vector<ImportColumn> &columns = layout.columns;
    ImportSheet result;
    const SheetWindow window {layout.firstRow, firstColumn, int(columns.size())};
    int unlisted = 0;
    const QString failure = readFirstWorksheet(
        path, window,
        [&](int baris, const QVector<WorkbookCell> &cells) {
            ImportRow read;
            read.baris = baris;
            read.values.resize(qsizetype(columns.size()));
            // Tells whether the row has any content. Rows without it are passed over and count
            // neither as data nor as a problem.
            bool any = false;
            QStringList rowProblems;
            for (int i = 0; i < int(columns.size()); ++i) {
                const ImportColumn &column = columns[size_t(i)];
                const WorkbookCell &cell = cells.at(i);
                const QString where
                    = QStringLiteral("Baris %1 Kolom %2 (%3)")
                          .arg(baris)
                          .arg(columnLetters(firstColumn + i), QString::fromUtf8(column.title));
                QString text;
                switch (cell.kind) {
                case WorkbookCell::Empty:
                    // This continue belongs to the column loop, not to the switch: the value stays
                    // unset and is later staged as null.
                    continue;
                case WorkbookCell::Error:
                    rowProblems << where + QStringLiteral(": sel berisi kesalahan ") + cell.text;
                    // An error counts as content; otherwise a row holding nothing else would be
                    // dropped as blank and its problem lost.
                    any = true;
                    continue;
                case WorkbookCell::Text:
                    text = cell.text.trimmed();
                    break;
                case WorkbookCell::Number:
                    // A plain number in a date column is tried as a date serial. If that gives no
                    // valid date, it goes on as text like any other cell.
                    if (column.date) {
                        const QDate d = dateFromSerial(cell.number);
                        if (d.isValid()) {
                            read.values[i] = d;
                            any = true;
                            continue;
                        }
                    }
                    // The wider of the two widths applies: a cell format of 8 digits in a column
                    // of 10 is padded to 10.
                    text = numberText(cell.number, qMax(cell.digits, column.digits));
                    break;
                case WorkbookCell::Date:
                    if (column.date) {
                        read.values[i] = cell.date;
                        any = true;
                        continue;
                    }
                    text = cell.date.toString(QStringLiteral("dd-MM-yyyy"));
                    break;
                }
                // Tested before the row is marked as having content, so cells with just the word
                // "Null" leave a row blank.
                if (text.isEmpty() || text == QLatin1String("Null"))
                    continue;
                any = true;
                // A date that cannot be read is no problem at this point: the date stays null and
                // the text travels along in the _teks column.
                if (column.date) {
                    const QDate d = dateFromText(text);
                    if (d.isValid())
                        read.values[i] = d;
                    else
                        read.dateText = text;
                    continue;
                }
                // A text that is too long is not cut but makes the whole row a problem. A
                // maxLength of 0 means no limit.
                if (column.maxLength > 0 && text.size() > column.maxLength) {
                    rowProblems << where
                            + QStringLiteral(": lebih dari %1 huruf").arg(column.maxLength);
                    continue;
                }
                read.values[i] = text;
            }
            if (!any)
                return true;
            // The row is left out, but reading goes on so that problems further down are listed
            // too.
            if (!rowProblems.isEmpty()) {
                // The first ones say enough; the list stays readable and small.
                for (const QString &problem : std::as_const(rowProblems)) {
                    if (result.problems.size() < kListedProblems)
                        result.problems << problem;
                    else
                        ++unlisted;
                }
                return true;
            }
            // Checked before the row is added, so exactly kMaxImportRows rows are accepted and the
            // next one ends the reading.
            if (result.rows.size() >= kMaxImportRows) {
                result.failure
                    = QStringLiteral("File Excel Terlalu Besar: lebih dari %1 baris data")
                          .arg(QLocale().toString(kMaxImportRows));
                return false;
            }
            result.rows << read;
            return true;
        },
        progress);
    // The row limit set by the lambda is looked at first, so its message is kept whatever the
    // reader returns after being told to stop.
    if (!result.failure.isEmpty()) {
        result.rows.clear();
        return result;
    }
    if (failure == kWorkbookStopped) {
        result.stopped = true;
        result.rows.clear();
    } else if (!failure.isEmpty()) {
        result.failure = failure;
        result.rows.clear();
    }
    // Goes in last, after the listed problems: with three beyond the limit it reads "... dan 3
    // lagi".
    if (unlisted > 0)
        result.problems << QStringLiteral("... dan %1 lagi").arg(unlisted);
    return result;
}

// All batches share one transaction, so an error in a later one leaves no rows staged. 450 rows
// make three inserts of 200, 200 and 50, and the callback gets 200, 400 and 450.
void stageImportRows(const ImportLayout &layout, const QVector<ImportRow> &rows,
                     const QSqlDatabase &db, const std::function<void(qsizetype staged)> &staged)
{
    if (rows.isEmpty())
        return;
    const QVector<QMetaType> types = layout.stageTypes();
    // A statement per batch keeps a large workbook to a few round trips.
    constexpr int kBatch = 200;
    const QString head = QStringLiteral("insert into %1 (%2) values ")
                             .arg(layout.view, layout.stageColumns().join(QStringLiteral(", ")));
    runInTransaction(
        [&] {
            for (qsizetype start = 0; start < rows.size(); start += kBatch) {
                QStringList tuples;
                Params params;
                const qsizetype end = qMin(rows.size(), start + kBatch);
                for (qsizetype i = start; i < end; ++i) {
                    const QVector<QVariant> values = layout.stageValues(rows.at(i));
                    QStringList holders;
                    for (qsizetype v = 0; v < values.size(); ++v) {
                        // Built from the row's index in the whole list and the column's place, so
                        // each name is unique within its statement; the second batch starts at
                        // p200_0.
                        const QString name = QStringLiteral("p%1_%2").arg(i).arg(v);
                        holders << u':' + name;
                        // An unset value carries no type, so a null of the column's declared type
                        // is bound in its place.
                        params.insert(name,
                                      values[v].isNull() ? QVariant(types.value(v)) : values[v]);
                    }
                    tuples << u'(' + holders.join(u',') + u')';
                }
                execSql(head + tuples.join(u','), params, db);
                // Reports rows sent, not yet committed: this still runs inside the transaction.
                if (staged)
                    staged(end);
            }
        },
        {}, db);
}

// The choice arrives through chosen, which is not called when the dialog is cancelled. parent must
// not be null: it is also the context of the connection, which ends when parent is destroyed.
void chooseImportWorkbook(QWidget *parent, std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Open"), QString(),
                                   QStringLiteral("File Excel (*.xls *.xlsx)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, parent,
                     [chosen = std::move(chosen)](const QString &path) {
                         if (!path.isEmpty())
                             guarded([&] { chosen(path); });
                     });
    openModal(dialog);
}

// True means the user has been warned and the caller must not go on. A failure of the whole file
// takes precedence, and the list of rows is then not shown.
bool reportUnreadableWorkbook(const QString &failure, const QStringList &problems)
{
    if (!failure.isEmpty()) {
        prompt().warning(failure);
        return true;
    }
    if (!problems.isEmpty()) {
        prompt().warning(QStringLiteral("Baris Berikut Tidak Dapat Dibaca, Tidak Ada Data Yang "
                                        "Dimasukkan:\n")
                         + problems.join(u'\n'));
        return true;
    }
    return false;
}

// The statement must place at most batas rows per call and return how many it placed. 2,500 staged
// rows take calls of 1000, 1000 and 500; 2,000 take a third call that returns 0, because only a
// count below the batch size ends the loop.
void placeStagedRows(const QString &statement, const SessionContext &session,
                     WorkProgress &progress)
{
    // Staged rows placed per call, between two steps of the progress box.
    constexpr int batch = 1000;
    int done = 0;
    progress.setValue(0);
    for (;;) {
        const qint64 placed = scalar(statement,
                                     {{QStringLiteral("sekolah"), session.kodesekolah},
                                      {QStringLiteral("thn"), session.kodethnpelajaran},
                                      {QStringLiteral("batas"), batch}})
                                  .toLongLong();
        done += int(placed);
        progress.setValue(done);
        if (placed < batch)
            break;
    }
}

} // namespace lumbara
