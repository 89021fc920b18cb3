#include "attendance/teacherimport.h"

#include "people/importsheet.h"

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

QVector<QVariant> values(const StagedTeacher &t)
{
    return {t.baris, t.nip, t.nuptk, t.nama, t.tmp_lahir, t.tgl_lahir, t.tgl_lahir_teks, t.alamat};
}

} // namespace

ImportSheet readTeacherSheet(const QString &path, const ReadProgress &progress)
{
    return readImportSheet(path, kFirstTeacherRow, kFirstColumn, kColumns, progress);
}

QStringList teacherStageColumns()
{
    return {QStringLiteral("baris"),          QStringLiteral("nip"),
            QStringLiteral("nuptk"),          QStringLiteral("nama"),
            QStringLiteral("tmp_lahir"),      QStringLiteral("tgl_lahir"),
            QStringLiteral("tgl_lahir_teks"), QStringLiteral("alamat")};
}

QVector<QMetaType> teacherStageTypes()
{
    const QMetaType text(QMetaType::QString);
    return {QMetaType(QMetaType::Int),   text, text, text, text,
            QMetaType(QMetaType::QDate), text, text};
}

QVector<QVariant> teacherStageValues(const ImportRow &row)
{
    return values(stagedFromRow(row, kMembers));
}

TeacherWorkbook readTeacherWorkbook(const QString &path)
{
    const ImportSheet sheet = readTeacherSheet(path);
    TeacherWorkbook result;
    result.failure = sheet.failure;
    result.problems = sheet.problems;
    for (const ImportRow &row : sheet.rows)
        result.rows << stagedFromRow(row, kMembers);
    return result;
}

void stageTeachers(const QVector<StagedTeacher> &rows, const QSqlDatabase &db)
{
    QVector<QVector<QVariant>> staged;
    staged.reserve(rows.size());
    for (const StagedTeacher &t : rows)
        staged.push_back(values(t));
    stageImportRows(QStringLiteral("timportguru"), teacherStageColumns(), staged,
                    teacherStageTypes(), db);
}

} // namespace lumbara
