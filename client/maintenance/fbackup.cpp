#include "maintenance/fbackup.h"

#include "context/windowcontext.h"
#include "widgets/connectguarded.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace lumbara {

Tfbackup::Tfbackup(WindowContext &context, QWidget *parent)
    : DatabaseToolWindow(context, "fbackup", QStringLiteral("Backup Database"),
                         QStringLiteral("Untuk Backup Database"), "btnBackup",
                         QStringLiteral("Backup"), parent)
{
    connectGuarded(browseButton(), this, &Tfbackup::browse);
    connectGuarded(actionButton(), this, &Tfbackup::backup);
}

namespace {

// Why a folder or file could not be written, in the user's words where the cause is a common
// one, else as the system says it.
QString writeFailure(const std::error_code &error)
{
    // Comparing with std::errc matches by meaning, not by number, so a system code from
    // std::filesystem and the generic code that backup() builds itself both land here.
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("tidak ada izin menulis di sana (pilih folder lain, atau atur "
                              "\"backupdir\" di config.ini)");
    if (error == std::errc::read_only_file_system)
        return QStringLiteral("media itu hanya dapat dibaca");
    if (error == std::errc::no_space_on_device)
        return QStringLiteral("disk penuh");
    return QString::fromLocal8Bit(error.message());
}

// Makes the folder and its parents; empty when it stands, else the reason it does not.
QString makeFolder(const QString &folder)
{
    std::error_code error;
    // A folder that already exists is no error, but the call then returns false, so the result is
    // judged by the error code and not by the return value.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    return error ? writeFailure(error) : QString();
}

} // namespace

QString Tfbackup::proposedFolder(const QString &exeFolder, const QString &configured)
{
    // A setting of blanks only counts as not set.
    if (!configured.trimmed().isEmpty())
        return QDir::cleanPath(QDir::fromNativeSeparators(configured.trimmed()));
    const QFileInfo beside(QDir(exeFolder).filePath(QStringLiteral("backup")));
    // An existing "backup" folder is judged by its own rights, a missing one by those of its
    // parent, where it would have to be made.
    if (beside.isDir() ? beside.isWritable() : QFileInfo(exeFolder).isWritable())
        return beside.absoluteFilePath();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Backup Lumbara"));
}

QString Tfbackup::proposedFile(const QString &folder, const QDate &day)
{
    // Day first with a two-digit year: 5 March 2024 gives "backup_05-03-24". A second backup on
    // the same day is proposed under the same name.
    return QDir(folder).filePath(QStringLiteral("backup_")
                                 + day.toString(QStringLiteral("dd-MM-yy")));
}

void Tfbackup::browse()
{
    const QString folder = proposedFolder(m_context.exeFolder(), m_context.server().backupFolder);
    // The dialog opens in the folder it proposes (when it can be made; else where it can).
    makeFolder(folder);
    openFileDialog(true, proposedFile(folder, QDate::currentDate()));
}

void Tfbackup::backup()
{
    const QString path = QDir::fromNativeSeparators(location()->text().trimmed());
    if (path.isEmpty())
        return;
    output()->clear();
    const QFileInfo target(path);
    const QString folderFailure = makeFolder(target.absolutePath());
    if (!folderFailure.isEmpty()) {
        appendLine(QStringLiteral("Folder %1 tidak dapat dibuat: %2")
                       .arg(QDir::toNativeSeparators(target.absolutePath()), folderFailure));
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    // Beside the target, so that the rename stays on one file system.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName()
                                                      + QStringLiteral(".XXXXXX")));
    if (!part.open()) {
        const bool allowed = QFileInfo(target.absolutePath()).isWritable();
        appendLine(
            QStringLiteral("File %1 tidak dapat ditulis: %2")
                .arg(QDir::toNativeSeparators(path),
                     allowed ? part.errorString()
                             : writeFailure(std::make_error_code(std::errc::permission_denied))));
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    part.close();

    const ServerSettings s = m_context.server();
    QStringList arguments = serverArguments();
    // Row security keeps each school's rows to its people: the super-user's session reaches
    // every school, so the dump holds every row (without the option pg_dump refuses to run).
    arguments << QStringLiteral("-F") << QStringLiteral("c") << QStringLiteral("-b")
              << QStringLiteral("--enable-row-security") << QStringLiteral("-v")
              << QStringLiteral("-f") << part.fileName() << QStringLiteral("--") << s.database;
    if (!runTool(QStringLiteral("pg_dump"), arguments)) {
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error) {
        appendLine(QStringLiteral("File %1 tidak dapat ditulis: %2")
                       .arg(QDir::toNativeSeparators(path), writeFailure(error)));
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    part.setAutoRemove(false);
    appendLine(QStringLiteral("Backup Sukses ......!"));
}

} // namespace lumbara
