#pragma once

namespace lumbara {

// Registers the windows of the master-data commands: the ten reference editors and the two
// identity windows.
void registerMasterCommands();

} // namespace lumbara
