/*
 * Describes the student workbook to the generic import window, which does the work: the grid's
 * columns, the staging view timportsiswa, the reader, and the two server functions that check the
 * staged rows and then place them. The window class only hands this description to its base.
 */
#include "students/fimportdatasiswa.h"

#include "students/studentimport.h"

namespace lumbara {

namespace {

ImportMember studentMember()
{
    ImportMember m;
    m.form = "fimportdatasiswa";
    m.title = QStringLiteral("Import Data Siswa");
    m.subtitle = QStringLiteral("Untuk Memasukkan Data Siswa Dari File Excel");
    m.columns
        = {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
           {QStringLiteral("nisn"), QStringLiteral("NISN")},
           {QStringLiteral("nama"), QStringLiteral("Nama")},
           {QStringLiteral("tmp_lahir"), QStringLiteral("TTL|Tmp Lahir")},
           {QStringLiteral("tgl_lahir"), QStringLiteral("TTL|Tgl Lahir"), DisplayFormat::ShortDate},
           {QStringLiteral("alamat"), QStringLiteral("Alamat")},
           {QStringLiteral("wali"), QStringLiteral("Nama Wali")},
           {QStringLiteral("nohpwali"), QStringLiteral("No. HP Wali")},
           {QStringLiteral("kelas"), QStringLiteral("Kelas")}};
    m.view = QStringLiteral("timportsiswa");
    // The stage columns, their types, the reader and the row values come together from
    // studentimport; a column added there needs a line in the list above to be shown.
    m.stageColumns = studentStageColumns();
    m.stageTypes = studentStageTypes();
    m.read = readStudentSheet;
    m.stageValues = studentStageValues;
    m.checkSql = QStringLiteral("select func_periksa_import_siswa(:sekolah, :thn)");
    m.placeSql = QStringLiteral("select func_inputsiswa_from_import(:sekolah, :thn, :batas)");
    // Obligations are made for every enrolment placed.
    m.sequences = {QStringLiteral("tsiswa"), QStringLiteral("tperiode"),
                   QStringLiteral("tspembayaranpersiswa")};
    return m;
}

} // namespace

Tfimportdatasiswa::Tfimportdatasiswa(WindowContext &context, QWidget *parent)
    : ImportWindow(context, studentMember(), parent)
{ }

} // namespace lumbara
