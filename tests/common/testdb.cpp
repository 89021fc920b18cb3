/*
 * Gives a test its own PostgreSQL database, copied from a template, and removes it when the object
 * goes. The constructor creates the copy over an administrative connection to the postgres
 * database, opens it as the default connection, then replaces the copied login roles, because
 * roles belong to the whole server and not to one database. Further connections, as the fixture
 * user or as a given role, are kept in Qt's registry by name, so asking again for a name already
 * there returns the existing one. The destructor finds this copy's connections by their database
 * name, and drops the database before its roles.
 */
#include "common/testdb.h"

#include "base/passwordhash.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace lumbara::test {

namespace {
// A variable that is set but empty counts as unset, so the fallback applies to both.
QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QSqlDatabase adminConnection()
{
    const QString name = QStringLiteral("lumbara_test_admin");
    // The false looks the connection up without opening it, so that the settings below are in
    // place before open() runs.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QPSQL", name);
    db.setHostName(TestDatabase::host());
    db.setPort(TestDatabase::port());
    db.setUserName(TestDatabase::user());
    db.setPassword(TestDatabase::password());
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.isOpen() && !db.open())
        throw std::runtime_error("cannot reach the test server: "
                                 + db.lastError().text().toStdString());
    return db;
}

void adminExec(const QString &sql)
{
    QSqlQuery q(adminConnection());
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
}
} // namespace

QString TestDatabase::host()
{
    return env("PGHOST", QStringLiteral("localhost"));
}
int TestDatabase::port()
{
    // Text that is not a number makes this 0, not 5432: the fallback only stands in for an unset
    // or empty PGPORT.
    return env("PGPORT", QStringLiteral("5432")).toInt();
}
QString TestDatabase::user()
{
    return QStringLiteral("lumbara_fixture");
}
QString TestDatabase::password()
{
    // There is no fallback: without the variable this is empty. The gate and super-user accounts
    // share the same password.
    return qEnvironmentVariable("LUMBARA_TEST_PASSWORD");
}
QString TestDatabase::gateUser()
{
    return QStringLiteral("lumbara_gate");
}
QString TestDatabase::gatePassword()
{
    return password();
}
QString TestDatabase::superUser()
{
    return QStringLiteral("penguji");
}
QString TestDatabase::superPassword()
{
    return password();
}

TestDatabase::TestDatabase(Content content)
{
    const QString suite = env("LUMBARA_TEST_SUITE", QStringLiteral("t"));
    // For suite "t" in process 4321 this gives something like lt_t_4321_9f3c01ab. The process
    // number keeps parallel runs apart, and the random part keeps several copies within one
    // process apart.
    m_name = QStringLiteral("lt_%1_%2_%3")
                 .arg(suite)
                 .arg(QCoreApplication::applicationPid())
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString tmpl = content == Demo ? QStringLiteral("lumbara_demo_template")
        : content == Upgraded            ? QStringLiteral("lumbara_lama_template")
                                         : QStringLiteral("lumbara_template");
    // Names are built here from digits and letters only; identifiers cannot be bound.
    adminExec(QStringLiteral("create database %1 template %2").arg(m_name, tmpl));
    // An empty name makes this Qt's default connection, the one db() returns and the row helpers
    // read when given no other. Constructing a second TestDatabase replaces it.
    openConnection(QString());
    ownLogins();
}

void TestDatabase::ownLogins() const
{
    // The copy's people get roles of their own, with the template's passwords.
    QSqlQuery rows(fixture());
    // Each row carries its table's name as a literal, so one loop can serve both tables; rows
    // without a role are left alone.
    if (!rows.exec(QStringLiteral("select 'tuser', kode, peran, garam from tuser "
                                  "where peran is not null union all "
                                  "select 'tsuperuser', kode, peran, garam from tsuperuser "
                                  "where peran is not null")))
        throw std::runtime_error(rows.lastError().text().toStdString());
    while (rows.next()) {
        // The verifiers are kept in the administrative database, and a PostgreSQL connection sees
        // only its own database, hence the second connection.
        QSqlQuery v(adminConnection());
        v.prepare(QStringLiteral("select verifier from lumbara_uji_login where peran = :r"));
        v.bindValue(QStringLiteral(":r"), rows.value(2));
        if (!v.exec() || !v.next())
            throw std::runtime_error("no verifier kept for "
                                     + rows.value(2).toString().toStdString()
                                     + "; run scripts/templates");
        const QString table = rows.value(0).toString();
        // The row must stop naming the template's role before a login is set for it, since that
        // role is shared with the template and with other copies.
        QSqlQuery q(fixture());
        // The table name comes from the query above, one of two fixed words.
        q.prepare(QStringLiteral("update %1 set peran = null where kode = :k").arg(table));
        q.bindValue(QStringLiteral(":k"), rows.value(1));
        if (!q.exec())
            throw std::runtime_error("cannot give the copy its logins: "
                                     + q.lastError().text().toStdString());
        // Setting and verifier are passed on unchanged and as a pair: the login key is derived
        // from the setting and the password, so a new setting would no longer match the old
        // verifier.
        setLogin(table, rows.value(1).toLongLong(), rows.value(3).toString(),
                 v.value(0).toString());
    }
}

