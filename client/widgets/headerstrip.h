#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

namespace lumbara {

// The strip at the top of every window: an icon, the title in large bold type and a
// one-line subtitle.
class HeaderStrip : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderStrip(QWidget *parent = nullptr);
    HeaderStrip(const QString &title, const QString &subtitle, const QIcon &icon = {},
                QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setIcon(const QIcon &icon);
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace lumbara
