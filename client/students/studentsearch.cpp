/*
 * Opens student queries on a dataset the caller supplies, by typed text, by card code or by key.
 * The first two stay within the session's school and year; the lookup by key does not. All of them
 * leave out row 0.
 */
#include "students/studentsearch.h"

#include "context/sessioncontext.h"
#include "data/dataset.h"
#include "data/statements.h"

namespace lumbara {

void openStudentSearch(Dataset &list, StudentView view, const SessionContext &session,
                       const QString &typed)
{
    Params params {{QStringLiteral("sekolah"), session.kodesekolah},
                   {QStringLiteral("thn"), session.kodethnpelajaran}};
    QString sql = QStringLiteral("select * from %1 where kode<>0 and kodesekolah=:sekolah "
                                 "and kodethnpelajaran=:thn")
                      .arg(view == StudentView::Daftar ? QLatin1String("qrdaftarsiswa")
                                                       : QLatin1String("qrdaftarsiswalengkap"));
    // Blank input adds neither the condition nor its parameter, so the whole list of the year is
    // opened.
    if (!typed.trimmed().isEmpty()) {
        // The brackets keep the "or" from escaping the school and year conditions.
        sql += QStringLiteral(" and (func_fold(noinduk) like :pola or func_fold(nama) like :pola)");
        params.insert(QStringLiteral("pola"), searchPattern(typed));
    }
    openQuery(list, sql, params);
}

void openStudentByBarcode(Dataset &student, const SessionContext &session, const QString &barcode)
{
    // If several rows share the card code, the one with the lowest kode is taken.
    openQuery(
        student,
        QStringLiteral("select * from qrdaftarsiswa where kode<>0 and kodesekolah=:sekolah "
                       "and kodethnpelajaran=:thn and barcode=:barcode order by kode limit 1"),
        {{QStringLiteral("sekolah"), session.kodesekolah},
         {QStringLiteral("thn"), session.kodethnpelajaran},
         {QStringLiteral("barcode"), barcode.trimmed()}});
}

void openStudentByKey(Dataset &student, qint64 kode)
{
    openQuery(student, QStringLiteral("select * from qrdaftarsiswa where kode=:kode and kode<>0"),
              {{QStringLiteral("kode"), kode}});
}

} // namespace lumbara
