/*
 * Drives the window that puts a new client in place and then starts it. start() reads the
 * settings, opens the database and keeps the folder from tlokasi row 1 in m_lokasi; the update
 * button stays disabled unless all of that succeeds. update() waits until no client runs from the
 * target file, then installs the newest package or copies a checked program over the old one.
 * Whatever comes of that step, it goes on to start the client and emit finished(). batal() shares
 * m_cancelled with the waiting loop, so that a press during the wait ends update() early.
 */
#include "fupdate.h"

#include "base/inifile.h"
#include "widgets/prompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace lumbara {

namespace {

const QString ConnectionName = QStringLiteral("lumbaraupd");
// Installed by the package; polkit runs it as root for the group "lumbara".
QString installHelper = QStringLiteral("/usr/libexec/lumbara/install-update");
const QString PackagePrefix = QStringLiteral("lumbara-enterprise_");
// How the client names itself when asked for its version.
const QByteArray ClientName = QByteArrayLiteral("LumbaraEnterprise");

// An update that did not happen, and what the user gets instead.
QString failedText(const QString &reason)
{
    return QStringLiteral("Update gagal: %1\r\nProgram yang lama dijalankan.").arg(reason);
}

// For problems met while reading settings or connecting, before any update is tried; failedText()
// is for those in which the old program is started afterwards.
QString warningText(const QString &reason)
{
    return QStringLiteral("Peringatan !\r\n") + reason;
}

} // namespace

Tfupdate::Tfupdate(const QString &folder, QWidget *parent)
    : QDialog(parent)
    , m_folder(QDir(folder).absolutePath())
{
    setObjectName(QStringLiteral("fupdate"));
    setWindowTitle(QStringLiteral("Update"));
    auto *layout = new QVBoxLayout(this);
    m_panel = new QLabel(QStringLiteral("Update"), this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setMinimumSize(260, 60);
    QFont big = m_panel->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_panel->setFont(big);
    layout->addWidget(m_panel);
    auto *row = new QHBoxLayout;
    m_update = new QPushButton(QStringLiteral("Update"), this);
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    m_batal = new QPushButton(QStringLiteral("Batal"), this);
    m_batal->setObjectName(QStringLiteral("btnBatal"));
    row->addStretch(1);
    row->addWidget(m_update);
    row->addWidget(m_batal);
    layout->addLayout(row);
    // The window follows its contents, so it grows when the panel shows a long package name and
    // shrinks back afterwards.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Stays off until start() has read the settings and connected.
    m_update->setEnabled(false);
    connect(m_update, &QPushButton::clicked, this, &Tfupdate::update);
    connect(m_batal, &QPushButton::clicked, this, &Tfupdate::batal);
}

Tfupdate::~Tfupdate()
{
    // The connection is registered under one name for the whole process, so it is dropped with the
    // window. The handle used for close() is a temporary that is gone by the next statement,
    // because removeDatabase() must not run while a handle is still held.
    if (QSqlDatabase::contains(ConnectionName)) {
        QSqlDatabase::database(ConnectionName, false).close();
        QSqlDatabase::removeDatabase(ConnectionName);
    }
}

QString Tfupdate::clientFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("LumbaraEnterprise.exe");
#else
    return QStringLiteral("LumbaraEnterprise");
#endif
}

// Example: " /srv/share/ " becomes "/srv/share/update/LumbaraEnterprise". The loop stops at one
// character, so a lone "/" is kept. An empty lokasi would give "/update/...", which is why
// update() checks for it first.
QString Tfupdate::sourceFile(const QString &lokasi)
{
    QString folder = lokasi.trimmed();
    // The folder is kept as typed on the workstations, with either separator at its end.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder + QStringLiteral("/update/") + clientFileName();
}

PackageInstaller PackageInstaller::system()
{
    // An empty result makes isSet() false, and update() then copies the client instead. Otherwise
    // the helper is pkexec's first argument and installPackage() appends the package after it.
    if (!QFileInfo(installHelper).isExecutable())
        return {};
    return {QStringLiteral("pkexec"), {installHelper}};
}