TestDatabase::~TestDatabase()
{
    // The copy's own logins go with it.
    QStringList roles;
    {
        // The roles have to be read now, while the copy still exists. The braces end the query
        // before its connection is removed below.
        QSqlQuery q(fixture());
        if (q.exec(QStringLiteral("select peran from tuser where peran is not null union "
                                  "select peran from tsuperuser where peran is not null")))
            while (q.next())
                roles << q.value(0).toString();
    }
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &n : names) {
        if (n == QStringLiteral("lumbara_test_admin"))
            continue;
        {
            // Looked up without opening, so that connections to other databases are not opened
            // just to be compared. The inner block releases this handle first, as removeDatabase()
            // expects no handle to be in use.
            QSqlDatabase db = QSqlDatabase::database(n, false);
            if (db.databaseName() != m_name)
                continue;
            db.close();
        }
        QSqlDatabase::removeDatabase(n);
    }
    try {
        // The database goes before the roles because PostgreSQL refuses to drop a role that still
        // owns objects or holds privileges in a database. Force ends sessions still connected,
        // which would otherwise block the drop.
        adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
        QSqlQuery kept(adminConnection());
        for (const QString &role : std::as_const(roles)) {
            // Never a template's login (a test may have put one back).
            kept.prepare(QStringLiteral("select 1 from lumbara_uji_login where peran = :r"));
            kept.bindValue(QStringLiteral(":r"), role);
            // A failed lookup also skips the role: one left behind does less harm than a
            // template's login lost.
            if (!kept.exec() || kept.next())
                continue;
            QSqlQuery drop(adminConnection());
            // A role name cannot be bound, so it is quoted, with inner quotes doubled: a"b becomes
            // "a""b". The result is not checked, so one failure does not stop the rest.
            drop.exec(QStringLiteral("drop role if exists \"%1\"")
                          .arg(QString(role).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        }
    } catch (...) { }
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database();
}

QSqlDatabase TestDatabase::fixture() const
{
    // Opened on first use under a name of its own, so it stays with this copy as the fixture user
    // even when a test replaces or closes the default connection.
    const QString name = QStringLiteral("lumbara_fixture_") + m_name;
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : openConnection(name);
}

void TestDatabase::giveLogin(const QString &table, qint64 kode, const QString &password) const
{
    // A fresh setting is made on each call, and the same one must go into both the key and the
    // row, because openAsPerson() derives the key again from the stored setting.
    const QString setting = newLoginSetting();
    setLogin(table, kode, setting, scramVerifier(loginKey(setting, password)));
}

void TestDatabase::setLogin(const QString &table, qint64 kode, const QString &setting,
                            const QString &verifier) const
{
    QSqlQuery q(fixture());
    q.prepare(QStringLiteral("select func_pasang_login(:t, :k, :s, :v)"));
    q.bindValue(QStringLiteral(":t"), table);
    q.bindValue(QStringLiteral(":k"), kode);
    q.bindValue(QStringLiteral(":s"), setting);
    q.bindValue(QStringLiteral(":v"), verifier);
    if (!q.exec())
        throw std::runtime_error("cannot give the login: " + q.lastError().text().toStdString());
}

QSqlDatabase TestDatabase::openConnection(const QString &connectionName) const
{
    QSqlDatabase db = connectionName.isEmpty() ? QSqlDatabase::addDatabase("QPSQL")
                                               : QSqlDatabase::addDatabase("QPSQL", connectionName);
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(user());
    db.setPassword(password());
    db.setDatabaseName(m_name);
    if (!db.open())
        throw std::runtime_error("cannot open test database: "
                                 + db.lastError().text().toStdString());
    return db;
}

QSqlDatabase TestDatabase::openAs(const QString &connectionName, const QString &role,
                                  const QString &password) const
{
    // A known name wins over the role and password given here. To log in as someone else under the
    // same name, call closeConnections() first.
    if (QSqlDatabase::contains(connectionName))
        return QSqlDatabase::database(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(host());
    db.setPort(port());
    db.setDatabaseName(m_name);
    db.setUserName(role);
    db.setPassword(password);
    if (!db.open())
        throw std::runtime_error(role.toStdString()
                                 + " cannot log in: " + db.lastError().text().toStdString());
    return db;
}

QSqlDatabase TestDatabase::openAsPerson(const QString &connectionName, const QString &table,
                                        const QString &usr, const QString &password) const
{
    if (QSqlDatabase::contains(connectionName))
        return QSqlDatabase::database(connectionName);
    // The table name is put into the statement as text, so only the two login tables are let
    // through.
    if (table != QLatin1String("tuser") && table != QLatin1String("tsuperuser"))
        throw std::runtime_error("no login table: " + table.toStdString());
    QSqlQuery q(fixture());
    q.prepare(QStringLiteral("select peran, garam from %1 where usr = :u").arg(table));
    q.bindValue(QStringLiteral(":u"), usr);
    if (!q.exec() || !q.next())
        throw std::runtime_error("no login for " + usr.toStdString());
    // The server is given the key derived from the row's setting, not the password as typed,
    // matching how giveLogin() built the verifier.
    return openAs(connectionName, q.value(0).toString(), loginKey(q.value(1).toString(), password));
}

void TestDatabase::closeConnections(const QStringList &connectionNames)
{
    for (const QString &name : connectionNames) {
        if (QSqlDatabase::contains(name)) {
            // The temporary handle ends with this statement, before the removal. Callers should
            // likewise have let go of their own handles and queries on these connections.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

QSqlDatabase TestDatabase::server()
{
    return adminConnection();
}

} // namespace lumbara::test
