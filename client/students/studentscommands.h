#pragma once

namespace lumbara {

// Registers the windows of the "Data Siswa" page: "Input" and "Daftar".
void registerStudentsCommands();

} // namespace lumbara
