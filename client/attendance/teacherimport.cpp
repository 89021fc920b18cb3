#include "attendance/teacherimport.h"

#include "students/importsheet.h"

namespace lumbara {

namespace {

// The columns B to G in their order, with the longest text each takes, and where each goes.
QVariant StagedTeacher::*const kMembers[] = {
    &StagedTeacher::nip,       &StagedTeacher::nuptk,     &StagedTeacher::nama,
    &StagedTeacher::tmp_lahir, &StagedTeacher::tgl_lahir, &StagedTeacher::alamat,
};
const std::vector<ImportColumn> kColumns = {
    {"NIP/ID Guru", 75}, {"NUPTK", 75},          {"Nama", 150},
    {"Tmp Lahir", 100},  {"Tgl Lahir", 0, true}, {"Alamat", 0},
};
constexpr int kFirstColumn = 1; // B

} // namespace

TeacherWorkbook readTeacherWorkbook(const QString &path)
{
    const ImportSheet sheet = readImportSheet(path, kFirstTeacherRow, kFirstColumn, kColumns);
    TeacherWorkbook result;
    result.failure = sheet.failure;
    result.problems = sheet.problems;
    for (const ImportRow &row : sheet.rows) {
        StagedTeacher teacher;
        teacher.baris = row.baris;
        for (qsizetype i = 0; i < row.values.size(); ++i)
            teacher.*kMembers[i] = row.values[i];
        teacher.tgl_lahir_teks = row.dateText;
        result.rows << teacher;
    }
    return result;
}

void stageTeachers(const QVector<StagedTeacher> &rows, const QSqlDatabase &db)
{
    QVector<QVector<QVariant>> values;
    values.reserve(rows.size());
    for (const StagedTeacher &t : rows)
        values.push_back({t.baris, t.nip, t.nuptk, t.nama, t.tmp_lahir, t.tgl_lahir,
                          t.tgl_lahir_teks, t.alamat});
    const QMetaType text(QMetaType::QString);
    stageImportRows(QStringLiteral("timportguru"),
                    {QStringLiteral("baris"), QStringLiteral("nip"), QStringLiteral("nuptk"),
                     QStringLiteral("nama"), QStringLiteral("tmp_lahir"),
                     QStringLiteral("tgl_lahir"), QStringLiteral("tgl_lahir_teks"),
                     QStringLiteral("alamat")},
                    values,
                    {QMetaType(QMetaType::Int), text, text, text, text, QMetaType(QMetaType::QDate),
                     text, text},
                    db);
}

} // namespace lumbara
