/*
 * Puts the billing dialogs on the command list, each under its command name with a function that
 * creates it, so a command can be run by name without knowing the dialog's class.
 */
#include "billing/billingcommands.h"

#include "billing/flaporankeuangandapur.h"
#include "billing/flaporanpembayaran.h"
#include "billing/fringkasan.h"
#include "billing/ftagihanperiswa.h"
#include "billing/ftutupkasir.h"
#include "context/commands.h"

namespace lumbara {

void registerBillingCommands()
{
    // The function captures nothing: context and parent arrive when the command runs. It returns a
    // new dialog without showing it.
    registerCommand(QStringLiteral("AdvToolBar13"), [](WindowContext &c, QWidget *p) -> QDialog * {
        return new Tflaporanpembayaran(c, p);
    });
    registerCommand(QStringLiteral("AdvToolBar30"), [](WindowContext &c, QWidget *p) -> QDialog * {
        return new Tftagihanperiswa(c, p);
    });
    registerCommand(QStringLiteral("AdvToolBar45"), [](WindowContext &c, QWidget *p) -> QDialog * {
        return new Tflaporankeuangandapur(c, p);
    });
    registerCommand(QStringLiteral("AdvToolBar54"), [](WindowContext &c, QWidget *p) -> QDialog * {
        return new Tftutupkasir(c, p);
    });
    registerCommand(QStringLiteral("AdvToolBar55"), [](WindowContext &c, QWidget *p) -> QDialog * {
        return new Tfringkasan(c, p);
    });
}

} // namespace lumbara