// Affects later calls of system() only. A window takes its installer when it is constructed, so
// this has to be called before that.
void PackageInstaller::setHelperFile(const QString &file)
{
    installHelper = file;
}

QString Tfupdate::updateFolder(const QString &lokasi)
{
    return QFileInfo(sourceFile(lokasi)).absolutePath();
}

// Versions are compared number by number, so 1.10.0 beats 1.9.0, which sorting the names as text
// would get wrong. Of two equal versions the first one listed is kept, as only a higher one
// replaces it.
QString Tfupdate::newestPackage(const QString &lokasi)
{
    const QDir folder(updateFolder(lokasi));
    QString newest;
    QVersionNumber best;
    const QStringList names
        = folder.entryList({PackagePrefix + QStringLiteral("*.deb")}, QDir::Files);
    for (const QString &name : names) {
        // lumbara-enterprise_<version>_<arch>.deb
        const QStringList parts = name.chopped(4).split(u'_');
        // "lumbara-enterprise_1.10.0_amd64.deb" loses its last 4 characters and splits into 3
        // parts, with the version in the middle. A name with more or fewer underscores is passed
        // over.
        if (parts.size() != 3)
            continue;
        const QVersionNumber version = QVersionNumber::fromString(parts.at(1));
        if (!version.isNull() && version > best) {
            best = version;
            newest = folder.filePath(name);
        }
    }
    return newest;
}

QString Tfupdate::targetFile() const
{
    return QDir(m_folder).filePath(clientFileName());
}

// Creates the named connection at first use and hands out the same one afterwards. The false keeps
// database() from opening it by itself, so connectDatabase() decides when that happens.
QSqlDatabase Tfupdate::connection() const
{
    return QSqlDatabase::contains(ConnectionName)
        ? QSqlDatabase::database(ConnectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionName);
}

// The window is shown first, so warnings appear with it already there. When readConfig() fails, no
// connection is tried, and the button stays disabled while "Batal" still works.
void Tfupdate::start()
{
    show();
    UpdaterConfig config;
    m_update->setEnabled(readConfig(config) && connectDatabase(config));
    // Enter updates once the update can run.
    if (m_update->isEnabled()) {
        m_update->setDefault(true);
        m_update->setFocus();
    }
}

bool Tfupdate::readConfig(UpdaterConfig &config)
{
    // Starts from the defaults, and below only a value that is not empty replaces one. An empty
    // port therefore leaves 5432, and an empty user leaves the gate login.
    config = UpdaterConfig();
    // The client's settings, wherever it keeps them (beside it, or the machine's and the
    // user's files of an installed workstation).
    const SettingsFiles files = settingsFiles(m_folder);
    if (!files.anyExists())
        return false;
    const struct
    {
        const char *key;
        QString *into;
    } keys[] = {{"host", &config.host},
                {"port", &config.port},
                {"dbfile", &config.dbfile},
                {"pwd", &config.pwd},
                {"user", &config.user}};
    // The first setting that cannot be read ends the loop, so config may be partly filled when
    // false is returned.
    for (const auto &k : keys) {
        QString value, error;
        if (!readSetting(files, QStringLiteral("config"), QString::fromLatin1(k.key), &value,
                         &error)) {
            prompt().warning(warningText(error));
            return false;
        }
        if (!value.isEmpty())
            *k.into = value;
    }
    return true;
}

