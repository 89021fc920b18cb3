#pragma once
// What every database benchmark starts with: the default connection to LUMBARA_BENCH_DB
// (default lumbara_scale) on the server the PG* variables name.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <stdexcept>

namespace lumbara::bench {

// Opens the benchmark database as the default connection with that login; says why when it
// cannot.
// (The connection name and database are those given, for a benchmark that compares two.)
inline bool
openBenchConnection(const QString &user, const QString &password,
                    const QString &connection = QLatin1String(QSqlDatabase::defaultConnection),
                    const QString &database
                    = qEnvironmentVariable("LUMBARA_BENCH_DB", QStringLiteral("lumbara_scale")))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setDatabaseName(database);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(user);
    db.setPassword(password);
    if (db.open())
        return true;
    std::fprintf(stderr, "cannot open the benchmark database as %s: %s\n", qPrintable(user),
                 qPrintable(db.lastError().text()));
    return false;
}

// ... with the administrator's login of the PG* variables.
inline bool openBenchDatabase()
{
    return openBenchConnection(qEnvironmentVariable("PGUSER"), qEnvironmentVariable("PGPASSWORD"));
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

#include "base/passwordhash.h"

#include <QStringList>

namespace lumbara::bench {

// A person of the benchmark's school, as a desk or a clerk logs in: the tuser row usr (made the
// first time, with every page of the windows), given a login of its own with the password
// "bench" through the server's own function, as "Otoritas User" does. Runs on db (by default
// the default connection), the administrator's; answers the role and the key to log in with.
inline QStringList benchPerson(const QString &usr, QSqlDatabase db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    const auto run = [&](const QString &sql, const QVariantList &values) {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    };
    run(QStringLiteral("insert into tuser (kodesekolah, usr, nama) select ?, ?, ? "
                       "where not exists (select 1 from tuser where usr = ?)"),
        {benchSchool(), usr, usr, usr});
    run(QStringLiteral("insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus) "
                       "select u.kode, 'AdvToolBar' || n, 'AdvToolBar' || n, 1, true "
                       "from tuser u, generate_series(5, 55) n where u.usr = ? and not exists "
                       "(select 1 from tmenu m where m.kodeuser = u.kode)"),
        {usr});
    const QString setting = newLoginSetting();
    const QString key = loginKey(setting, QStringLiteral("bench"));
    run(QStringLiteral("select func_pasang_login('tuser', (select kode from tuser where usr = ?), "
                       "?, ?)"),
        {usr, setting, scramVerifier(key)});
    q.next();
    return {q.value(0).toString(), key};
}

// Opens the benchmark database as the default connection logged in as that person (after
// benchPerson on the administrator's connection, which this one replaces).
inline bool openBenchDatabaseAs(const QStringList &person)
{
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return openBenchConnection(person.value(0), person.value(1));
}

} // namespace lumbara::bench
