/*
 * Holds the two fixed descriptions behind the teacher import: how the workbook is read, and what
 * the import window shows and runs. teacherImport includes teacherWorkbook; both are static, built
 * at the first call and returned by reference.
 */
#include "attendance/teacherimport.h"

namespace lumbara {

const ImportLayout &teacherWorkbook()
{
    // The entries follow the sheet's columns from the zero-based start column 1: nip is B, and
    // tgl_lahir, fifth in the list, is 1 + 4 = 5, column F. Inserting or moving an entry shifts
    // those after it.
    static const ImportLayout layout {4,
                                      1, // B
                                      {{"nip", "NIP/ID Guru", 75},
                                       {"nuptk", "NUPTK", 75},
                                       {"nama", "Nama", 150},
                                       {"tmp_lahir", "Tmp Lahir", 100},
                                       {"tgl_lahir", "Tgl Lahir", 0, true},
                                       {"alamat", "Alamat", 0}},
                                      QStringLiteral("timportguru")};
    return layout;
}

const ImportMember &teacherImport()
{
    // The field names repeat those of teacherWorkbook, while the headings may differ: "TTL|Tmp
    // Lahir" here, "Tmp Lahir" there.
    static const ImportMember member {
        "fimportdataguru",
        QStringLiteral("Import Data Guru"),
        QStringLiteral("Untuk Memasukkan Data Guru Dari File Excel"),
        {{QStringLiteral("nip"), QStringLiteral("NIP/ID Guru")},
         {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
         {QStringLiteral("nama"), QStringLiteral("Nama")},
         {QStringLiteral("tmp_lahir"), QStringLiteral("TTL|Tmp Lahir")},
         {QStringLiteral("tgl_lahir"), QStringLiteral("TTL|Tgl Lahir"), DisplayFormat::ShortDate},
         {QStringLiteral("alamat"), QStringLiteral("Alamat")}},
        teacherWorkbook(),
        QStringLiteral("select func_periksa_import_guru(:sekolah)"),
        // The academic year is part of the call as the client has always made it.
        QStringLiteral("select func_inputguru_from_import(:sekolah, :thn, :batas)"),
        {QStringLiteral("tguru")}};
    return member;
}

} // namespace lumbara
