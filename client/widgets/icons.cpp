#include "widgets/icons.h"

#include <QApplication>
#include <QPushButton>

namespace lumbara {

QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback)
{
    const QString n = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(n))
        return QIcon::fromTheme(n);
    return QApplication::style()->standardIcon(fallback);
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
