#pragma once

namespace lumbara {

// Registers the command windows of every subsystem built so far with the main window's
// command registry. Called once before the main window is created.
void registerAllWindows();

} // namespace lumbara
