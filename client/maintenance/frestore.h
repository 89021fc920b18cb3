#pragma once

#include "maintenance/toolwindow.h"

namespace lumbara {

// "Restore Database": loads a backup archive with pg_restore into the restore database of the
// settings ("dbtes" unless config.ini names another in "dbrestore").
//
// A backup file is not trusted. pg_restore first reads its table of contents (--list), so a
// file that is no archive is refused before the server is touched. The archive then goes into
// a new database of a name of its own, in one transaction, owned by the login of the settings
// (--no-owner): whatever the archive runs, it runs with that login's rights only, and a failed
// restore leaves nothing but that database, which is dropped again. Only a complete restore
// takes the target's name, after the user agreed to replace a target that exists; the old
// target moves aside in the same transaction and is dropped after. The server refuses while
// anyone works in the target, and the target then stays as it was.
class Tfrestore : public DatabaseToolWindow
{
    Q_OBJECT
public:
    explicit Tfrestore(WindowContext &context, QWidget *parent = nullptr);

    void browse();
    void restore();

private:
    // Gives the restored database the target's name; an existing target moves to `aside` in
    // the same transaction. False, with the reason in the box, when the server refuses.
    bool takeTargetName(const QString &restored, const QString &target, const QString &aside);
    bool dropDatabase(const QString &name);
};

} // namespace lumbara
