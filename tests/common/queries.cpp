/*
 * Runs a statement and flattens its answer into plain text or one number, so a test can compare it
 * whole; a null field comes back as empty text.
 */
#include "common/queries.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lumbara::test {

QStringList rows(const QString &sql, const Params &params, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    runStatement(q, sql, params);
    QStringList out;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join('|');
    }
    return out;
}

qint64 count(const QString &sql, const Params &params, const QSqlDatabase &db)
{
    return scalar(sql, params, db).toLongLong();
}

} // namespace lumbara::test
