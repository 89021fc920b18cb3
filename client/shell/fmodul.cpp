#include "shell/fmodul.h"

#include "shell/inifile.h"
#include "widgets/prompt.h"

#include <QDir>
#include <QFileInfo>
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

bool Tfmodul::readDbName(const QString &folder, QString &name)
{
    name.clear();
    const QString file = configFile(folder);
    if (!QFileInfo(QFileInfo(file).path()).isDir() || !QFileInfo::exists(file))
        return false;
    QString error;
    if (!readIniValue(file, Section, QStringLiteral("dbfile"), &name, &error)) {
        prompt().warning(warningText(error));
        return false;
    }
    return true;
}

bool Tfmodul::writeDbName(const QString &folder, const QString &name)
{
    const QString file = configFile(folder);
    const QString dir = QFileInfo(file).path();
    QString error;
    if (!QFileInfo(dir).isDir()) {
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
    const QString file = configFile(folder);
    if (!QFileInfo::exists(file))
        return s;
    auto read = [&](const char *key, QString &into) {
        QString v, error;
        if (readIniValue(file, Section, QString::fromLatin1(key), &v, &error) && !v.isEmpty())
            into = v;
    };
    read("host", s.host);
    read("port", s.port);
    read("user", s.user);
    read("pwd", s.password);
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
        db.close();
    if (name.trimmed().isEmpty()) {
        prompt().warning(warningText(emptyNameMessage()));
        return false;
    }
    bool ok = false;
    const int port = m_settings.port.trimmed().toInt(&ok);
    if (!ok) {
        prompt().warning(
            warningText(QStringLiteral("'%1' bukan nomor port yang sah").arg(m_settings.port)));
        return false;
    }
    db.setHostName(m_settings.host);
    db.setPort(port);
    db.setDatabaseName(name);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    // An unreachable server should not freeze the window for minutes.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        const QString text = e.databaseText().trimmed().isEmpty() ? e.text().trimmed()
                                                                  : e.databaseText().trimmed();
        prompt().warning(warningText(text));
        return false;
    }
    return true;
}

bool Tfmodul::isConnected()
{
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    // The driver keeps saying "open" after the server went away; only a round trip tells.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select 1"))) {
        prompt().information(QStringLiteral("Koneksi Database Terputus"));
        return false;
    }
    return true;
}

} // namespace lumbara
