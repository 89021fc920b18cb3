#pragma once

namespace lumbara {

// Registers the payment-setup windows with the main window's commands.
void registerPaymentsCommands();

} // namespace lumbara
