#include "clientwindows.h"
#include "data/allocatorsetting.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Answered before any window or display is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("LumbaraEnterprise %s\n", LUMBARA_VERSION);
        return 0;
    }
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
