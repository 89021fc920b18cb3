#pragma once

#include "context/sessioncontext.h"
#include "context/sharedlists.h"

#include <QString>

namespace lumbara {

class Dataset;

// Where the database is, as the backup and restore windows hand it to the server's tools.
struct ServerSettings
{
    QString host;
    QString port;
    QString user;
    QString password;
    QString database;
    // Where a restore goes: a database of its own, never the one in use.
    QString restoreDatabase;
    // Where "Backup Database" proposes its files (key "backupdir"); empty: the window chooses.
    QString backupFolder;
};

// Everything a command window shares with the rest of the client, handed to it by the
// command factory. A window takes these and nothing else: it never includes the main window
// or walks its widgets, so it can be opened in a test on any context.
class WindowContext
{
public:
    virtual ~WindowContext() = default;

    // The school, year and user of the current login (zeros before the first login).
    virtual const SessionContext &session() const = 0;
    // The data module's shared lookup lists.
    virtual SharedLists &lists() = 0;
    // Report datasets of the session: the current user's tuser row (frxuser, the clerk on
    // every report) and the letterhead row of qrkop for the session's school (frxkop).
    virtual Dataset &reportUser() = 0;
    virtual Dataset &reportLetterhead() = 0;
    // Sends one payment notice over the SMS link; raises an error when the link is down.
    virtual void sendSms(const QString &text) = 0;
    // Opens another command's window (as its ribbon button would); false when the command
    // has no window.
    virtual bool runCommand(const QString &command) = 0;
    // Whether the connection answers. One that stopped answering is opened once more; when
    // that fails too "Koneksi Database Terputus" is shown and the client is not connected.
    virtual bool isConnected() = 0;
    // The client's own folder, ending with a separator (photos, the updater).
    virtual QString exeFolder() const = 0;
    // The connection as configured (backup and restore).
    virtual ServerSettings server() const = 0;
};

} // namespace lumbara
