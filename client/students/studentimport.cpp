/*
 * Supplies two constant descriptions, one of the student workbook's columns and one of the import
 * window built on them, and does no importing itself. The window's description takes in the
 * workbook layout and adds the captions of its own grid, two SQL function calls bound to the
 * school and year, and a list of table names.
 */
#include "students/studentimport.h"

namespace lumbara {

const ImportLayout &studentWorkbook()
{
    // The fields stand in column order from B: noinduk belongs to B, nisn to C and so on to
    // nohpwali in J. Inserting or moving an entry shifts the ones after it to other columns.
    static const ImportLayout layout {4,
                                      1, // B
                                      {{"noinduk", "No. Induk", 75},
                                       {"nisn", "NISN", 75, false, 10},
                                       {"nama", "Nama", 150},
                                       {"tmp_lahir", "Tmp Lahir", 100},
                                       {"tgl_lahir", "Tgl Lahir", 0, true},
                                       {"alamat", "Alamat", 0},
                                       {"kelas", "Kelas", 50},
                                       {"wali", "Nama Wali", 100},
                                       {"nohpwali", "No. HP Wali", 50}},
                                      QStringLiteral("timportsiswa")};
    return layout;
}

const ImportMember &studentImport()
{
    // The grid has its own order: kelas comes last here but stands before wali in the workbook
    // layout.
    static const ImportMember member {
        "fimportdatasiswa",
        QStringLiteral("Import Data Siswa"),
        QStringLiteral("Untuk Memasukkan Data Siswa Dari File Excel"),
        {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
         {QStringLiteral("nisn"), QStringLiteral("NISN")},
         {QStringLiteral("nama"), QStringLiteral("Nama")},
         {QStringLiteral("tmp_lahir"), QStringLiteral("TTL|Tmp Lahir")},
         {QStringLiteral("tgl_lahir"), QStringLiteral("TTL|Tgl Lahir"), DisplayFormat::ShortDate},
         {QStringLiteral("alamat"), QStringLiteral("Alamat")},
         {QStringLiteral("wali"), QStringLiteral("Nama Wali")},
         {QStringLiteral("nohpwali"), QStringLiteral("No. HP Wali")},
         {QStringLiteral("kelas"), QStringLiteral("Kelas")}},
        studentWorkbook(),
        QStringLiteral("select func_periksa_import_siswa(:sekolah, :thn)"),
        QStringLiteral("select func_inputsiswa_from_import(:sekolah, :thn, :batas)"),
        // Obligations are made for every enrolment placed.
        {QStringLiteral("tsiswa"), QStringLiteral("tperiode"),
         QStringLiteral("tspembayaranpersiswa")}};
    return member;
}

} // namespace lumbara
