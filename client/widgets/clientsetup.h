#pragma once

namespace lumbara {

// What the client sets up before its first window: Indonesian locale (money "Rp1.200.000",
// dates "05 Maret 2015"), Indonesian for Qt's own texts (menus of text boxes, the file and
// print dialogs), window titles exactly as set, the icon theme, the interface font, and the
// standard error box for errors that end a handler.
void setUpClient();

} // namespace lumbara
