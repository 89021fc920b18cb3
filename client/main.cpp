#include "clientsetup.h"
#include "fmain.h"
#include "fmodul.h"
#include "fotoritasuser.h"
#include "mastercommands.h"

#include <QApplication>

// Each subsystem registers the windows of its commands here (see commands.h), e.g.
// lumbara::registerMasterCommands(); a command without a registered window stays disabled.
static void registerWindows() { }

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumbaraEnterprise"));
    lumbara::setUpClient();
    registerWindows();

    lumbara::Tfmodul modul;
    lumbara::Tfmain fmain(modul);
    // "Update " ends the client at once, whatever windows are open.
    QObject::connect(&fmain, &lumbara::Tfmain::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    fmain.start();
    return app.exec();
}
