#include "payments/paymentscommands.h"

#include "context/commands.h"

namespace lumbara {

void registerPaymentsCommands() { }

} // namespace lumbara
