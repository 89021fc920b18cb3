/*
 * A filter on the application sees a key press before the widget does and turns Enter on a focused
 * push button into click(); other events pass on.
 */
#include "widgets/keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace lumbara {

namespace {

class EnterPressesButtons : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so that one is allowed. Repeats are passed on, so
        // holding the key clicks once.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || button->window()->focusWidget() != button || button->autoDefault()
            || button->isDefault() || !button->isEnabled() || !button->isVisible())
            return false;
        button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        // A click handler may destroy the button, so nothing touches it afterwards.
        button->click();
        return true;
    }
};

} // namespace

void installKeyboardButtons()
{
    const QString name = QStringLiteral("enterPressesButtons");
    // A repeated call finds the filter by its name and adds no second one.
    if (qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new EnterPressesButtons(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

} // namespace lumbara
