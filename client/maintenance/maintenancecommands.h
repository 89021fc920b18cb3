#pragma once

namespace lumbara {

// "Backup Database" and "Restore Database" of the quick-access bar, and "Jejak Audit".
void registerMaintenanceCommands();

} // namespace lumbara
