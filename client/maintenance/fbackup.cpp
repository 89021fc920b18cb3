#include "maintenance/fbackup.h"

#include "context/windowcontext.h"
#include "widgets/connectguarded.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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

QString Tfbackup::proposedFile(const QString &exeFolder, const QDate &day)
{
    return QDir(exeFolder).filePath(QStringLiteral("backup/backup_")
                                    + day.toString(QStringLiteral("dd-MM-yy")));
}

void Tfbackup::browse()
{
    const QString proposed = proposedFile(m_context.exeFolder(), QDate::currentDate());
    // The dialog opens in the folder it proposes.
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    openFileDialog(true, proposed);
}

void Tfbackup::backup()
{
    const QString path = QDir::fromNativeSeparators(location()->text().trimmed());
    if (path.isEmpty())
        return;
    output()->clear();
    const QFileInfo target(path);
    QDir().mkpath(target.absolutePath());
    // Beside the target, so that the rename stays on one file system.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName()
                                                      + QStringLiteral(".XXXXXX")));
    if (!part.open()) {
        appendLine(QStringLiteral("File %1 tidak dapat ditulis: %2")
                       .arg(QDir::toNativeSeparators(path), part.errorString()));
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    part.close();

    const ServerSettings s = m_context.server();
    QStringList arguments = serverArguments();
    arguments << QStringLiteral("-F") << QStringLiteral("c") << QStringLiteral("-b")
              << QStringLiteral("-v") << QStringLiteral("-f") << part.fileName()
              << QStringLiteral("--") << s.database;
    if (!runTool(QStringLiteral("pg_dump"), arguments)) {
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error) {
        appendLine(
            QStringLiteral("File %1 tidak dapat ditulis: %2")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.message())));
        appendLine(QStringLiteral("Backup Gagal ......!"));
        return;
    }
    part.setAutoRemove(false);
    appendLine(QStringLiteral("Backup Sukses ......!"));
}

} // namespace lumbara
