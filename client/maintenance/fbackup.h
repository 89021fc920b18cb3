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

    // The file "Browse" proposes on a day: "backup_dd-mm-yy" in the folder "backup" beside the
    // client.
    static QString proposedFile(const QString &exeFolder, const QDate &day);

    void browse();
    void backup();
};

} // namespace lumbara
