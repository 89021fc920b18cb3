/*
 * A dialog goes to the installed runner, or to exec() when none is set.
 */
#include "widgets/modal.h"

#include <QDialog>

namespace lumbara {

namespace {
ModalRunner &runnerSlot()
{
    static ModalRunner runner;
    return runner;
}
} // namespace

void openModal(QDialog *dialog)
{
    // Closing deletes the dialog, so after exec() returns the pointer must not be used.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (runnerSlot())
        runnerSlot()(dialog);
    else
        dialog->exec();
}

void setModalRunner(ModalRunner runner)
{
    runnerSlot() = std::move(runner);
}

} // namespace lumbara
