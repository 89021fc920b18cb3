#pragma once

#include "context/sharedlists.h"
#include "data/dataset.h"

#include <QObject>
#include <QSqlDatabase>

namespace lumbara {

// Where the server is and who logs in: read from config/config.ini (keys host, port, user,
// pwd) with the defaults localhost, 5432, postgres and no password.
struct ConnectionSettings
{
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("5432");
    QString user = QStringLiteral("postgres");
    QString password;
};

// The data module: the one database connection (Qt's default connection) and the shared
// lookup lists that many windows reopen with their own filter. None is open at start.
class Tfmodul : public QObject, public SharedLists
{
    Q_OBJECT
public:
    explicit Tfmodul(QObject *parent = nullptr);
    ~Tfmodul() override;

    // The module of the running program.
    static Tfmodul *instance();

    // config/config.ini inside folder (folder ends with a separator or not).
    static QString configFile(const QString &folder);

    // Reads key "dbfile" of section "config". False without a message when the "config"
    // folder or the file is missing; a file that cannot be read gives the warning.
    bool readDbName(const QString &folder, QString &name);
    // Writes key "dbfile", creating the folder and the file (owner-only) as needed; every
    // other line of the file stays. A failed write gives the warning.
    bool writeDbName(const QString &folder, const QString &name);
    // The connection settings of the file in folder; a missing file or key gives the
    // default (see setDefaultSettings).
    static ConnectionSettings readConnectionSettings(const QString &folder);
    // The defaults used where the file has no key. Meant for tests, whose server is not
    // the one of a workstation.
    static void setDefaultSettings(const ConnectionSettings &settings);
    static ConnectionSettings defaultSettings();

    void setConnectionSettings(const ConnectionSettings &s) { m_settings = s; }
    const ConnectionSettings &connectionSettings() const { return m_settings; }

    // Closes and opens the connection to database name with the connection settings.
    // On failure shows "Peringatan !" and the reason, and answers false.
    bool connectDatabase(const QString &name);
    // Whether the connection is open and answers; shows "Koneksi Database Terputus" when
    // asking fails.
    bool isConnected();
    QSqlDatabase connection() const;

    // The shared lookup lists are the members of SharedLists.
    SharedLists &lists() { return *this; }

    // Messages of the connection.
    static QString emptyNameMessage();

private:
    Dataset *makeList(const char *name, const char *sql);

    ConnectionSettings m_settings;
};

// The data module of the running program.
inline Tfmodul *fmodul()
{
    return Tfmodul::instance();
}

} // namespace lumbara
