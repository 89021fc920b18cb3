#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lumbara::test {

// A fresh database for one test suite, copied from a template that scripts/test prepared:
// "lumbara_template" (schema and seed rows) or "lumbara_demo_template" (plus the demo data).
// The server comes from the PG* environment. The copy is opened as Qt's default connection
// and dropped again when the object goes away.
class TestDatabase
{
public:
    // Schema: the schema and its seed rows; Demo: plus the demo foundation; Upgraded: a
    // foundation of the release before logins of their own, with its users and their
    // passwords, upgraded by scripts/dbinit (scripts/templates says which passwords).
    enum Content { Schema, Demo, Upgraded };
    explicit TestDatabase(Content content = Schema);
    ~TestDatabase();

    QString name() const { return m_name; }
    QSqlDatabase db() const;
    // The suites' own connection to the copy, as lumbara_fixture: for what only the owner's
    // tools may write (users, rights, settings, money rows made as they stand) while the
    // default connection is the client's, logged in as a person.
    QSqlDatabase fixture() const;
    // Gives the row kode of tuser or tsuperuser its database login with password, as
    // "Otoritas User" and scripts/dbinit do.
    void giveLogin(const QString &table, qint64 kode, const QString &password) const;
    // Opens a further connection to the same database (a second workstation).
    QSqlDatabase openConnection(const QString &connectionName) const;
    // ... as the login role with password (the gate, say), or as the person usr of table
    // (tuser or tsuperuser) on their own role, with the key derived from password as the Login
    // window derives it. Kept under connectionName: asked again, the open connection is given.
    QSqlDatabase openAs(const QString &connectionName, const QString &role,
                        const QString &password) const;
    QSqlDatabase openAsPerson(const QString &connectionName, const QString &table,
                              const QString &usr, const QString &password) const;
    // Closes and forgets the connections openAs and openAsPerson kept under these names.
    static void closeConnections(const QStringList &connectionNames);

    static QString host();
    static int port();
    // The suites' own login: a member of the tables' owner (it makes the fixtures and reads
    // what the windows wrote), not a superuser.
    static QString user();
    static QString password();
    // The gate login, which the client's config.ini names.
    static QString gateUser();
    static QString gatePassword();
    // The test super-user that every template holds (the client logs in as it).
    static QString superUser();
    static QString superPassword();
    // A connection to the test server's maintenance database (databases, roles), as the
    // suites' own login.
    static QSqlDatabase server();

private:
    void ownLogins() const;
    // Makes or re-passwords the row's login (func_pasang_login) with a verifier.
    void setLogin(const QString &table, qint64 kode, const QString &setting,
                  const QString &verifier) const;

    QString m_name;
};

} // namespace lumbara::test
