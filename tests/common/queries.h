#pragma once

#include "data/statements.h"

#include <QSqlDatabase>
#include <QStringList>

namespace lumbara::test {

// What the suites read back to check: the rows of a statement, each as its fields joined by
// "|", and the number a statement counts.
QStringList rows(const QString &sql, const Params &params = {},
                 const QSqlDatabase &db = QSqlDatabase::database());
qint64 count(const QString &sql, const Params &params = {},
             const QSqlDatabase &db = QSqlDatabase::database());

} // namespace lumbara::test
