#include "maintenance/toolrunner.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>

namespace lumbara {

ToolRunner::ToolRunner(QObject *parent)
    : QObject(parent)
{ }

QString ToolRunner::findTool(const QString &tool, const QString &folder)
{
    if (!folder.isEmpty()) {
        const QFileInfo own(QDir(folder).filePath(tool));
        if (own.isFile() && own.isExecutable())
            return own.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(tool);
}

bool ToolRunner::run(const QString &tool, const QStringList &arguments, const QString &folder,
                     const QString &password, const Sink &sink)
{
    const QString program = findTool(tool, folder);
    if (program.isEmpty()) {
        sink(QStringLiteral("Failed."));
        return false;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(folder).isDir() ? folder
                                                          : QFileInfo(program).absolutePath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The tool reads no input: one waiting for a password on the terminal would never end.
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the configured password counts, never a password file lying around.
    env.insert(QStringLiteral("PGPASSFILE"), QProcess::nullDevice());
    env.insert(QStringLiteral("PGPASSWORD"), password);
    // The server's messages come back as UTF-8, the encoding the output box decodes.
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(env);

    // Output is bytes of UTF-8; a character split between two reads is kept for the next one.
    QStringDecoder decoder(QStringDecoder::Utf8);
    auto drain = [&] {
        char buffer[ChunkSize];
        for (;;) {
            const qint64 n = process.read(buffer, ChunkSize);
            if (n <= 0)
                break;
            const QString text = decoder.decode(QByteArrayView(buffer, n));
            if (!text.isEmpty())
                sink(text);
        }
    };

    QEventLoop loop;
    bool failedToStart = false;
    connect(&process, &QProcess::readyRead, &loop, drain);
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    connect(&process, &QProcess::started, this, [&] { emit started(process.processId()); });

    m_running = true;
    process.start();
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();
    m_running = false;
    if (failedToStart) {
        sink(QStringLiteral("Failed."));
        return false;
    }
    drain();
    const QString rest = decoder.decode(QByteArrayView());
    if (!rest.isEmpty())
        sink(rest);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace lumbara
