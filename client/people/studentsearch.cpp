/*
 * Builds the student queries that windows share, each filling a Dataset supplied by the caller.
 * The view decides which database view is read, while the conditions stay the same for every view.
 * Searching by text and by barcode is confined to the session's school and year; opening by key is
 * not, because the key already names one enrolment.
 */
#include "people/studentsearch.h"

#include "context/sessioncontext.h"
#include "data/dataset.h"
#include "data/statements.h"

namespace lumbara {

namespace {

QLatin1String viewName(StudentView view)
{
    switch (view) {
    case StudentView::Lengkap:
        return QLatin1String("qrdaftarsiswalengkap");
    case StudentView::Kasir:
        return QLatin1String("qrdaftarsiswa2");
    case StudentView::Daftar:
        break;
    }
    return QLatin1String("qrdaftarsiswa");
}

} // namespace

void openStudentSearch(Dataset &list, StudentView view, const SessionContext &session,
                       const QString &typed)
{
    Params params {{QStringLiteral("sekolah"), session.kodesekolah},
                   {QStringLiteral("thn"), session.kodethnpelajaran}};
    QString sql = QStringLiteral("select * from %1 where kode<>0 and kodesekolah=:sekolah "
                                 "and kodethnpelajaran=:thn")
                      .arg(viewName(view));
    // A text of blanks counts as empty and adds no condition. Otherwise :pola appears twice in the
    // statement but is bound once, and its parameter is added only together with the condition
    // that uses it.
    if (!typed.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (func_fold(noinduk) like :pola or func_fold(nama) like :pola)");
        params.insert(QStringLiteral("pola"), searchPattern(typed));
    }
    openQuery(list, sql, params);
}

void openStudentByBarcode(Dataset &student, const SessionContext &session, const QString &barcode,
                          StudentView view)
{
    openQuery(student,
              QStringLiteral("select * from %1 where kode<>0 and kodesekolah=:sekolah "
                             "and kodethnpelajaran=:thn and barcode=:barcode order by kode limit 1")
                  .arg(viewName(view)),
              {{QStringLiteral("sekolah"), session.kodesekolah},
               {QStringLiteral("thn"), session.kodethnpelajaran},
               {QStringLiteral("barcode"), barcode.trimmed()}});
}

// A key of 0, which an empty picker hands back, matches nothing because of kode<>0, so the student
// row comes out empty.
void openStudentByKey(Dataset &student, qint64 kode, StudentView view)
{
    openQuery(student,
              QStringLiteral("select * from %1 where kode=:kode and kode<>0").arg(viewName(view)),
              {{QStringLiteral("kode"), kode}});
}

} // namespace lumbara
