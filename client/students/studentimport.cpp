#include "students/studentimport.h"

#include "people/importsheet.h"

namespace lumbara {

namespace {

// The columns B to J in their order, with the longest text each takes, and where each goes.
QVariant StagedStudent::*const kMembers[] = {
    &StagedStudent::noinduk,   &StagedStudent::nisn,      &StagedStudent::nama,
    &StagedStudent::tmp_lahir, &StagedStudent::tgl_lahir, &StagedStudent::alamat,
    &StagedStudent::kelas,     &StagedStudent::wali,      &StagedStudent::nohpwali,
};
const std::vector<ImportColumn> kColumns = {
    {"No. Induk", 75},  {"NISN", 75, false, 10}, {"Nama", 150},
    {"Tmp Lahir", 100}, {"Tgl Lahir", 0, true},  {"Alamat", 0},
    {"Kelas", 50},      {"Nama Wali", 100},      {"No. HP Wali", 50},
};
constexpr int kFirstColumn = 1; // B

QVector<QVariant> values(const StagedStudent &s)
{
    return {s.baris,          s.noinduk, s.nisn,  s.nama, s.tmp_lahir, s.tgl_lahir,
            s.tgl_lahir_teks, s.alamat,  s.kelas, s.wali, s.nohpwali};
}

} // namespace

ImportSheet readStudentSheet(const QString &path, const ReadProgress &progress)
{
    return readImportSheet(path, kFirstStudentRow, kFirstColumn, kColumns, progress);
}

QStringList studentStageColumns()
{
    return {
        QStringLiteral("baris"),          QStringLiteral("noinduk"),   QStringLiteral("nisn"),
        QStringLiteral("nama"),           QStringLiteral("tmp_lahir"), QStringLiteral("tgl_lahir"),
        QStringLiteral("tgl_lahir_teks"), QStringLiteral("alamat"),    QStringLiteral("kelas"),
        QStringLiteral("wali"),           QStringLiteral("nohpwali")};
}

QVector<QMetaType> studentStageTypes()
{
    const QMetaType text(QMetaType::QString);
    return {QMetaType(QMetaType::Int),
            text,
            text,
            text,
            text,
            QMetaType(QMetaType::QDate),
            text,
            text,
            text,
            text,
            text};
}

QVector<QVariant> studentStageValues(const ImportRow &row)
{
    return values(stagedFromRow(row, kMembers));
}

StudentWorkbook readStudentWorkbook(const QString &path)
{
    const ImportSheet sheet = readStudentSheet(path);
    StudentWorkbook result;
    result.failure = sheet.failure;
    result.problems = sheet.problems;
    for (const ImportRow &row : sheet.rows)
        result.rows << stagedFromRow(row, kMembers);
    return result;
}

void stageStudents(const QVector<StagedStudent> &rows, const QSqlDatabase &db)
{
    QVector<QVector<QVariant>> staged;
    staged.reserve(rows.size());
    for (const StagedStudent &s : rows)
        staged.push_back(values(s));
    stageImportRows(QStringLiteral("timportsiswa"), studentStageColumns(), staged,
                    studentStageTypes(), db);
}

} // namespace lumbara
