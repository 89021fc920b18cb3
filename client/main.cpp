#include <QApplication>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    QMainWindow w;
    w.setObjectName(QStringLiteral("fmain"));
    w.setWindowTitle(QStringLiteral("Lumbara Enterprise Yayasan [Client]"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
