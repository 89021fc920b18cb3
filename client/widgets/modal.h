#pragma once

#include <functional>

class QDialog;

namespace lumbara {

// Every command window and dialog is opened through here: created by its opener, shown
// modally, destroyed when it closes. Whatever follows the window (the caller's reaction to
// "Connect", "Login" ...) is connected to the dialog's accepted()/finished() signals, so it
// runs the same whether the dialog was exec()'d or, in a test, only shown.
void openModal(QDialog *dialog);

// Replaces how openModal shows a dialog. Tests install a runner that show()s the dialog and
// records it, so they can drive it without blocking. An empty function restores exec().
using ModalRunner = std::function<void(QDialog *)>;
void setModalRunner(ModalRunner runner);

} // namespace lumbara
