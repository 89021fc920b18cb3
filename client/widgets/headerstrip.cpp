/*
 * A strip of three labels laid out over a background that paintEvent() draws itself. The labels
 * hold the state: title() and subtitle() read back from them, so there is no second copy to keep
 * in step. The short constructor delegates with empty texts and a null icon, and title and icon
 * can be filled in later.
 */
#include "widgets/headerstrip.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace lumbara {

HeaderStrip::HeaderStrip(QWidget *parent)
    : HeaderStrip(QString(), QString(), QIcon(), parent)
{ }

HeaderStrip::HeaderStrip(const QString &title, const QString &subtitle, const QIcon &icon,
                         QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
{
    setObjectName(QStringLiteral("headerStrip"));
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_subtitle->setObjectName(QStringLiteral("headerSubtitle"));
    QFont f = m_title->font();
    f.setBold(true);
    // Scales whatever font the label has: 9 pt becomes 14.4 pt.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    m_title->setFont(f);
    QPalette subtitlePalette = m_subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, theme::HeaderSubtitle);
    m_subtitle->setPalette(subtitlePalette);
    m_icon->setFixedSize(48, 48);
    setIcon(icon.isNull() ? themedIcon("document-properties", QStyle::SP_FileDialogInfoView)
                          : icon);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    // This stretch and the one at the end share the spare height and keep the two lines centred
    // beside the icon.
    text->addStretch();
    text->addWidget(m_title);
    text->addWidget(m_subtitle);
    text->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_icon);
    row->addLayout(text, 1);
    setMinimumHeight(64);
}

void HeaderStrip::setTitle(const QString &title)
{
    m_title->setText(title);
}

void HeaderStrip::setIcon(const QIcon &icon)
{
    // 48 by 48 is an upper limit: an icon that has only smaller images gives a smaller pixmap.
    m_icon->setPixmap(icon.pixmap(48, 48));
}

QString HeaderStrip::title() const
{
    return m_title->text();
}

QString HeaderStrip::subtitle() const
{
    return m_subtitle->text();
}

void HeaderStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomLeft());
    g.setColorAt(0, theme::HeaderTop);
    g.setColorAt(1, theme::HeaderBottom);
    p.fillRect(rect(), g);
    p.setPen(theme::FrameRule);
    // QRect's bottom is its last pixel row, y = 63 at a height of 64, so the rule lies inside the
    // strip.
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace lumbara
