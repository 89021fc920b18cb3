#include "shell/clientsetup.h"

#include "widgets/prompt.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

namespace lumbara {

void setUpClient()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    QApplication::setApplicationDisplayName(QStringLiteral("Lumbara Enterprise"));
    // Without a desktop session Qt finds no theme; the project installs Adwaita.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    installStandardErrorBox();
}

} // namespace lumbara
