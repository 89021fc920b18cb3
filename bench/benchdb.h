#pragma once
// What every database benchmark starts with: the default connection to LUMBARA_BENCH_DB
// (default lumbara_scale) on the server the PG* variables name.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <stdexcept>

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

// The school and year a benchmark works in: those of the scale data (3 and 3) unless
// LUMBARA_BENCH_SCHOOL and LUMBARA_BENCH_YEAR name those of another database.
inline qint64 benchSchool()
{
    const int school = qEnvironmentVariableIntValue("LUMBARA_BENCH_SCHOOL");
    return school > 0 ? school : 3;
}
inline qint64 benchYear()
{
    const int year = qEnvironmentVariableIntValue("LUMBARA_BENCH_YEAR");
    return year > 0 ? year : 3;
}

} // namespace lumbara::bench

namespace lumbara::bench {

// A year of synthetic history is written in bulk, as a school's database from before the payment
// guard may hold it: the guard that checks each new line against what is still owed is switched
// off for the loader's transaction only (call both inside it; nobody else ever sees it off).
inline void guardOff()
{
    QSqlQuery(QSqlDatabase::database())
        .exec(QStringLiteral("alter table tdtransaksi disable trigger tdtransaksi_jaga"));
}
inline void guardOn()
{
    QSqlQuery(QSqlDatabase::database())
        .exec(QStringLiteral("alter table tdtransaksi enable trigger tdtransaksi_jaga"));
}

} // namespace lumbara::bench

namespace lumbara::bench {

// Runs a statement with its values bound in order and reads every row, as a window's list
// would, without keeping them.
inline void drain(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    while (q.next()) { }
}

} // namespace lumbara::bench
