/*
 * Turns the table of reference editors into command factories that build a window on demand, and
 * adds two commands that open one identity dialog in different modes.
 */
#include "master/mastercommands.h"

#include "context/commands.h"
#include "master/fidentitas.h"
#include "master/fmasteredit.h"

namespace lumbara {

void registerMasterCommands()
{
    for (const MasterMember &m : masterMembers()) {
        // Copied by value because the factory runs long after this loop; it looks the member up
        // again by form.
        const QString form = m.form;
        registerCommand(m.command, [form](WindowContext &context, QWidget *parent) -> QDialog * {
            return new Tfmasteredit(context, *masterMember(form), parent);
        });
    }
    registerCommand(QStringLiteral("AdvToolBar50"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfidentitas(context, Tfidentitas::Sekolah, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar27"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfidentitas(context, Tfidentitas::Yayasan, parent);
                    });
}

} // namespace lumbara
