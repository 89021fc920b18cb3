#pragma once

namespace lumbara {

void registerBillingCommands();

} // namespace lumbara
