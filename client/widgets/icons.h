#pragma once

#include <QIcon>
#include <QStyle>

class QPushButton;
class QWidget;

namespace lumbara {

// An icon of the desktop's theme, or the style's standard icon when the theme lacks it.
QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback);

// A push button of a window's button row: caption, themed icon and its component name. It
// does not press itself on Enter (see QPushButton::autoDefault); a window's setDefault does.
QPushButton *themedButton(QWidget *parent, const char *objectName, const QString &text,
                          const char *icon, QStyle::StandardPixmap fallback);

} // namespace lumbara
