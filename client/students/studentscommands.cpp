/*
 * Ties command names to functions that build the student windows. A window is built only when its
 * function is called with a context and a parent, and every call returns a newly allocated dialog.
 * The import window and two of the lists are shared classes shaped by a description, while the
 * other four windows have classes of their own.
 */
#include "students/studentscommands.h"

#include "context/commands.h"
#include "students/fdaftardapursiswa.h"
#include "students/fdaftarsiswa.h"
#include "students/fdaftarsiswamutasi.h"
#include "students/finputdatasiswa.h"
#include "students/fnaikkelas.h"
#include "students/fsdapur.h"
#include "students/studentimport.h"

namespace lumbara {

void registerStudentsCommands()
{
    registerCommand(QStringLiteral("AdvToolBar8"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        // The description is fetched inside the function, so it is built at the
                        // first opening and not at registration.
                        return new ImportWindow(context, studentImport(), parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar9"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new PersonList(context, studentListMember(), parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar10"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfdaftarsiswa(context, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar11"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        // The same class as for AdvToolBar9; only the description passed in makes
                        // it another list.
                        return new PersonList(context, transferListMember(), parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar52"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfnaikkelas(context, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar46"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfsdapur(context, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar43"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfdaftardapursiswa(context, parent);
                    });
}

} // namespace lumbara
