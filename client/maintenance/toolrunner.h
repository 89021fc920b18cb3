#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumbara {

// Runs one of the database server's command-line tools (pg_dump, pg_restore, createdb ...) and
// hands its console output to a sink as it arrives, while the window keeps painting.
//
// The tool is started directly with its arguments as a list (no shell), with standard output
// and standard error merged. The password reaches it in the child's environment (PGPASSWORD),
// never on its command line or in a file.
class ToolRunner : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QString &chunk)>;

    // The largest piece of output handed to the sink at once.
    static constexpr qint64 ChunkSize = 255;

    explicit ToolRunner(QObject *parent = nullptr);

    // Finds the tool: the given folder first (a client installed with its own tools), then the
    // program search path. Empty when it is nowhere.
    static QString findTool(const QString &tool, const QString &folder);

    // Runs the tool and waits for it to end, processing events meanwhile. True only when it
    // started and ended with exit code 0. A tool that cannot be found or started sends
    // "Failed." to the sink.
    bool run(const QString &tool, const QStringList &arguments, const QString &folder,
             const QString &password, const Sink &sink);

    bool isRunning() const { return m_running; }

signals:
    // The tool has started (its process id); tests read its command line here.
    void started(qint64 pid);

private:
    bool m_running = false;
};

} // namespace lumbara
