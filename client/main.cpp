#include "clientwindows.h"
#include "data/allocatorsetting.h"
#include "shell/clientsetup.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"

#include <QApplication>

int main(int argc, char **argv)
{
    lumbara::setUpAllocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumbaraEnterprise"));
    lumbara::setUpClient();
    // A command without a registered window stays visible but disabled.
    lumbara::registerAllWindows();

    lumbara::Tfmodul modul;
    lumbara::Tfmain fmain(modul);
    // "Update " ends the client at once, whatever windows are open.
    QObject::connect(&fmain, &lumbara::Tfmain::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    fmain.start();
    return app.exec();
}
