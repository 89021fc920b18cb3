#pragma once

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace lumbara {

// The progress of a long action run on the user-interface thread (a promotion run, an
// import): a window-modal progress box over the window, and between steps the windows repaint.
// Input events wait until the action ends, so nothing else is started on the connection
// while its transaction is open.
class WorkProgress
{
public:
    // Stoppable: the box has "Batal" and lets the user's input through between steps, so the
    // action can ask stopped() and give up (reading a file, not writing rows one by one).
    enum Stop { NotStoppable, Stoppable };
    WorkProgress(QWidget *parent, const QString &label, int total, Stop stop = NotStoppable);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    void setTotal(int total);
    // Shows how far the action is and lets pending paint events through.
    void setValue(int done);
    void setLabel(const QString &label);
    // "Batal" was pressed.
    bool stopped() const;

private:
    QPointer<QProgressDialog> m_box;
    Stop m_stop;
};

} // namespace lumbara
