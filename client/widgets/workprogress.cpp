/*
 * Wraps a progress dialog for loops on the user-interface thread, where each setValue() also
 * processes events and m_stop decides whether user input is among them.
 */
#include "widgets/workprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace lumbara {

WorkProgress::WorkProgress(QWidget *parent, const QString &label, int total, Stop stop)
    : m_box(new QProgressDialog(label, QString(), 0, qMax(total, 1), parent))
    , m_stop(stop)
{
    m_box->setObjectName(QStringLiteral("progress"));
    m_box->setWindowTitle(QCoreApplication::applicationName());
    m_box->setWindowModality(Qt::WindowModal);
    if (stop == Stoppable)
        m_box->setCancelButtonText(QStringLiteral("Batal"));
    else
        m_box->setCancelButton(nullptr);
    // Otherwise the box would reset and hide itself on reaching the maximum, though setTotal() may
    // still raise it.
    m_box->setAutoClose(false);
    m_box->setAutoReset(false);
    m_box->setMinimumDuration(500);
    m_box->setValue(0);
}

WorkProgress::~WorkProgress()
{
    delete m_box.data();
}

void WorkProgress::setTotal(int total)
{
    // At least 1, because a range of 0 to 0 shows a busy indicator.
    if (m_box)
        m_box->setMaximum(qMax(total, 1));
}

void WorkProgress::setValue(int done)
{
    // The parent window may have deleted the box already.
    if (!m_box)
        return;
    m_box->setValue(qMin(done, m_box->maximum()));
    QCoreApplication::processEvents(m_stop == Stoppable ? QEventLoop::AllEvents
                                                        : QEventLoop::ExcludeUserInputEvents);
}

void WorkProgress::setLabel(const QString &label)
{
    if (m_box)
        m_box->setLabelText(label);
}

bool WorkProgress::stopped() const
{
    return m_box && m_box->wasCanceled();
}

} // namespace lumbara
