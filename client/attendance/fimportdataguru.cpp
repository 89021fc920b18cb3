/*
 * Describes the teacher import and opens it as an ImportWindow. teacherMember fills a fresh
 * ImportMember for each window, and the constructor hands it to the base class and adds nothing of
 * its own.
 */
#include "attendance/fimportdataguru.h"

#include "attendance/teacherimport.h"

namespace lumbara {

namespace {

ImportMember teacherMember()
{
    ImportMember m;
    m.form = "fimportdataguru";
    m.title = QStringLiteral("Import Data Guru");
    m.subtitle = QStringLiteral("Untuk Memasukkan Data Guru Dari File Excel");
    m.columns
        = {{QStringLiteral("nip"), QStringLiteral("NIP/ID Guru")},
           {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
           {QStringLiteral("nama"), QStringLiteral("Nama")},
           {QStringLiteral("tmp_lahir"), QStringLiteral("TTL|Tmp Lahir")},
           {QStringLiteral("tgl_lahir"), QStringLiteral("TTL|Tgl Lahir"), DisplayFormat::ShortDate},
           {QStringLiteral("alamat"), QStringLiteral("Alamat")}};
    m.view = QStringLiteral("timportguru");
    m.stageColumns = teacherStageColumns();
    m.stageTypes = teacherStageTypes();
    m.read = readTeacherSheet;
    m.stageValues = teacherStageValues;
    // The check takes the school alone, while the placing call below also takes :thn and :batas.
    // These are named placeholders, so a renamed one must also be renamed where its value is
    // bound.
    m.checkSql = QStringLiteral("select func_periksa_import_guru(:sekolah)");
    // The academic year is part of the call as the client has always made it.
    m.placeSql = QStringLiteral("select func_inputguru_from_import(:sekolah, :thn, :batas)");
    m.sequences = {QStringLiteral("tguru")};
    return m;
}

} // namespace

Tfimportdataguru::Tfimportdataguru(WindowContext &context, QWidget *parent)
    : ImportWindow(context, teacherMember(), parent)
{ }

} // namespace lumbara
