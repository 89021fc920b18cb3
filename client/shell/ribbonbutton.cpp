/*
 * Draws a fixed-size tool button with its icon above a caption meant for two lines. sizeHint() and
 * paintEvent() build on the same IconSize, Pad and 4-pixel gap, so a change to the layout must be
 * made in both.
 */
#include "shell/ribbonbutton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lumbara {

namespace {
constexpr int IconSize = 32;
constexpr int Pad = 4;
} // namespace

RibbonButton::RibbonButton(QWidget *parent)
    : QToolButton(parent)
{
    setIconSize(QSize(IconSize, IconSize));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RibbonButton::sizeHint() const
{
    // The narrowest width at which the caption fits on two lines.
    const QFontMetrics fm = fontMetrics();
    const int twoLines = 2 * fm.lineSpacing();
    int textWidth = fm.horizontalAdvance(text());
    // If no tried width fits, the one-line width stays. A caption 100 wide that first fits at 56
    // gives a button of 56 + 8 + 6 = 70.
    for (int w = 48; w < textWidth; w += 4) {
        const QRect r
            = fm.boundingRect(QRect(0, 0, w, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text());
        if (r.height() <= twoLines && r.width() <= w) {
            textWidth = w;
            break;
        }
    }
    const int w = qMax(IconSize + 16, textWidth + 2 * Pad + 6);
    return {w, Pad + IconSize + 4 + twoLines + Pad};
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp
    // under antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isEnabled() && (m_hover || isDown() || isChecked())) {
        QLinearGradient g(frame.topLeft(), frame.bottomLeft());
        if (isDown()) {
            g.setColorAt(0, QColor(0xf8, 0xc9, 0x7e));
            g.setColorAt(1, QColor(0xfb, 0xe0, 0xa8));
        } else {
            g.setColorAt(0, QColor(0xff, 0xf6, 0xd6));
            g.setColorAt(1, QColor(0xff, 0xde, 0x86));
        }
        QPainterPath path;
        path.addRoundedRect(frame, 3, 3);
        p.fillPath(path, g);
        p.setPen(QColor(0xdb, 0xb3, 0x5c));
        p.drawPath(path);
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
    // On a scaled screen the pixmap has more device pixels than the icon's size, such as 64 for 32
    // at 200%, so centring uses the logical size.
    const QSize logical = pm.deviceIndependentSize().toSize();
    p.drawPixmap((width() - logical.width()) / 2, Pad, pm);

    // Leaves the caption exactly the two lines sizeHint() reserved: at a line spacing of 15 the
    // height is 74, and 74 - 32 - 8 - 4 = 30.
    const QRect tr(Pad, Pad + IconSize + 4, width() - 2 * Pad, height() - IconSize - 2 * Pad - 4);
    p.setPen(isEnabled() ? QColor(0x15, 0x42, 0x8b) : QColor(0x8d, 0x99, 0xa8));
    p.drawText(tr, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

void RibbonButton::enterEvent(QEnterEvent *event)
{
    // paintEvent() reads this flag for the highlight, so each change needs an update().
    m_hover = true;
    update();
    QToolButton::enterEvent(event);
}

void RibbonButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QToolButton::leaveEvent(event);
}

} // namespace lumbara
