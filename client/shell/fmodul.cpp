#include "shell/fmodul.h"

#include "base/inifile.h"
#include "base/passwordhash.h"
#include "data/dataset.h"
#include "data/keptstatements.h"
#include "data/statements.h"
#include "widgets/prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace lumbara {

namespace {
Tfmodul *s_instance = nullptr;

ConnectionSettings &defaults()
{
    static ConnectionSettings d;
    return d;
}

const QString Section = QStringLiteral("config");

QString warningText(const QString &reason)
{
    return QStringLiteral("Peringatan !\r\n") + reason;
}

// Limits of the settings, in UTF-8 bytes: PostgreSQL's names (database, user) and a host
// name; a password has no limit of its own, but nobody types a kilobyte.
constexpr int NameLimit = 63;
constexpr int HostLimit = 255;
constexpr int PasswordLimit = 1024;

// A value as a warning may quote it: never more than a few characters of it.
QString quoted(const QString &value)
{
    constexpr int Shown = 20;
    return value.size() <= Shown ? value : value.left(Shown) + QStringLiteral("...");
}

bool hasControlCharacter(const QString &s)
{
    for (const QChar c : s) {
        const QChar::Category k = c.category();
        if (k == QChar::Other_Control || k == QChar::Separator_Line
            || k == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// Why the settings cannot be used, or empty.
QString settingsProblem(const ConnectionSettings &s)
{
    bool ok = false;
    const int port = s.port.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return QStringLiteral("'%1' bukan nomor port yang sah").arg(quoted(s.port));
    const auto tooLong = [](const char *key, int limit) {
        return QStringLiteral("Pengaturan %1 di config.ini terlalu panjang (paling banyak %2 byte)")
            .arg(QLatin1String(key))
            .arg(limit);
    };
    if (s.host.toUtf8().size() > HostLimit)
        return tooLong("host", HostLimit);
    if (s.user.toUtf8().size() > NameLimit)
        return tooLong("user", NameLimit);
    if (s.password.toUtf8().size() > PasswordLimit)
        return tooLong("pwd", PasswordLimit);
    return {};
}

// The tables the shell reads before and at login; a database without them is not ours.
const char *SchemaProbe
    = "select string_agg(t, ', ' order by n) from unnest(array['tsserver', 'tmsekolah', "
      "'tmthnpelajaran', 'tuser', 'tsuperuser', 'tmenu', 'qrkop']) with ordinality as x(t, n) "
      "where to_regclass(t) is null";
// Closed, and what the connection kept prepared forgotten: the server session goes with it.
void closeConnection(QSqlDatabase &db)
{
    forgetKeptStatements(db);
    db.close();
}
} // namespace

Tfmodul::Tfmodul(QObject *parent)
    : QObject(parent)
    , m_settings(defaults())
{
    adosekolah = makeList("adosekolah", "select * from tmsekolah");
    adothnpelajaran1 = makeList("adothnpelajaran1", "select * from tmthnpelajaran");
    adokelas = makeList("adokelas", "select * from tmkelas");
    adojurusan = makeList("adojurusan", "select * from tmjurusan");
    adoruang = makeList("adoruang", "select * from tmruang");
    adojenispembayaran = makeList("adojenispembayaran", "select * from tmjenispembayaran");
    adouraianpembayaran = makeList("adouraianpembayaran", "select * from tmuraianpembayaran");
    adobulan = makeList("adobulan", "select * from tmbulan");
    adosettingkelas = makeList("adosettingkelas", "select * from qrkelas");
    adolevel = makeList("adolevel", "select * from qrrootakuntansi");
    adosiswa = makeList("adosiswa", "select * from qrdaftarsiswa");
    adodapur = makeList("adodapur", "select * from tmdapur");
    adostatus = makeList("adostatus", "select * from tmstatus");
    adokamar = makeList("adokamar", "select * from tmkamar");
    setObjectName(QStringLiteral("fmodul"));
    s_instance = this;
}

Tfmodul::~Tfmodul()
{
    if (s_instance == this)
        s_instance = nullptr;
}

Tfmodul *Tfmodul::instance()
{
    return s_instance;
}

Dataset *Tfmodul::makeList(const char *name, const char *sql)
{
    auto *d = new Dataset(this);
    d->setObjectName(QString::fromLatin1(name));
    d->setSql(QString::fromLatin1(sql));
    return d;
}

QString Tfmodul::configFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("config/config.ini"));
}

QString Tfmodul::emptyNameMessage()
{
    return QStringLiteral("Alamat IP Server kosong ! \r\n"
                          "Mohon cek kembali alamat ip server postgresql di Menu KoneksiDB.");
}

QString Tfmodul::databaseNameProblem(const QString &name)
{
    if (hasControlCharacter(name))
        return QStringLiteral(
            "Nama database tidak boleh memuat baris baru atau karakter kontrol lain");
    if (name.toUtf8().size() > NameLimit)
        return QStringLiteral("Nama database terlalu panjang (paling banyak %1 byte)")
            .arg(NameLimit);
    return {};
}

bool Tfmodul::readDbName(const QString &folder, QString &name)
{
    name.clear();
    const SettingsFiles files = settingsFiles(folder);
    if (!files.anyExists())
        return false;
    QString error;
    if (!readSetting(files, Section, QStringLiteral("dbfile"), &name, &error)) {
        prompt().warning(warningText(error));
        return false;
    }
    return true;
}

bool Tfmodul::writeDbName(const QString &folder, const QString &name)
{
    const QString file = settingsFiles(folder).write;
    const QString dir = QFileInfo(file).path();
    QString error = databaseNameProblem(name);
    if (!error.isEmpty()) {
        prompt().warning(warningText(error));
        return false;
    }
    if (!QFileInfo(dir).isDir()) {
        // A user's own folder (~/.config/lumbara) may need its parents as well.
        QDir().mkpath(QFileInfo(dir).path());
        if (!QDir().mkdir(
                dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            prompt().warning(warningText(
                QStringLiteral("Folder %1 tidak dapat dibuat").arg(QDir::toNativeSeparators(dir))));
            return false;
        }
    }
    if (!writeIniValue(file, Section, QStringLiteral("dbfile"), name, &error)) {
        prompt().warning(warningText(error));
        return false;
    }
    return true;
}

ConnectionSettings Tfmodul::readConnectionSettings(const QString &folder)
{
    ConnectionSettings s = defaults();
    const SettingsFiles files = settingsFiles(folder);
    auto read = [&](const char *key, QString &into) {
        QString v, error;
        if (readSetting(files, Section, QString::fromLatin1(key), &v, &error) && !v.isEmpty())
            into = v;
    };
    read("host", s.host);
    read("port", s.port);
    read("user", s.user);
    read("pwd", s.password);
    read("dbrestore", s.restoreDatabase);
    read("backupdir", s.backupFolder);
    QString login;
    read("loginawal", login);
    s.loginAtStart = login.trimmed() == QLatin1String("1");
    return s;
}

void Tfmodul::setDefaultSettings(const ConnectionSettings &settings)
{
    defaults() = settings;
}

ConnectionSettings Tfmodul::defaultSettings()
{
    return defaults();
}

QSqlDatabase Tfmodul::connection() const
{
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
}

bool Tfmodul::connectDatabase(const QString &name)
{
    QSqlDatabase db = connection();
    if (db.isOpen())
        closeConnection(db);
    m_identity = {};
    m_person = {};
    m_established = false;
    if (name.trimmed().isEmpty()) {
        prompt().warning(warningText(emptyNameMessage()));
        return false;
    }
    // Refused before the driver sees them: a megabyte of host or password would come back
    // inside the driver's message and hold the window while the box lays it out.
    QString problem = databaseNameProblem(name);
    if (problem.isEmpty())
        problem = settingsProblem(m_settings);
    if (!problem.isEmpty()) {
        prompt().warning(warningText(problem));
        return false;
    }
    db.setHostName(m_settings.host);
    db.setPort(m_settings.port.trimmed().toInt());
    db.setDatabaseName(name);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    // An unreachable server should not freeze the window for minutes.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        prompt().warning(warningText(driverText(db.lastError())));
        return false;
    }
    // A database that opens but holds another schema (dbfile=postgres) is no connection.
    QSqlQuery probe(db);
    if (!probe.exec(QString::fromLatin1(SchemaProbe)) || !probe.next()) {
        prompt().warning(warningText(driverText(probe.lastError())));
        closeConnection(db);
        return false;
    }
    if (!probe.value(0).isNull()) {
        prompt().warning(
            warningText(QStringLiteral("Database %1 bukan database Lumbara Enterprise: tabel "
                                       "%2 tidak ada")
                            .arg(name, probe.value(0).toString())));
        probe.finish();
        closeConnection(db);
        return false;
    }
    m_established = true;
    return true;
}

bool Tfmodul::isConnected()
{
    QSqlDatabase db = connection();
    // Never connected (or given up on): nothing to reopen.
    if (!m_established)
        return false;
    // The driver keeps saying "open" after the server went away; only a round trip tells.
    // A connection that died under a statement is closed by the driver: it is reopened too.
    if (db.isOpen() && answers(db))
        return true;
    // Lost (a server restart, the network): open once more with the same settings.
    closeConnection(db);
    if (db.open() && answers(db)) {
        // A new server session: tell it again who is working here.
        if (m_identity.known)
            identifySession(m_identity.userKey, m_identity.workstation, db);
        return true;
    }
    closeConnection(db);
    m_established = false;
    prompt().information(QStringLiteral("Koneksi Database Terputus"));
    emit connectionLost();
    return false;
}

void Tfmodul::identify(qint64 userKey, const QString &workstation)
{
    identifySession(userKey, workstation, connection());
    m_identity = {true, userKey, workstation};
}

bool Tfmodul::reopenAs(const QString &role, const QString &password)
{
    QSqlDatabase db = connection();
    closeConnection(db);
    db.setUserName(role);
    db.setPassword(password);
    return db.open();
}

Tfmodul::Person Tfmodul::logIn(qint64 schoolKey, const QString &user, const QString &password)
{
    // Whoever worked here before is logged out first: the names are asked as the gate.
    logOut();
    Dataset candidates;
    openQuery(candidates, QStringLiteral("select * from func_calon_login(:sekolah, :usr)"),
              {{QStringLiteral("sekolah"), schoolKey}, {QStringLiteral("usr"), user}});
    const QSqlDatabase db = connection();
    const QString trial = QStringLiteral("lumbara_login_trial");
    Person found;
    for (int r = 0; r < candidates.recordCount() && !found.found; ++r) {
        const QString role = candidates.valueAt(r, "peran").toString();
        const QString key = loginKey(candidates.valueAt(r, "garam").toString(), password);
        {
            // A second connection tries the password, so that a refusal leaves this one as
            // it is.
            QSqlDatabase t = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), trial);
            t.setHostName(db.hostName());
            t.setPort(db.port());
            t.setDatabaseName(db.databaseName());
            t.setConnectOptions(db.connectOptions());
            t.setUserName(role);
            t.setPassword(key);
            if (t.open()) {
                found.found = true;
                found.superUser
                    = candidates.valueAt(r, "jenis").toString() == QStringLiteral("super");
                found.key = candidates.valueAt(r, "kode").toLongLong();
                found.role = role;
                found.role.detach();
                t.close();
            }
        }
        QSqlDatabase::removeDatabase(trial);
        if (found.found && !reopenAs(role, key)) {
            // Refused between the two opens (a password changed that instant): still the
            // gate.
            reopenAs(m_settings.user, m_settings.password);
            return {};
        }
    }
    // A refusal costs at least a derivation for the school's users and one for the
    // super-users, whether the name exists or not: its time tells nothing.
    if (!found.found)
        for (int tried = int(candidates.recordCount()); tried < 2; ++tried)
            verifyWithoutAccount(password);
    if (found.found) {
        m_person = found;
        if (m_identity.known)
            identifySession(m_identity.userKey, m_identity.workstation, connection());
    }
    return found;
}

