#include "widgets/icons.h"

#include <QApplication>
#include <QPushButton>

namespace lumbara {

QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback)
{
    // One look into the theme (asking first whether it has the icon looks twice).
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QPushButton *themedButton(QWidget *parent, const char *objectName, const QString &text,
                          const char *icon, QStyle::StandardPixmap fallback)
{
    auto *b = new QPushButton(themedIcon(icon, fallback), text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    // Enter belongs to the input it is typed in (a search box, a scanned card code): no button
    // of a window presses itself on Enter unless the window makes it the default.
    b->setAutoDefault(false);
    return b;
}

} // namespace lumbara
