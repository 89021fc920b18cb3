#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

namespace lumbara {

// Named parameters of a statement: ":name" in the SQL text, "name" (or ":name") here.
using Params = QVariantMap;

// A query whose rows are held in memory, with a current row and an editing state, as the
// windows of the system are written against. Every value reaches the server bound.
//
// Errors from the server are raised as DbError (see dberror.h); a handler that calls into a
// dataset runs inside guarded() so that the error ends in the standard error box.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Insert, Edit };
    Q_ENUM(State)

    explicit Dataset(QObject *parent = nullptr);
    Dataset(const QString &connectionName, QObject *parent = nullptr);
    ~Dataset() override;

    // The connection by name; default is Qt's default connection.
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase database() const;

    // Statement text and its parameters. setSql clears the parameters.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setParams(const Params &params) { m_params = params; }
    void bindValue(const QString &name, const QVariant &value);
    Params params() const { return m_params; }

    // The table that post() and remove() write to, a constant of the window. It is never
    // guessed from the statement (a subquery or join would name another table): a dataset
    // without one refuses to write.
    void setTableName(const QString &table) { m_table = table; }
    QString tableName() const { return m_table; }
    // Key column used by post()'s UPDATE and by remove(): "kode".
    QString keyField() const { return m_keyField; }

    void open();
    void open(const QString &sql, const Params &params = {});
    void close();
    // Re-runs the statement and keeps the current row where the key is still found.
    void refresh();
    bool isOpen() const { return m_state != Inactive; }
    State state() const { return m_state; }

    int recordCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    int currentRow() const { return m_current; }
    bool setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    // Moves to the first row whose field equals value; false when none.
    bool locate(const QString &field, const QVariant &value);

    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }

    // Values of the current row (an invalid QVariant when there is none).
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    QVariant valueAt(int row, const QString &field) const;
    QVariant valueAt(int row, int column) const;
    // Sum of a numeric field over all rows.
    double sum(const QString &field) const;

    // Sets a field of the current row. In Browse state this puts the dataset into Edit first.
    void setValue(const QString &field, const QVariant &value);

    void append();
    void edit();
    // Writes the current row: INSERT with only the fields set (the server fills the rest,
    // returned values are read back), or UPDATE of only the changed fields by key.
    void post();
    void cancel();
    // Deletes the current row by key and drops it from the buffer.
    void remove();

    // While disabled, the data-aware controls are not told of changes; enabling resets them.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

signals:
    void stateChanged(lumbara::Dataset::State state);
    void currentRowChanged(int row);
    // A row's values changed (edit, post, cancel of an edit).
    void rowChanged(int row);
    void aboutToReset();
    void reset();
    void rowInserted(int row);
    void rowRemoved(int row);

private:
    void setState(State s);
    void load();
    void moveTo(int row);
    void dropRow(int row);
    // Leaves Insert or Edit for Browse on the edited row.
    void finishEditing();
    void checkOpen(const char *what) const;
    QString writableTable() const;

    QString m_connectionName;
    QString m_sql;
    Params m_params;
    QString m_table;
    QString m_keyField = QStringLiteral("kode");

    State m_state = Inactive;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
    QVector<QMetaType> m_types;
    // The rows one after another in one block, fieldCount() values each: one allocation for
    // a whole result rather than one per row.
    std::vector<QVariant> m_values;
    int m_rowCount = 0;
    QVariant *rowAt(int row) { return m_values.data() + size_t(row) * size_t(m_fields.size()); }
    const QVariant *rowAt(int row) const
    {
        return m_values.data() + size_t(row) * size_t(m_fields.size());
    }
    int m_current = -1;
    bool m_eof = true;

    // Editing buffer of the current row: the original values and which fields were set.
    QVector<QVariant> m_original;
    QVector<bool> m_modified;
    int m_editRow = -1;
    int m_disableCount = 0;
};

} // namespace lumbara
