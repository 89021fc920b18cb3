/*
 * Builds the common frame of a window: a header strip above a stack of pages, each with a body and
 * a button row. The constructor lays the frame into the window and makes page 0, so callers can
 * fill body() and buttons() at once. The frame also filters the window's events: it settles nested
 * layouts when the window is polished, and turns Esc into a click on a cancel button that is
 * showing.
 */
#include "widgets/windowframe.h"

#include "widgets/headerstrip.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lumbara {

namespace {
// Lays a widget's children out before the widget itself, so that every layout knows the size
// its contents ask for now rather than when the frame was still empty.
void settleLayouts(QWidget *widget)
{
    // Only direct children are fetched, since the recursion reaches the deeper ones, innermost
    // first. Child windows are left out because they take their size on their own.
    const auto children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (!child->isWindow())
            settleLayouts(child);
    // invalidate() drops the cached sizes and activate() computes them again at once instead of
    // waiting for a later event.
    if (QLayout *layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
}
} // namespace

namespace {
// At least 96 x 32, and never narrower than its caption and icon: a row that does not fit its
// window makes the window wider, it does not cut the captions.
void fitCaption(QPushButton *b)
{
    // A caption that asks for 70 pixels gets 96, one that asks for 140 gets 140. The hint is read
    // once, when the button is added.
    b->setMinimumSize(std::max(96, b->sizeHint().width()), 32);
}
} // namespace

ButtonRow::ButtonRow(QWidget *parent)
    : QWidget(parent)
    , m_left(new QHBoxLayout)
    , m_right(new QHBoxLayout)
{
    setObjectName(QStringLiteral("buttonRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    m_left->setContentsMargins(0, 0, 0, 0);
    m_right->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_left);
    row->addStretch(1);
    row->addLayout(m_right);
}

QPushButton *ButtonRow::addButton(const char *objectName, const QString &text, const char *icon,
                                  QStyle::StandardPixmap fallback)
{
    QPushButton *b = themedButton(this, objectName, text, icon, fallback);
    fitCaption(b);
    addWidget(b);
    return b;
}

QPushButton *ButtonRow::addRightButton(const char *objectName, const QString &text,
                                       const char *icon, QStyle::StandardPixmap fallback)
{
    QPushButton *b = themedButton(this, objectName, text, icon, fallback);
    fitCaption(b);
    addRightWidget(b);
    return b;
}

void ButtonRow::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_left->addWidget(widget);
}

void ButtonRow::addRightWidget(QWidget *widget)
{
    widget->setParent(this);
    m_right->addWidget(widget);
}

void ButtonRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), theme::ButtonRowFill);
    p.setPen(theme::FrameRule);
    // Drawn after the fill, which would otherwise cover it.
    p.drawLine(rect().topLeft(), rect().topRight());
}

WindowFrame::WindowFrame(QWidget *window, const QString &title, const QString &subtitle,
                         const QIcon &icon)
    : QWidget(window)
    , m_header(new HeaderStrip(title, subtitle, icon, this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("windowFrame"));
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_pages, 1);
    addPage();

    // The window must not have a layout yet: a widget holds one, and Qt refuses a second.
    auto *whole = new QVBoxLayout(window);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(this);
    // The filter sees events before the window does, so Esc can be taken before QDialog closes on
    // it.
    window->installEventFilter(this);
}

QWidget *WindowFrame::body(int page) const
{
    return m_pageParts.at(page).body;
}

ButtonRow *WindowFrame::buttons(int page) const
{
    return m_pageParts.at(page).buttons;
}

void WindowFrame::setButtons(ButtonRow *row, int page)
{
    Page &p = m_pageParts[page];
    auto *column = static_cast<QVBoxLayout *>(p.page->layout());
    column->replaceWidget(p.buttons, row);
    row->setParent(p.page);
    row->show();
    // The old row takes its buttons with it. Any of them named as cancel buttons become null in
    // m_cancelButtons, and Esc skips them.
    delete p.buttons;
    p.buttons = row;
}

int WindowFrame::addPage()
{
    auto *page = new QWidget(m_pages);
    auto *body = new QWidget(page);
    body->setObjectName(QStringLiteral("body"));
    auto *buttons = new ButtonRow(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(body, 1);
    column->addWidget(buttons);
    m_pageParts.append({page, body, buttons});
    // The stack's index is also the index into m_pageParts, so both must grow together; a page put
    // straight into pages() would break the match.
    return m_pages->addWidget(page);
}

void WindowFrame::setPage(int page)
{
    m_pages->setCurrentIndex(page);
}

int WindowFrame::page() const
{
    return m_pages->currentIndex();
}

void WindowFrame::addCancelButton(QAbstractButton *button)
{
    m_cancelButtons.append(button);
}

void WindowFrame::addSaveAndCancel()
{
    m_save = buttons()->addButton("btnSimpan", QStringLiteral("Simpan"), "document-save",
                                  QStyle::SP_DialogSaveButton);
    m_cancel = buttons()->addButton("btnBatal", QStringLiteral("Batal"), "process-stop",
                                    QStyle::SP_DialogCancelButton);
    // Esc then takes the same path as a click, which in a QDialog ends in reject().
    addCancelButton(m_cancel);
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        connect(m_cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The window is polished just before it is first shown and takes its size: the contents
    // that the window put into the frame after making it count by then.
    if (watched == parent() && event->type() == QEvent::Polish)
        settleLayouts(this);
    // Key presses reach the window when the control with the focus leaves them alone.
    if (watched == parent() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // The stack hides the pages that are not current, so their buttons fail isVisible().
            // With "Batal" on page 1 and page 0 showing, none matches and the key goes on to the
            // window.
            for (const QPointer<QAbstractButton> &b : std::as_const(m_cancelButtons)) {
                if (b && b->isVisible() && b->isEnabled()) {
                    b->click();
                    // Consumes the key; otherwise a dialog would also close after "Batal" had only
                    // ended an edit.
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lumbara
