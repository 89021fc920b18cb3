// lumbaraupd: refreshes the client from the shared update folder and starts it again.
#include "fupdate.h"

#include "widgets/clientsetup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumbaraupd"));
    lumbara::setUpClient();
    lumbara::Tfupdate window(QCoreApplication::applicationDirPath());
    QObject::connect(&window, &lumbara::Tfupdate::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Closing the window by its title bar ends the updater without starting the client.
    QObject::connect(&window, &QDialog::rejected, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.start();
    return app.exec();
}
