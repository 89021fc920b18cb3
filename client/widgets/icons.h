#pragma once

#include <QIcon>
#include <QStyle>

namespace lumbara {

// An icon of the desktop's theme, or the style's standard icon when the theme lacks it.
QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback);

} // namespace lumbara
