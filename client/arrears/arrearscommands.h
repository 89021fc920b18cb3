#pragma once

namespace lumbara {

// The arrears lists and the payment recaps on their commands of the main window.
void registerArrearsCommands();

} // namespace lumbara
