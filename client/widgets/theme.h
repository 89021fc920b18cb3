#pragma once

#include <QColor>

// The colours of the client's windows, by what they colour. Widgets take their colours from
// here rather than writing them where they paint.
namespace lumbara::theme {

// Every other grid row (colour value 14408667 of the old grids).
inline const QColor GridAlternateRow {0xDB, 0xDB, 0xDB};
// The footer row under a grid.
inline const QColor GridFooterFill {0xE8, 0xEE, 0xF6};

// The header strip of every window: a light blue fall from top to bottom.
inline const QColor HeaderTop {0xF4, 0xF8, 0xFD};
inline const QColor HeaderBottom {0xD9, 0xE6, 0xF5};
inline const QColor HeaderSubtitle {0x3C, 0x4A, 0x5C};

// The thin rule between the parts of a window (under the header, over a footer or a
// button row).
inline const QColor FrameRule {0x9A, 0xB3, 0xD5};
// The button row at the bottom of a window.
inline const QColor ButtonRowFill {0xEE, 0xF3, 0xFA};

// The report preview: the desk the page lies on and the page's shadow.
inline const QColor PreviewDesk {0x80, 0x80, 0x80};
inline const QColor PreviewShadow {0x40, 0x40, 0x40};

} // namespace lumbara::theme
