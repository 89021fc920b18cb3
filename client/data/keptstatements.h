#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

namespace lumbara {

// Statements with parameters that a connection keeps prepared on the server.
//
// The driver's own prepared query costs three round trips (PREPARE, EXECUTE, DEALLOCATE) and
// a plan every time, although a desk sends the same dozen statements for every payment. A
// kept statement is prepared once per server session under a name of its own and run as
// "EXECUTE name (values)": one round trip, and after a few runs the server reuses its plan.
// The values are written into the EXECUTE by the driver's own formatting, exactly as its
// prepared queries do, so what the server receives for a value is unchanged.
//
// Placeholders are ":name" as everywhere in the client; a name given no value is NULL, a
// value whose name is not in the statement is ignored (as the driver does).

// A session keeps at most this many (a cashier's work needs a few dozen); the least recently
// used one is given up first. Each holds its plan in the server process.
inline constexpr int maxKeptStatements = 100;

// Runs sql with its parameters on q, which is left on the result as QSqlQuery::exec leaves it.
// Returns the error (QSqlError::NoError when it ran).
QSqlError execKept(QSqlQuery &q, const QString &sql, const QVariantMap &params);

// Forgets what the connection keeps: called when it is closed or opened again, since a new
// server session holds none of the old one's statements.
void forgetKeptStatements(const QSqlDatabase &db);

// How many statements the connection keeps now (tests).
int keptStatementCount(const QSqlDatabase &db);

} // namespace lumbara
