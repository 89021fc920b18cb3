/*
 * Ties three menu commands to the backup, restore and audit trail windows by registering a factory
 * for each, so a window is built only when its factory is called.
 */
#include "maintenance/maintenancecommands.h"

#include "context/commands.h"
#include "maintenance/fbackup.h"
#include "maintenance/fjejakaudit.h"
#include "maintenance/frestore.h"

namespace lumbara {

void registerMaintenanceCommands()
{
    registerCommand(QString::fromLatin1(QuickBackup),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfbackup(context, parent);
                    });
    registerCommand(QString::fromLatin1(QuickRestore),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfrestore(context, parent);
                    });
    // The window keeps a reference to the context, so the context must outlive it.
    registerCommand(QStringLiteral("AdvToolBar53"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfjejakaudit(context, parent);
                    });
}

} // namespace lumbara
