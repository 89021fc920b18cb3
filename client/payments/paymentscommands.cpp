/*
 * Ties three toolbar command names to functions that each create the matching payment window.
 */
#include "payments/paymentscommands.h"

#include "context/commands.h"
#include "payments/fspembayaran.h"
#include "payments/fspembayaranpersiswa.h"
#include "payments/ftransaksipembayaran.h"

namespace lumbara {

// Registering creates no window: each function captures nothing and builds a new dialog every time
// it is called, from the context and parent it is given then. The names are the keys under which
// the commands are registered.
void registerPaymentsCommands()
{
    registerCommand(QStringLiteral("AdvToolBar35"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfspembayaran(context, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar41"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tfspembayaranpersiswa(context, parent);
                    });
    registerCommand(QStringLiteral("AdvToolBar12"),
                    [](WindowContext &context, QWidget *parent) -> QDialog * {
                        return new Tftransaksipembayaran(context, parent);
                    });
}

} // namespace lumbara
