#pragma once

#include <QToolButton>

namespace lumbara {

// A large ribbon button: the icon above its caption, the caption wrapped onto at most two
// lines so long captions ("Setting Pembayaran Per Siswa") keep the button narrow.
class RibbonButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RibbonButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
};

} // namespace lumbara
