#pragma once
// Ends a start-up benchmark once its window is on the screen: the window's native window
// exposed, with every event queued before then handled.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

class QuitWhenExposed : public QObject
{
public:
    QWidget *window = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window && watched == window->windowHandle()
            && window->windowHandle()->isExposed()) {
            window = nullptr;
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};
