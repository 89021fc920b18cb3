#pragma once

#include "people/importwindow.h"

namespace lumbara {

// The teacher workbook (.xls or .xlsx): the first worksheet from row 4 to its last row,
// columns B to G (NIP/ID Guru, NUPTK, Nama, Tmp Lahir, Tgl Lahir, Alamat), staged in
// timportguru.
const ImportLayout &teacherWorkbook();

// "Import Data Guru": the teachers of a workbook become teachers of the session's school.
const ImportMember &teacherImport();

} // namespace lumbara
