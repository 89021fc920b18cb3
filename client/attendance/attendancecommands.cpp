/*
 * Registers four commands, pairing each command name with a function that builds one dialog.
 * Registration itself opens nothing: a window is made when its function is called, with the
 * context and parent passed in then.
 */
#include "attendance/attendancecommands.h"

#include "attendance/fcetakabsensiharian.h"
#include "attendance/fcetakrekapabsensiguru.h"
#include "attendance/finputdataguru.h"
#include "attendance/teacherimport.h"
#include "context/commands.h"

namespace lumbara {

void registerAttendanceCommands()
{
    registerCommand(QStringLiteral("AdvToolBar21"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new ImportWindow(context, teacherImport(), parent);
                    });
    // teacherListMember() and teacherImport() return references to static data, so repeated calls
    // share one description while each call gets a window of its own.
    registerCommand(QStringLiteral("AdvToolBar25"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new PersonList(context, teacherListMember(), parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar26"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfcetakabsensiharian(context, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar44"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfcetakrekapabsensiguru(context, parent);
                    });
}

} // namespace lumbara
