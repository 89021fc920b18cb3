#pragma once

namespace lumbara {

// Registers the windows of the "Absensi" page: the teachers, their import and the two
// attendance printouts.
void registerAttendanceCommands();

} // namespace lumbara
