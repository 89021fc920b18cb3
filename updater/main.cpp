// lumbaraupd: refreshes the client from the shared update folder and starts it again.
// This build does the restart only; copying the new client comes with the updater's window.
#include <QApplication>
#include <QDir>
#include <QProcess>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    // The client ended itself before starting us; bring it back from the same folder.
    QProcess::startDetached(QDir(folder).filePath(QStringLiteral("LumbaraEnterprise")), {}, folder);
    return 0;
}
