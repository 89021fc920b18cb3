/*
 * Runs a statement through Qt SQL, copies the whole result into one flat block of values and
 * serves reads, navigation and editing from that memory. open() and refresh() fill the block
 * through load(); setValue() and append() change it, and post() or remove() sends the change to
 * the server before the buffer counts as settled. The state decides what a call may do: Inactive
 * holds no rows, Browse has no pending change, Insert and Edit have one pending row, m_editRow.
 * Moving to another row through setCurrentRow() posts that pending row first, so plain navigation
 * can write to the database and raise a DbError.
 */
#include "data/dataset.h"

#include "data/dberror.h"
#include "data/statements.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace lumbara {

Dataset::Dataset(QObject *parent)
    : QObject(parent)
{ }

Dataset::Dataset(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
{ }

Dataset::~Dataset() = default;

// Looked up by name on each call rather than kept as a member; Qt opens the connection at this
// point if it is registered but not open yet.
QSqlDatabase Dataset::database() const
{
    return m_connectionName.isEmpty() ? QSqlDatabase::database()
                                      : QSqlDatabase::database(m_connectionName);
}

// The rows in memory stay as they are: the new text takes effect at the next open() or refresh().
void Dataset::setSql(const QString &sql)
{
    m_sql = sql;
    m_params.clear();
}

// The colon is stripped so that ":kode" and "kode" are one key, and binding either replaces the
// earlier value.
void Dataset::bindValue(const QString &name, const QVariant &value)
{
    m_params.insert(name.startsWith(u':') ? name.mid(1) : name, value);
}

// The message names the dataset by its object name or, without one, by the first 60 characters of
// its statement.
QString Dataset::writableTable() const
{
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("Tabel untuk menyimpan data belum ditentukan (%1)")
                          .arg(objectName().isEmpty() ? m_sql.left(60) : objectName()));
    return m_table;
}

void Dataset::open(const QString &sql, const Params &params)
{
    close();
    m_sql = sql;
    m_params = params;
    open();
}

// The state changes last: a statement that fails leaves the dataset Inactive, and stateChanged
// follows the reset and currentRowChanged signals of load().
void Dataset::open()
{
    if (m_state != Inactive)
        close();
    load();
    setState(Browse);
}

void Dataset::load()
{
    QSqlDatabase db = database();
    QSqlQuery q(db);
    // The whole result in one go: the server's rows arrive as one block that we read
    // through, where a forward-only query is handed over row by row, a result object each.
    // It also tells the row count, so the values are stored without growing.
    q.setForwardOnly(false);
    // Runs before anything is cleared. When it raises an error during refresh(), the old rows are
    // still there and no aboutToReset has gone out without its matching reset.
    runStatement(q, m_sql, m_params);

    if (!m_disableCount)
        emit aboutToReset();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    m_fields.clear();
    m_fieldIndex.clear();
    m_types.clear();
    m_fields.reserve(n);
    m_types.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString name = rec.fieldName(i);
        m_fields << name;
        // When two columns share a name, the later one wins here; the earlier one can then be read
        // only by its column number.
        m_fieldIndex.insert(name, i);
        m_types << rec.field(i).metaType();
    }
    m_values.clear();
    m_rowCount = 0;
    // A driver that can't tell the size answers -1; the block then simply grows. With 200 rows of
    // 6 fields, 1200 values are reserved.
    const int size = q.size();
    if (size > 0)
        m_values.reserve(size_t(size) * size_t(n));
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            m_values.push_back(q.value(i));
        ++m_rowCount;
    }
    m_editRow = -1;
    // An empty result has no current row (-1) and is at its end at once, so a loop that runs until
    // eof() does nothing.
    m_current = m_rowCount == 0 ? -1 : 0;
    m_eof = m_rowCount == 0;
    if (!m_disableCount) {
        emit reset();
        emit currentRowChanged(m_current);
    }
}

