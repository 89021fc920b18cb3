/*
 * Maps command names to window factories in one process-wide table, built on first use and reached
 * through registry().
 */
#include "context/commands.h"

#include <QHash>

namespace lumbara {

namespace {
QHash<QString, CommandFactory> &registry()
{
    static QHash<QString, CommandFactory> r;
    return r;
}
} // namespace

void registerCommand(const QString &command, CommandFactory factory)
{
    // Registering a name again replaces its factory; an empty factory removes the entry.
    if (factory)
        registry().insert(command, std::move(factory));
    else
        registry().remove(command);
}

void unregisterCommand(const QString &command)
{
    registry().remove(command);
}

bool hasCommand(const QString &command)
{
    return registry().contains(command);
}

CommandFactory commandFactory(const QString &command)
{
    // An unknown name gives an empty factory, so test it before calling.
    return registry().value(command);
}

} // namespace lumbara
