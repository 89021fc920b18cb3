#pragma once

#include "context/sharedlists.h"
#include "data/dataset.h"

#include <QObject>
#include <QSqlDatabase>

class QSqlError;

namespace lumbara {

// Where the server is and who logs in: read from the workstation's settings files
// (settingsFiles in shell/inifile.h; keys host, port, user, pwd) with the defaults
// localhost, 5432, lumbara_gate and no password.
struct ConnectionSettings
{
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("5432");
    // The gate login (the only login a workstation holds; each person logs in as their own).
    QString user = QStringLiteral("lumbara_gate");
    QString password;
    // The database "Restore Database" loads a backup into (key "dbrestore").
    QString restoreDatabase = QStringLiteral("dbtes");
    // The folder "Backup Database" proposes (key "backupdir"); empty: the window chooses.
    QString backupFolder;
    // The Login window opens by itself once the client has connected at start-up (key
    // "loginawal=1"; the demo's workstation sets it). Off by default.
    bool loginAtStart = false;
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

    // config/config.ini inside folder (folder ends with a separator or not): the settings of
    // a program run from its own folder.
    static QString configFile(const QString &folder);

    // Reads key "dbfile" of section "config" over the settings files of the program in
    // folder. False without a message when none exists; a file that cannot be read gives the
    // warning, naming it.
    bool readDbName(const QString &folder, QString &name);
    // Writes key "dbfile" into the file the program writes (beside it, or the user's own),
    // creating the folder and the file (owner-only) as needed; every other line of the file
    // stays. A name that cannot be a database name and a failed write give the warning.
    bool writeDbName(const QString &folder, const QString &name);
    // The connection settings of the program in folder; a missing file or key gives the
    // default (see setDefaultSettings).
    static ConnectionSettings readConnectionSettings(const QString &folder);
    // The defaults used where the file has no key. Meant for tests, whose server is not
    // the one of a workstation.
    static void setDefaultSettings(const ConnectionSettings &settings);
    static ConnectionSettings defaultSettings();

    void setConnectionSettings(const ConnectionSettings &s) { m_settings = s; }
    const ConnectionSettings &connectionSettings() const { return m_settings; }

    // Closes and opens the connection to database name with the connection settings. A name
    // or setting out of range is refused before connecting; a database without the client's
    // tables is closed again. On failure shows "Peringatan !" and the reason, and answers
    // false.
    bool connectDatabase(const QString &name);
    // Whether the connection is open and answers. A connection that stopped answering is
    // opened once more; when that fails too it is closed, "Koneksi Database Terputus" is
    // shown and connectionLost() emitted.
    bool isConnected();
    QSqlDatabase connection() const;
    // Tells the server who works at this workstation (the audit trail names them), now and
    // after every reopen of the connection; a new connection forgets it.
    void identify(qint64 userKey, const QString &workstation);

    // Logging in. The connection of the settings is the gate login: before anyone logs in
    // it reads only what the Login window needs. logIn() asks the server which logins the
    // typed name could be (users of the school, then super-users), derives each one's
    // password from what was typed and lets the server's own authentication decide; on
    // success the connection works as that person from then on, else it stays as it was.
    struct Person
    {
        bool found = false;
        bool superUser = false;
        qint64 key = 0; // tuser.kode, or tsuperuser.kode
        QString role;
    };
    Person logIn(qint64 schoolKey, const QString &user, const QString &password);
    // Back to the gate login (logout).
    void logOut();
    // The person the connection works as (found is false before a login).
    const Person &person() const { return m_person; }

    // The shared lookup lists are the members of SharedLists.
    SharedLists &lists() { return *this; }

    // Messages of the connection.
    static QString emptyNameMessage();
    // Why a name cannot be a database name (a line break or another control character, more
    // than PostgreSQL's 63 bytes), or empty.
    static QString databaseNameProblem(const QString &name);

signals:
    // The server stopped answering and could not be reached again: the client is not
    // connected any more.
    void connectionLost();

private:
    Dataset *makeList(const char *name, const char *sql);
    static bool answers(const QSqlDatabase &db);
    static QString driverText(const QSqlError &e);

    // Opens the connection again as role with password; false (and the connection closed)
    // when the server refuses.
    bool reopenAs(const QString &role, const QString &password);

    ConnectionSettings m_settings;
    Person m_person;
    // connectDatabase succeeded and the connection was not given up since.
    bool m_established = false;
    struct Identity
    {
        bool known = false;
        qint64 userKey = 0;
        QString workstation;
    } m_identity;
};

// The data module of the running program.
inline Tfmodul *fmodul()
{
    return Tfmodul::instance();
}

} // namespace lumbara