// A pending insert or edit is dropped without being posted. The statement and its parameters are
// kept, so open() can run them again.
void Dataset::close()
{
    if (m_state == Inactive)
        return;
    if (!m_disableCount)
        emit aboutToReset();
    m_values.clear();
    m_rowCount = 0;
    m_fields.clear();
    m_fieldIndex.clear();
    m_types.clear();
    m_current = -1;
    m_editRow = -1;
    m_eof = true;
    setState(Inactive);
    if (!m_disableCount) {
        emit reset();
        emit currentRowChanged(-1);
    }
}

// A pending change is cancelled, not posted. The key is read before load() replaces the rows; if
// it isn't found afterwards, the old position is used, clamped to the new count: row 7 of a result
// that now has 5 rows becomes row 4.
void Dataset::refresh()
{
    checkOpen("refresh");
    if (m_state == Insert || m_state == Edit)
        cancel();
    const QVariant key = hasField(m_keyField) ? value(m_keyField) : QVariant();
    const int oldRow = m_current;
    load();
    if (!key.isValid() || !locate(m_keyField, key)) {
        if (m_rowCount > 0)
            moveTo(qBound(0, oldRow, recordCount() - 1));
    }
}

void Dataset::checkOpen(const char *what) const
{
    if (m_state == Inactive)
        throw DbError(QStringLiteral("Dataset tidak terbuka (%1)").arg(QLatin1String(what)));
}

// stateChanged is sent even while controls are disabled, unlike the row and reset signals.
void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Changes the position only: it neither posts a pending row nor touches m_eof, which is left to
// the callers.
void Dataset::moveTo(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    if (!m_disableCount)
        emit currentRowChanged(row);
}

bool Dataset::setCurrentRow(int row)
{
    if (m_state == Inactive || row < 0 || row >= recordCount())
        return false;
    // If the post raises an error, the position has not changed yet and the pending row stays
    // current, ready to be corrected or cancelled.
    if (row != m_current && (m_state == Insert || m_state == Edit))
        post();
    m_eof = false;
    moveTo(row);
    return true;
}

void Dataset::first()
{
    if (m_rowCount > 0)
        setCurrentRow(0);
    m_eof = m_rowCount == 0;
}

void Dataset::last()
{
    if (m_rowCount > 0)
        setCurrentRow(recordCount() - 1);
    // Set after the move, because setCurrentRow() clears it.
    m_eof = true;
}

// On the last row the position stays and only m_eof changes. With 3 rows, a loop visits 0, 1 and
// 2, and the third next() ends it.
void Dataset::next()
{
    if (m_current + 1 < recordCount())
        setCurrentRow(m_current + 1);
    else
        m_eof = true;
}

void Dataset::prior()
{
    if (m_current > 0) {
        setCurrentRow(m_current - 1);
        m_eof = false;
    }
}

