/*
 * Runs SQL with named parameters and turns a failed statement into a DbError. execSql, scalar and
 * execQuery meet in runStatement, which picks direct execution or a kept statement; openQuery
 * instead hands the text to the dataset and lets it open itself. The key and row helpers build on
 * scalar and execSql, passing names through checkedTable first because an identifier cannot be
 * bound. Keys from nextKey are also noted with the running unit of work, so that runInTransaction
 * can recognise a duplicate of one.
 */
#include "data/statements.h"

#include "base/casefold.h"
#include "data/dberror.h"
#include "data/keptstatements.h"
#include "data/unitofwork.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace lumbara {

namespace {

// Resumes the controls in its destructor, so they come back also when opening the query throws.
struct ControlsSuspended
{
    explicit ControlsSuspended(Dataset &d)
        : ds(d)
    {
        ds.disableControls();
    }
    ~ControlsSuspended() { ds.enableControls(); }
    Dataset &ds;
};

} // namespace

void runStatement(QSqlQuery &q, const QString &sql, const Params &params)
{
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw DbError::fromSql(q.lastError());
        return;
    }
    // The returned error is the one to raise, not q.lastError(): after a failed second try q holds
    // that try's error, while execKept returns the first.
    const QSqlError error = execKept(q, sql, params);
    if (error.isValid())
        throw DbError::fromSql(error);
}

void openQuery(Dataset &query, const QString &sql, const Params &params)
{
    ControlsSuspended suspended(query);
    query.close();
    query.setSql(sql);
    query.setParams(params);
    query.open();
}

void openQueryOnDate(Dataset &query, const QString &sql, const QDate &date, const Params &params)
{
    // The insert replaces a tgl1 the caller already put in params; the caller's own map stays as
    // it was.
    Params p = params;
    p.insert(QStringLiteral("tgl1"), date);
    openQuery(query, sql, p);
}

void openQueryBetween(Dataset &query, const QString &sql, const QVariant &first,
                      const QVariant &second, const Params &params)
{
    Params p = params;
    p.insert(QStringLiteral("tgl1"), first);
    p.insert(QStringLiteral("tgl2"), second);
    openQuery(query, sql, p);
}

void execQuery(Dataset &query, const QString &sql, const Params &params)
{
    query.close();
    query.setSql(sql);
    query.setParams(params);
    // Runs on a query of its own over the dataset's connection, so the dataset keeps the new text
    // and parameters but stays closed.
    QSqlQuery q(query.database());
    runStatement(q, sql, params);
}

void execSql(const QString &sql, const Params &params, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    runStatement(q, sql, params);
}

QVariant scalar(const QString &sql, const Params &params, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Has to be set before the statement runs; only the first row is read, so no stepping back is
    // needed.
    q.setForwardOnly(true);
    runStatement(q, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

namespace {
QString checkedTable(const QString &table)
{
    // Table names are identifiers of the schema, never typed text: refuse anything else.
    static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    // Lower-cased before the check: "TUser" passes as "tuser", while "a b" or "1x" is refused.
    // Column names go through here too.
    const QString t = table.toLower();
    if (!ident.match(t).hasMatch())
        throw DbError(QStringLiteral("Nama tabel tidak sah: %1").arg(table));
    return t;
}
} // namespace

qint64 nextKey(const QString &table, const QSqlDatabase &db)
{
    const QString t = checkedTable(table);
    const QVariant key = scalar(
        QStringLiteral("select nextval(pg_get_serial_sequence(:tabel, 'kode')) as genkode"),
        {{QStringLiteral("tabel"), t}}, db);
    // Without a sequence on kode, pg_get_serial_sequence gives NULL and so does nextval.
    if (key.isNull())
        throw DbError(QStringLiteral("Tabel %1 tidak memiliki urutan kunci").arg(t));
    // Noted under the lower-cased name, the form compared with the table name in the server's
    // duplicate key message. Outside runInTransaction this does nothing.
    detail::noteAssignedKey(t, key.toLongLong());
    return key.toLongLong();
}

void insertRow(const QString &table, const Params &values, const QSqlDatabase &db)
{
    const QString t = checkedTable(table);
    QStringList columns, holders;
    Params bound;
    int i = 0;
    // The map runs in key order, so the same columns give the same text and reuse one kept
    // statement: nama and kode become "(kode,nama) values (:v0,:v1)".
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        columns << checkedTable(it.key());
        holders << QStringLiteral(":v%1").arg(i);
        bound.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    if (columns.isEmpty())
        execSql(QStringLiteral("insert into %1 default values").arg(t), {}, db);
    else
        execSql(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(t, columns.join(u','), holders.join(u',')),
                bound, db);
}

void updateRow(const QString &table, qint64 kode, const Params &values, const QSqlDatabase &db)
{
    const QString t = checkedTable(table);
    QStringList sets;
    // The row's key has a holder apart from the numbered ones, so values may itself contain kode:
    // "set kode=:v0 where kode=:kode".
    Params bound {{QStringLiteral("kode"), kode}};
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        sets << QStringLiteral("%1=:v%2").arg(checkedTable(it.key())).arg(i);
        bound.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    if (!sets.isEmpty())
        execSql(QStringLiteral("update %1 set %2 where kode=:kode").arg(t, sets.join(u',')), bound,
                db);
}

qint64 syncKeySequence(const QString &table, const QSqlDatabase &db)
{
    return scalar(QStringLiteral("select func_sync_kode_seq(:tabel)"),
                  {{QStringLiteral("tabel"), checkedTable(table)}}, db)
        .toLongLong();
}

bool catchUpKeySequence(const QString &table, const QSqlDatabase &db)
{
    const QString t = checkedTable(table);
    // Read before the sync, which may move it. last_value is NULL while the sequence is unused,
    // hence the separate test below; otherwise 40 before and 57 after means it was moved, 40 and
    // 40 that it was not.
    const QVariant before = scalar(QStringLiteral("select s.last_value from pg_sequences s where "
                                                  "format('%I.%I', s.schemaname, s.sequencename) = "
                                                  "pg_get_serial_sequence(:tabel, 'kode')"),
                                   {{QStringLiteral("tabel"), t}}, db);
    const qint64 after = syncKeySequence(t, db);
    return before.isNull() ? after > 0 : after != before.toLongLong();
}

void identifySession(qint64 userKey, const QString &workstation, const QSqlDatabase &db)
{
    // Session-wide settings (not local to a transaction), read by the audit trail's writer.
    execSql(QStringLiteral("select set_config('lumbara.kodeuser', :kodeuser, false), "
                           "set_config('lumbara.komputer', :komputer, false)"),
            {{QStringLiteral("kodeuser"), QString::number(userKey)},
             {QStringLiteral("komputer"), workstation.left(100)}},
            db);
}

QString searchPattern(const QString &typed)
{
    QString s;
    s.reserve(typed.size() + 2);
    for (const QChar c : typed) {
        if (c.isSpace())
            continue;
        // Escaped before the outer "%" are added, so only those act as wildcards: "10 %" becomes
        // "%10\%%". Blank input gives "%%", which matches any text that is not NULL.
        if (c == u'\\' || c == u'%' || c == u'_')
            s += u'\\';
        s += c;
    }
    return u'%' + foldCase(s) + u'%';
}

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    // When this throws, the destructor does not run, so nothing is rolled back that never began.
    if (!m_db.transaction())
        throw DbError::fromSql(m_db.lastError());
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw DbError::fromSql(m_db.lastError());
    // Reached only after a successful commit; when the commit fails, the destructor still rolls
    // back.
    m_done = true;
}

} // namespace lumbara
