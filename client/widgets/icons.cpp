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
    return b;
}

} // namespace lumbara
