#pragma once

#include "data/dataset.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace lumbara {

// openQuery: suspend the bound controls, close, replace the statement, open, resume
// (also when opening fails; the error is raised to the caller).
void openQuery(Dataset &query, const QString &sql, const Params &params = {});
// As openQuery, binding :tgl1 to the date.
void openQueryOnDate(Dataset &query, const QString &sql, const QDate &date,
                     const Params &params = {});
// As openQuery, binding :tgl1 and :tgl2 (two dates, or two month codes).
void openQueryBetween(Dataset &query, const QString &sql, const QVariant &first,
                      const QVariant &second, const Params &params = {});
// Closes the query, replaces its statement and executes it (no rows returned).
void execQuery(Dataset &query, const QString &sql, const Params &params = {});

// Runs a statement on a query: executed directly without parameters, otherwise as a statement
// the connection keeps prepared (keptstatements.h) with every parameter bound; raises DbError
// on failure.
void runStatement(QSqlQuery &query, const QString &sql, const Params &params);

// Runs one statement on a connection; raises DbError on failure.
void execSql(const QString &sql, const Params &params = {},
             const QSqlDatabase &db = QSqlDatabase::database());
// First column of the first row (invalid when no row).
QVariant scalar(const QString &sql, const Params &params = {},
                const QSqlDatabase &db = QSqlDatabase::database());

// The next key of a table: the next value of the table's own key sequence (nextval), so that
// two workstations never get the same key and a key handed out is never handed out again, also
// while the transaction that took it is still open. Store the key as given. The table name is a
// constant of the code (it is checked, never user text).
qint64 nextKey(const QString &table, const QSqlDatabase &db = QSqlDatabase::database());
// Writes one row from values taken before a transaction began (so that the work of
// runInTransaction can be run again): INSERT of the given columns, or UPDATE of the given
// columns of the row with that key (nothing when there are none). Table and column names are
// identifiers of the schema, checked; every value is bound.
void insertRow(const QString &table, const Params &values,
               const QSqlDatabase &db = QSqlDatabase::database());
void updateRow(const QString &table, qint64 kode, const Params &values,
               const QSqlDatabase &db = QSqlDatabase::database());
// Moves a table's key sequence past the largest key stored, after rows were written with keys
// of their own; never back. Returns the sequence's last value.
qint64 syncKeySequence(const QString &table, const QSqlDatabase &db = QSqlDatabase::database());
// The same, saying whether the sequence stood behind the table's keys (it was moved): after a
// server crash a sequence can, and then a key the server's own functions take from it is one
// already stored.
bool catchUpKeySequence(const QString &table, const QSqlDatabase &db = QSqlDatabase::database());

// Tells the server who works on this connection and at which workstation; the audit trail that
// the database writes records them. Called after login (user 0 for a super-user).
void identifySession(qint64 userKey, const QString &workstation,
                     const QSqlDatabase &db = QSqlDatabase::database());

// The search pattern of the search boxes: blanks stripped, folded (foldCase), wrapped in "%",
// with the LIKE wildcards of the typed text escaped so a search is a plain substring match.
// Bind it as a parameter; compare with func_fold(column) like :pattern.
QString searchPattern(const QString &typed);

// Scoped transaction: begun on construction, rolled back on destruction unless commit()
// was called.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db = QSqlDatabase::database());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace lumbara
