#pragma once

#include "people/importwindow.h"

namespace lumbara {

// The student workbook (.xls or .xlsx): the first worksheet from row 4 to its last row,
// columns B to J (No. Induk, NISN, Nama, Tmp Lahir, Tgl Lahir, Alamat, Kelas, Nama Wali,
// No. HP Wali), staged in timportsiswa.
const ImportLayout &studentWorkbook();

// "Import Data Siswa": the students of a workbook become students of the session's school
// enrolled in its year.
const ImportMember &studentImport();

} // namespace lumbara