bool Tfupdate::connectDatabase(const UpdaterConfig &config)
{
    QSqlDatabase db = connection();
    // New connection settings take effect only when the connection is opened, so one still open
    // from an earlier call is closed first.
    if (db.isOpen())
        db.close();
    if (config.host.trimmed().isEmpty()) {
        prompt().warning(warningText(QStringLiteral("Alamat IP Server kosong ! \r\nMohon cek "
                                                    "kembali alamat ip server postgresql di "
                                                    "Menu KoneksiDB.")));
        return false;
    }
    bool portIsNumber = false;
    const int port = config.port.trimmed().toInt(&portIsNumber);
    // Both tests are needed: "abc" or an empty text is no number, while "70000" is a number but
    // beyond the highest port. Spaces around the number are trimmed away.
    if (!portIsNumber || port < 1 || port > 65535) {
        prompt().warning(warningText(QStringLiteral("Port server \"%1\" bukan nomor port ! \r\n"
                                                    "Mohon cek kembali port server postgresql "
                                                    "di Menu KoneksiDB.")
                                         .arg(config.port.trimmed())));
        return false;
    }
    db.setHostName(config.host.trimmed());
    db.setPort(port);
    db.setDatabaseName(config.dbfile);
    db.setUserName(config.user);
    db.setPassword(config.pwd);
    // In seconds. open() blocks the window, so this limits how long an unreachable server can hold
    // it.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        prompt().warning(warningText(db.lastError().text()));
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select lokasi from tlokasi where kode=1"))) {
        prompt().warning(warningText(q.lastError().text()));
        db.close();
        return false;
    }
    // A missing row is no error here: m_lokasi becomes empty, the button is enabled all the same,
    // and update() reports the empty folder when pressed.
    m_lokasi = q.next() ? q.value(0).toString() : QString();
    return true;
}

// The size, checksum and version are taken from the copy; source serves for the messages and for
// finding the checksum file beside it.
bool Tfupdate::isWholeClient(const QString &copy, const QString &source, const QByteArray &sha256,
                             QString *error)
{
    const QString shown = QDir::toNativeSeparators(source);
    if (QFileInfo(copy).size() == 0) {
        *error = QStringLiteral("File %1 kosong").arg(shown);
        return false;
    }
    // A checksum beside the new client ("sha256sum" output, or the bare hex digest).
    QFile sum(source + QStringLiteral(".sha256"));
    if (sum.open(QIODevice::ReadOnly)) {
        // "sha256sum" prints the digest, spaces and the file name, so the first word is the
        // digest, and a bare digest is its own first word. It is lowered because toHex() gives
        // lower case. An empty checksum file yields an empty word, which never matches.
        const QByteArray wanted = sum.read(4096).simplified().split(' ').value(0).toLower();
        if (wanted != sha256.toHex()) {
            *error = QStringLiteral("File %1 tidak sesuai dengan checksum %2")
                         .arg(shown, QDir::toNativeSeparators(sum.fileName()));
            return false;
        }
        // A matching checksum settles it, and the copy is not run.
        return true;
    }
    // Without one, the new client must name itself.
    QProcess asked;
    asked.setProcessChannelMode(QProcess::SeparateChannels);
    asked.start(copy, {QStringLiteral("--version")});
    // Up to 5 seconds to start and 15 to answer, during which the window does not repaint. A
    // program that opens a window instead of answering runs into the limit and is killed.
    const bool answered = asked.waitForStarted(5000) && asked.waitForFinished(15000);
    if (!answered)
        asked.kill();
    // The space after the name is part of the test, so a program whose name merely begins the same
    // way is refused.
    if (!answered || asked.exitStatus() != QProcess::NormalExit || asked.exitCode() != 0
        || !asked.readAllStandardOutput().startsWith(ClientName + ' ')) {
        // Gives a killed program a moment to end before its file is removed by copyOver().
        asked.waitForFinished(1000);
        *error = QStringLiteral("File %1 bukan program Lumbara Enterprise yang utuh (%2)")
                     .arg(shown,
                          answered ? QString::fromLocal8Bit(asked.readAllStandardError()).trimmed()
                                   : asked.errorString());
        return false;
    }
    return true;
}