// Scans from the first row. A match moves through setCurrentRow(), so it posts a pending edit of
// another row; without a match the position stays.
bool Dataset::locate(const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (c < 0)
        return false;
    for (int r = 0; r < recordCount(); ++r) {
        if (rowAt(r)[c] == value) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// The exact spelling is tried first, then lower case: "KODE" finds a column "kode", but a column
// "Kode" is found only as "Kode".
int Dataset::fieldIndex(const QString &field) const
{
    auto it = m_fieldIndex.constFind(field);
    if (it != m_fieldIndex.cend())
        return it.value();
    it = m_fieldIndex.constFind(field.toLower());
    return it != m_fieldIndex.cend() ? it.value() : -1;
}

QVariant Dataset::value(const QString &field) const
{
    return valueAt(m_current, fieldIndex(field));
}

QVariant Dataset::value(int column) const
{
    return valueAt(m_current, column);
}

QVariant Dataset::valueAt(int row, const QString &field) const
{
    return valueAt(row, fieldIndex(field));
}

// An unknown field arrives here as column -1 and reads as an invalid value, whereas setValue()
// raises an error for it.
QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    return rowAt(row)[column];
}

double Dataset::sum(const QString &field) const
{
    const int c = fieldIndex(field);
    double total = 0;
    if (c < 0)
        return 0;
    // Nulls and text that is not a number count as 0.
    for (int r = 0; r < m_rowCount; ++r)
        total += rowAt(r)[c].toDouble();
    return total;
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    checkOpen("setValue");
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(QStringLiteral("Field '%1' tidak ditemukan").arg(field));
    if (m_state == Browse)
        edit();
    // Taken only after edit(), which on an empty dataset appends a row and may move the whole
    // block in memory.
    QVariant *row = rowAt(m_current);
    QVariant v = value;
    // Keep the column's type so later reads compare like with like.
    if (v.isValid() && !v.isNull() && m_types[c].isValid() && v.metaType() != m_types[c]
        && v.canConvert(m_types[c])) {
        // Converted in a copy, since a failed convert() destroys the value. In an integer column
        // "12" is stored as 12, while "abc" stays text and is left for the server to judge.
        QVariant converted = v;
        if (converted.convert(m_types[c]))
            v = converted;
    }
    // A null still carries the column's type, like the fields of a row made by append().
    if (!value.isValid() || value.isNull())
        v = QVariant(m_types[c]);
    row[c] = v;
    m_modified[c] = true;
    if (!m_disableCount)
        emit rowChanged(m_current);
}

void Dataset::append()
{
    checkOpen("append");
    // Only one row can be pending, so the previous one is written first; if that fails, no row is
    // added.
    if (m_state == Insert || m_state == Edit)
        post();
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        m_values.emplace_back(m_types[i]);
    ++m_rowCount;
    const int r = recordCount() - 1;
    m_original.clear();
    // Nothing is marked as set yet, so post() leaves untouched fields out of the INSERT and the
    // server's defaults apply to them.
    m_modified = QVector<bool>(n, false);
    m_editRow = r;
    if (!m_disableCount)
        emit rowInserted(r);
    m_eof = false;
    moveTo(r);
    setState(Insert);
}

void Dataset::edit()
{
    checkOpen("edit");
    if (m_state == Insert || m_state == Edit)
        return;
    if (m_rowCount == 0) {
        // An edit of an empty dataset becomes an insert, as the windows expect.
        append();
        return;
    }
    // The whole row is copied: cancel() puts it back, and post() takes the key from it.
    m_original = QVector<QVariant>(rowAt(m_current), rowAt(m_current) + fieldCount());
    m_modified = QVector<bool>(fieldCount(), false);
    m_editRow = m_current;
    setState(Edit);
}

// Any error leaves the state, the values and the set marks untouched, so the same row can be
// posted again or cancelled.
void Dataset::post()
{
    if (m_state != Insert && m_state != Edit)
        return;
    const QString table = writableTable();
    QSqlDatabase db = database();
    QSqlDriver *drv = db.driver();
    QVariant *row = rowAt(m_editRow);

    // The two lists run in parallel: cols[i] is the escaped name of field idx[i], and placeholder
    // :p followed by i carries its value.
    QStringList cols;
    QVector<int> idx;
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_modified.value(i)) {
            cols << drv->escapeIdentifier(m_fields[i], QSqlDriver::FieldName);
            idx << i;
        }
    }

    const QString tableId = drv->escapeIdentifier(table, QSqlDriver::TableName);
    QSqlQuery q(db);
    if (m_state == Insert) {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("insert into %1 default values returning *").arg(tableId);
        } else {
            // With fields 1 and 4 set, the values are ":p0,:p1", bound from row[1] and row[4].
            QStringList ph;
            for (int i = 0; i < idx.size(); ++i)
                ph << QStringLiteral(":p%1").arg(i);
            sql = QStringLiteral("insert into %1 (%2) values (%3) returning *")
                      .arg(tableId, cols.join(u','), ph.join(u','));
        }
        if (!q.prepare(sql))
            throw DbError::fromSql(q.lastError());
        for (int i = 0; i < idx.size(); ++i)
            q.bindValue(QStringLiteral(":p%1").arg(i), row[idx[i]]);
        if (!q.exec())
            throw DbError::fromSql(q.lastError());
        // Reads back what the server filled in, such as a generated key, which a later UPDATE or
        // DELETE of this row needs. Table columns that the dataset doesn't have are skipped.
        if (q.next()) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                const int c = fieldIndex(rec.fieldName(i));
                if (c >= 0)
                    row[c] = q.value(i);
            }
        }
    } else if (!idx.isEmpty()) {
        // Reached only when a field was set; an edit without changes sends nothing and just
        // returns to Browse.
        const int keyCol = fieldIndex(m_keyField);
        if (keyCol < 0)
            throw DbError(QStringLiteral("Field kunci '%1' tidak ada").arg(m_keyField));
        QStringList sets;
        for (int i = 0; i < idx.size(); ++i)
            sets << QStringLiteral("%1=:p%2").arg(cols[i]).arg(i);
        const QString sql = QStringLiteral("update %1 set %2 where %3=:key")
                                .arg(tableId, sets.join(u','),
                                     drv->escapeIdentifier(m_keyField, QSqlDriver::FieldName));
        if (!q.prepare(sql))
            throw DbError::fromSql(q.lastError());
        for (int i = 0; i < idx.size(); ++i)
            q.bindValue(QStringLiteral(":p%1").arg(i), row[idx[i]]);
        // The key as it was before the edit: if it was changed from 5 to 7, the row is still 5 on
        // the server.
        q.bindValue(QStringLiteral(":key"), m_original.value(keyCol));
        if (!q.exec())
            throw DbError::fromSql(q.lastError());
    }
    finishEditing();
}

