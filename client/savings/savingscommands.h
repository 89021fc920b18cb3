#pragma once

namespace lumbara {

// Registers the windows of the "Tabungan" page: deposits, withdrawals and the three reports.
void registerSavingsCommands();

} // namespace lumbara
