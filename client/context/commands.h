#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace lumbara {

class WindowContext;

// The one registry through which the main window opens its command windows. A subsystem
// registers a factory for each command it implements, keyed by the command's component name:
// the ribbon toolbar ("AdvToolBar5") or the quick-access button (QuickBackup, QuickRestore,
// QuickThnPelajaran). The main window creates the window with the factory, opens it through
// openModal() (modal.h) and the window is destroyed when it closes. A command without a
// factory stays visible but disabled.
//
// The factory gets the window context (session, shared lists, report datasets, SMS, the
// commands) and the parent; the window takes what it needs from the context and nothing
// from the main window.
//
// Register before the main window is created; Tfmain::refreshCommands() re-reads the
// registry for commands registered later.
using CommandFactory = std::function<QDialog *(WindowContext &context, QWidget *parent)>;

inline constexpr const char *QuickBackup = "btnBackup";
inline constexpr const char *QuickRestore = "btnRestore";
inline constexpr const char *QuickThnPelajaran = "btnThnPelajaran";

void registerCommand(const QString &command, CommandFactory factory);
void unregisterCommand(const QString &command);
bool hasCommand(const QString &command);
CommandFactory commandFactory(const QString &command);

} // namespace lumbara
