#include "widgets/clientsetup.h"

#include "widgets/fonts.h"
#include "widgets/keyboard.h"
#include "widgets/prompt.h"
#include "widgets/qtindonesian.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

namespace lumbara {

void setUpClient()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // No application display name: on X11 Qt appends it to every window title ("Login —
    // Lumbara Enterprise"), and the titles are the system's own.
    //
    // Qt's own file dialog rather than the desktop's, so that it speaks Indonesian like the
    // rest of the client (Qt's texts come from QtIndonesian).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (!qApp->findChild<QTranslator *>(QStringLiteral("qtIndonesian"), Qt::FindDirectChildrenOnly))
        QCoreApplication::installTranslator(new QtIndonesian(qApp));
    // Without a desktop session Qt finds no theme; the project installs Adwaita.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The interface's own face rather than the one fontconfig finds on this machine.
    QApplication::setFont(interfaceFont());
    installStandardErrorBox();
    installKeyboardButtons();
}

} // namespace lumbara