void Tfmodul::logOut()
{
    if (!m_person.found)
        return;
    m_person = {};
    m_identity = {};
    reopenAs(m_settings.user, m_settings.password);
}

bool Tfmodul::answers(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1"));
}

QString Tfmodul::driverText(const QSqlError &e)
{
    const QString server
        = e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
    // What the server or libpq said, explained in Indonesian first; its own words follow.
    static const struct
    {
        const char *pattern;
        const char *explained; // %1: what the pattern's first group caught
    } known[] = {
        {R"re(password authentication failed for user "([^"]*)")re",
         "Server database menolak login %1: password di config.ini salah."},
        {R"re(database "([^"]*)" does not exist)re", "Database %1 tidak ada di server."},
        {R"re(role "([^"]*)" does not exist)re", "Login database %1 tidak dikenal server."},
        {R"re(no pg_hba\.conf entry for host "([^"]*)")re",
         "Server database tidak menerima koneksi dari komputer ini (%1): periksa pg_hba.conf."},
        {R"re((timeout expired))re", "Server database tidak menjawab."},
        {R"re((Connection refused|could not connect to server|Connection timed out|No route to host))re",
         "Server database tidak dapat dihubungi: periksa host dan port di config.ini dan "
         "apakah servernya berjalan."},
        {R"re(could not translate host name "([^"]*)")re",
         "Nama server %1 tidak dikenal: periksa host di config.ini."},
        {R"re((permission denied for database|not permitted to log in))re",
         "Login ini tidak diizinkan masuk ke database."},
    };
    for (const auto &k : known) {
        const QRegularExpressionMatch m
            = QRegularExpression(QString::fromLatin1(k.pattern)).match(server);
        if (m.hasMatch()) {
            QString explained = QString::fromUtf8(k.explained);
            explained.replace(QLatin1String("%1"), m.captured(1));
            return explained + QStringLiteral("\r\n") + server;
        }
    }
    return server;
}

} // namespace lumbara
