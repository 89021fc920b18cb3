#include "master/mastercommands.h"

#include "master/fidentitas.h"
#include "master/fmasteredit.h"
#include "shell/commands.h"

namespace lumbara {

void registerMasterCommands()
{
    for (const MasterMember &m : masterMembers()) {
        const QString form = m.form;
        registerCommand(m.command, [form](QWidget *parent) -> QDialog * {
            return new Tfmasteredit(*masterMember(form), parent);
        });
    }
    registerCommand(QStringLiteral("AdvToolBar50"), [](QWidget *parent) -> QDialog * {
        return new Tfidentitas(Tfidentitas::Sekolah, parent);
    });
    registerCommand(QStringLiteral("AdvToolBar27"), [](QWidget *parent) -> QDialog * {
        return new Tfidentitas(Tfidentitas::Yayasan, parent);
    });
}

} // namespace lumbara
