#pragma once

#include <QFont>
#include <QString>

namespace lumbara {

// The faces the client draws with, the same on every workstation.
//
// Reports name Windows families (Arial, Tahoma ...). Each is drawn with a TrueType face the
// package installs for it, the Liberation metric twins, never with whatever fontconfig would
// put in its place on that machine (an outline-only face where DejaVu is missing, say): so a
// receipt lays out alike everywhere and our PDF writer, which embeds TrueType outlines only,
// can take every report. A family the table does not know is used as named when the machine
// has it, and is Liberation Sans when it does not.
QString drawingFamily(const QString &named);

// The interface's font: DejaVu Sans 9 pt, whatever the desktop or fontconfig prefers.
QFont interfaceFont();

} // namespace lumbara