void Dataset::finishEditing()
{
    const int r = m_editRow;
    m_editRow = -1;
    m_original.clear();
    m_modified.clear();
    setState(Browse);
    if (!m_disableCount)
        emit rowChanged(r);
}

void Dataset::cancel()
{
    if (m_state == Insert) {
        const int r = m_editRow;
        m_editRow = -1;
        m_modified.clear();
        // Browse is set before dropRow() sends its signals, so a listener that moves the current
        // row doesn't cause a post of the dropped row.
        setState(Browse);
        dropRow(r);
    } else if (m_state == Edit) {
        std::copy(m_original.cbegin(), m_original.cend(), rowAt(m_editRow));
        finishEditing();
    }
}

void Dataset::remove()
{
    checkOpen("remove");
    // A new row hasn't reached the server, so dropping it from memory is enough.
    if (m_state == Insert) {
        cancel();
        return;
    }
    // Restores the original values first, so the DELETE below uses the stored key rather than an
    // edited one.
    if (m_state == Edit)
        cancel();
    if (m_current < 0)
        return;
    const QString table = writableTable();
    QSqlDatabase db = database();
    QSqlDriver *drv = db.driver();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("delete from %1 where %2=:key")
                       .arg(drv->escapeIdentifier(table, QSqlDriver::TableName),
                            drv->escapeIdentifier(m_keyField, QSqlDriver::FieldName))))
        throw DbError::fromSql(q.lastError());
    q.bindValue(QStringLiteral(":key"), value(m_keyField));
    if (!q.exec())
        throw DbError::fromSql(q.lastError());
    // Only after the server has deleted it; on an error the row stays in the buffer.
    dropRow(m_current);
}

void Dataset::dropRow(int r)
{
    // Row r occupies values r*n up to (r+1)*n: with 5 fields, row 2 is values 10 to 14.
    m_values.erase(m_values.begin() + qsizetype(r) * fieldCount(),
                   m_values.begin() + qsizetype(r + 1) * fieldCount());
    --m_rowCount;
    if (!m_disableCount)
        emit rowRemoved(r);
    // The row after it (or the new last row) becomes current; always notified.
    const int cur = m_rowCount == 0 ? -1 : qMin(r, recordCount() - 1);
    // A position that no row has, so moveTo() can't return early. Dropping row 2 of 5 leaves
    // position 2 current, but it now holds another record.
    m_current = -2;
    moveTo(cur);
    m_eof = m_rowCount == 0;
}

// Calls nest: only the first one announces the reset, and it takes as many enableControls() calls
// to complete it.
void Dataset::disableControls()
{
    if (m_disableCount++ == 0)
        emit aboutToReset();
}

void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    // One reset stands in for all the row signals held back meanwhile.
    if (--m_disableCount == 0) {
        emit reset();
        emit currentRowChanged(m_current);
    }
}

} // namespace lumbara
