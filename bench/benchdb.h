#pragma once
// What every database benchmark starts with: the default connection to LUMBARA_BENCH_DB
// (default lumbara_scale) on the server the PG* variables name.
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

namespace lumbara::bench {

// Opens the benchmark database as the default connection; says why when it cannot.
inline bool openBenchDatabase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
    db.setDatabaseName(qEnvironmentVariable("LUMBARA_BENCH_DB", QStringLiteral("lumbara_scale")));
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(qEnvironmentVariable("PGUSER"));
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    if (db.open())
        return true;
    std::fprintf(stderr, "cannot open the benchmark database: %s\n",
                 qPrintable(db.lastError().text()));
    return false;
}

} // namespace lumbara::bench
