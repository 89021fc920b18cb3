#pragma once

namespace lumbara {

// Keyboard use in every window: Enter (and the keypad's Enter) presses the push button that
// has the focus, as Space does, and shows the focus frame from then on. Buttons the dialog
// treats as default already take Enter themselves and are left to it. Installed once per
// application (setUpClient).
void installKeyboardButtons();

} // namespace lumbara
