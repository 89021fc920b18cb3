#pragma once

#include "maintenance/toolwindow.h"

namespace lumbara {

// "Restore Database": loads a backup archive with pg_restore into the restore database of the
// settings ("dbtes" unless config.ini names another in "dbrestore"). A target that exists is
// replaced only after the user agreed: it is dropped and made anew, so the archive goes into
// an empty database and the restore ends without errors. pg_restore runs in one transaction,
// so a failed restore leaves the new database empty rather than half filled.
class Tfrestore : public DatabaseToolWindow
{
    Q_OBJECT
public:
    explicit Tfrestore(WindowContext &context, QWidget *parent = nullptr);

    void browse();
    void restore();
};

} // namespace lumbara