bool Tfupdate::copyOver(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("File %1 tidak ditemukan atau tidak dapat dibaca")
                     .arg(QDir::toNativeSeparators(source));
        return false;
    }
    const QFileInfo to(target);
    // The copy is made in the target's own folder because a rename replaces a file in one step
    // only within one file system. The pointer lets the file object be destroyed halfway through;
    // until then, an early return deletes the unfinished copy.
    auto part = std::make_unique<QTemporaryFile>(
        to.absoluteDir().filePath(QStringLiteral(".") + to.fileName() + QStringLiteral(".XXXXXX")));
    if (!part->open()) {
        *error = QStringLiteral("Folder %1 tidak dapat ditulis: %2")
                     .arg(QDir::toNativeSeparators(to.absolutePath()), part->errorString());
        return false;
    }
    // Fed with the same bytes that are written, so the digest belongs to the copy and the source
    // need not be read a second time.
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            *error = QStringLiteral("File %1 tidak dapat dibaca: %2")
                         .arg(QDir::toNativeSeparators(source), in.errorString());
            return false;
        }
        if (n == 0)
            break;
        sha256.addData(QByteArrayView(buffer, n));
        if (part->write(buffer, n) != n) {
            *error = QStringLiteral("File %1 tidak dapat ditulis: %2")
                         .arg(QDir::toNativeSeparators(part->fileName()), part->errorString());
            return false;
        }
    }
    // flush() empties Qt's buffer and fsync() the system's. Both come before the rename, so that a
    // power cut does not leave the client's name on a file whose contents never reached the disk.
    if (!part->flush() || ::fsync(part->handle()) != 0) {
        *error = QStringLiteral("File %1 tidak dapat ditulis: %2")
                     .arg(QDir::toNativeSeparators(part->fileName()), part->errorString());
        return false;
    }
    // A program: readable and runnable by all, as the client it replaces.
    part->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                         | QFileDevice::ExeOther);
    // The copy is let go of entirely (a file still open for writing cannot be run) and removed
    // here unless it replaced the client.
    const QString copy = part->fileName();
    // The order matters: the name is read while the object exists, and automatic removal is turned
    // off before reset(), which would otherwise delete the copy. From here on the guard below does
    // the removing.
    part->setAutoRemove(false);
    part.reset();
    bool replaced = false;
    const auto removeCopy = qScopeGuard([&] {
        if (!replaced)
            QFile::remove(copy);
    });
    // Only a whole program of this system replaces the client: what was copied is checked,
    // not the shared folder's file, which may change meanwhile.
    if (!isWholeClient(copy, source, sha256.result(), error))
        return false;
    std::error_code failed;
    // QFile::rename() refuses when the new name exists, while this call replaces the old client.
    // With the error code passed in, a failure is reported there and not thrown.
    std::filesystem::rename(QFile::encodeName(copy).toStdString(),
                            QFile::encodeName(to.absoluteFilePath()).toStdString(), failed);
    if (failed) {
        *error
            = QStringLiteral("File %1 tidak dapat diganti: %2")
                  .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(failed.message()));
        return false;
    }
    // Turns the guard off, since the copy now bears the client's name.
    replaced = true;
    return true;
}

bool Tfupdate::isRunning(const QString &file)
{
    // The links in /proc hold resolved paths, so the file's path is resolved too. A file that does
    // not exist gives an empty path and counts as not running; without that return, it would equal
    // the empty target of a link that cannot be read.
    const QString wanted = QFileInfo(file).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool numeric = false;
        QFileInfo(dir).fileName().toLongLong(&numeric);
        // Only folders named by a number are processes; others, such as /proc/sys, are skipped.
        if (numeric && QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

void Tfupdate::waitForClientEnd()
{
    // The client ends itself right after starting the updater; one still open (or a second
    // one) is waited for, so the copy never meets a running client.
    if (!isRunning(targetFile()))
        return;
    m_panel->setText(QStringLiteral("Menunggu program ditutup ..."));
    // A local event loop keeps the window painted and "Batal" usable while the timer looks again
    // every 200 ms. It ends once no client runs from the target file or batal() has set
    // m_cancelled.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_cancelled || !isRunning(targetFile()))
            loop.quit();
    });
    poll.start(200);
    loop.exec();
    m_panel->setText(QStringLiteral("Update"));
}

