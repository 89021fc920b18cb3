#pragma once

namespace lumbara {

// Registers the windows of the shell's own commands ("Otoritas User").
void registerShellCommands();

} // namespace lumbara
