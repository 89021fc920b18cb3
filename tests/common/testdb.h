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
    enum Content { Schema, Demo };
    explicit TestDatabase(Content content = Schema);
    ~TestDatabase();

    QString name() const { return m_name; }
    QSqlDatabase db() const;
    // Opens a further connection to the same database (a second workstation).
    QSqlDatabase openConnection(const QString &connectionName) const;

    static QString host();
    static int port();
    static QString user();
    static QString password();
    // A connection to the test server's maintenance database (roles, databases).
    static QSqlDatabase server();

private:
    QString m_name;
};

} // namespace lumbara::test
