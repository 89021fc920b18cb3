#pragma once

#include "maintenance/toolwindow.h"

#include <QDate>

namespace lumbara {

// "Backup Database": writes the connected database with pg_dump into a custom-format archive.
// The archive is written under a temporary name beside the chosen file and renamed to it only
// when pg_dump ended well, so a failed run leaves no half file (and keeps an older backup of
// that name).
class Tfbackup : public DatabaseToolWindow
{
    Q_OBJECT
public:
    explicit Tfbackup(WindowContext &context, QWidget *parent = nullptr);

    // The folder backups are proposed in: the setting "backupdir" when there is one; else
    // "backup" beside the client when the client's folder can take it (a client run from its
    // own folder, as the Part has it); else "Backup Lumbara" in the user's documents (an
    // installed client lives where its users cannot write).
    static QString proposedFolder(const QString &exeFolder, const QString &configured);
    // The file "Browse" proposes on a day: "backup_dd-mm-yy" in that folder.
    static QString proposedFile(const QString &folder, const QDate &day);

    void browse();
    void backup();
};

} // namespace lumbara