void Tfupdate::update()
{
    // Disabled before any waiting, because the event loops below still deliver clicks and a second
    // one would start another update inside the first.
    m_update->setEnabled(false);
    waitForClientEnd();
    // batal() has already started the client and emitted finished(), so going on would do both
    // twice.
    if (m_cancelled)
        return;
    if (m_lokasi.trimmed().isEmpty()) {
        // Not a folder "update" at the root of the disk.
        prompt().warning(failedText(QStringLiteral("folder update belum diisi (tlokasi baris 1)")));
    } else if (m_installer.isSet()) {
        installPackage();
    } else {
        QString error;
        if (!copyOver(sourceFile(m_lokasi), targetFile(), &error))
            prompt().warning(failedText(error));
    }
    // Reached after success and after each warning above, so a failed update still leaves the user
    // with a running program.
    startClient();
    emit finished();
}

void Tfupdate::installPackage()
{
    const QString package = newestPackage(m_lokasi);
    if (package.isEmpty()) {
        prompt().warning(
            failedText(QStringLiteral("folder %1 tidak berisi paket %2*.deb")
                           .arg(QDir::toNativeSeparators(updateFolder(m_lokasi)), PackagePrefix)));
        return;
    }
    m_panel->setText(QStringLiteral("Memasang %1 ...").arg(QFileInfo(package).fileName()));
    // Installing takes a while: the window keeps repainting meanwhile.
    QProcess install;
    QEventLoop loop;
    connect(&install, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that fails to start never emits finished(), so this signal has to end the loop.
    // Other errors, such as a crash, are followed by finished().
    connect(&install, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    install.start(m_installer.program, m_installer.arguments + QStringList {package});
    // If starting has already failed inside start(), the quit() came before the loop ran and was
    // lost; entering the loop then would wait forever.
    if (install.state() != QProcess::NotRunning)
        loop.exec();
    m_panel->setText(QStringLiteral("Update"));
    const QString said = QString::fromLocal8Bit(install.readAllStandardError()).trimmed();
    // Handled apart from the codes below, since a program that never ran has no exit code.
    if (install.error() == QProcess::FailedToStart) {
        prompt().warning(failedText(QStringLiteral("%1 tidak dapat dijalankan: %2")
                                        .arg(m_installer.program, install.errorString())));
        return;
    }
    // A crashed installer has no meaningful exit code; -1 sends it to the default case.
    const int code = install.exitStatus() == QProcess::NormalExit ? install.exitCode() : -1;
    switch (code) {
    case 0:
        return;
    case 3: // that version is installed already
        prompt().information(QStringLiteral("Program sudah versi terbaru.\r\n") + said);
        return;
    case 126:
    case 127: // pkexec: not allowed (the user is not in the group "lumbara") or dismissed
        prompt().warning(
            failedText(QStringLiteral("pemasangan tidak diizinkan; pengguna ini harus anggota grup "
                                      "lumbara.\r\n")
                       + said));
        return;
    default:
        // The installer's own error output is preferred, and Qt's description fills in when it
        // wrote none.
        prompt().warning(failedText(said.isEmpty() ? install.errorString() : said));
    }
}

void Tfupdate::batal()
{
    // Seen by the timer in waitForClientEnd() at its next turn, within about 200 ms, after which
    // update() returns without installing.
    m_cancelled = true;
    startClient();
    emit finished();
}

// The client is started detached, so it outlives the updater, and it gets the updater's folder as
// its working directory.
void Tfupdate::startClient()
{
    // Not waited for; a client that cannot be started ends the updater all the same.
    QProcess::startDetached(targetFile(), {}, m_folder);
}

} // namespace lumbara
