#include "data/keptstatements.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QStringList>
#include <QTime>
#include <QUuid>

#include <atomic>

namespace lumbara {

namespace {

struct Kept
{
    QString name;
    QStringList holders; // ":name" of each $n in order
    quint64 used = 0;
};

struct Session
{
    const void *handle = nullptr; // the driver's connection handle the names were made on
    QHash<QString, Kept> statements;
    quint64 clock = 0;
};

// A connection belongs to the thread that opened it: so does what it keeps.
thread_local QHash<const QSqlDriver *, Session> t_sessions;
std::atomic<quint64> s_lastName {0};

const void *handleOf(const QSqlDriver *driver)
{
    const QVariant h = driver->handle();
    return h.isValid() && h.constData() ? *static_cast<void *const *>(h.constData()) : nullptr;
}

Session &sessionOf(const QSqlDriver *driver)
{
    Session &s = t_sessions[driver];
    const void *handle = handleOf(driver);
    if (s.handle != handle) {
        s.statements.clear();
        s.handle = handle;
    }
    return s;
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'_';
}

// ":name" placeholders to $1, $2, ...: each occurrence a position of its own, none inside
// quotes, "::" a cast (the same reading as the driver's).
QString positional(const QString &sql, QStringList &holders)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar ch = sql.at(i);
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            out += ch;
            ++i;
        } else if (ch == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < n
                   && isNameChar(sql.at(i + 1))) {
            qsizetype end = i + 2;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            holders << sql.mid(i, end - i);
            out += u'$' + QString::number(holders.size());
            i = end;
        } else {
            if (ch == u'\'' || ch == u'"' || ch == u'`')
                closing = ch;
            out += ch;
            ++i;
        }
    }
    return out;
}

// NULL for what the driver sends as NULL: no value, a null string or byte array, an invalid
// date or time.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

QString literal(const QSqlDriver *driver, const QVariant &value)
{
    QSqlField f;
    f.setMetaType(value.metaType());
    if (isNullValue(value))
        f.clear();
    else
        f.setValue(value);
    return driver->formatValue(f);
}

QVariant valueOf(const QVariantMap &params, const QString &holder)
{
    // Given with or without the colon.
    auto it = params.constFind(holder);
    if (it == params.cend())
        it = params.constFind(holder.mid(1));
    return it == params.cend() ? QVariant() : it.value();
}

// The server's word for a name it does not know (a new session), or for a kept plan whose
// columns changed under it (a view replaced meanwhile).
bool isStale(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("26000")
        || (code == QLatin1String("0A000")
            && e.databaseText().contains(QLatin1String("cached plan must not change")));
}

// Gives a name up on the server. One the server no longer has is no harm: the entry goes
// either way.
void deallocate(QSqlQuery &q, const QString &name)
{
    q.exec(QStringLiteral("deallocate ") + name);
}

Kept *prepare(QSqlQuery &q, Session &s, const QString &sql)
{
    if (s.statements.size() >= maxKeptStatements) {
        auto oldest = s.statements.begin();
        for (auto it = s.statements.begin(); it != s.statements.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        deallocate(q, oldest->name);
        s.statements.erase(oldest);
    }
    Kept k;
    k.name = QStringLiteral("lumbara_%1").arg(++s_lastName);
    const QString text = positional(sql, k.holders);
    if (!q.exec(QStringLiteral("prepare ") + k.name + QStringLiteral(" as ") + text))
        return nullptr;
    return &*s.statements.insert(sql, k);
}

bool runKept(QSqlQuery &q, Session &s, const QString &sql, const QVariantMap &params)
{
    auto it = s.statements.find(sql);
    Kept *k = it != s.statements.end() ? &*it : prepare(q, s, sql);
    if (!k)
        return false;
    k->used = ++s.clock;
    QString stmt = QStringLiteral("execute ") + k->name;
    if (!k->holders.isEmpty()) {
        stmt += QStringLiteral(" (");
        for (qsizetype i = 0; i < k->holders.size(); ++i) {
            if (i > 0)
                stmt += QStringLiteral(", ");
            stmt += literal(q.driver(), valueOf(params, k->holders.at(i)));
        }
        stmt += u')';
    }
    return q.exec(stmt);
}

} // namespace

QSqlError execKept(QSqlQuery &q, const QString &sql, const QVariantMap &params)
{
    Session &s = sessionOf(q.driver());
    if (runKept(q, s, sql, params))
        return {};
    // Once more under a new name when the server lost or outgrew the statement: a new session
    // knows none of the names, a replaced view invalidates the one plan. Inside a transaction
    // the second try meets the aborted transaction, and the caller gets the first error (a
    // unit of work is run again on it).
    const QSqlError error = q.lastError();
    if (!isStale(error))
        return error;
    if (error.nativeErrorCode() == QLatin1String("26000")) {
        s.statements.clear();
    } else {
        // The old plan's name still stands on the server (inside an aborted transaction it
        // stays until the session ends).
        deallocate(q, s.statements.value(sql).name);
        s.statements.remove(sql);
    }
    return runKept(q, s, sql, params) ? QSqlError() : error;
}

void forgetKeptStatements(const QSqlDatabase &db)
{
    if (const QSqlDriver *driver = db.driver())
        t_sessions.remove(driver);
}

int keptStatementCount(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return 0;
    const auto it = t_sessions.constFind(driver);
    return it == t_sessions.cend() || it->handle != handleOf(driver) ? 0
                                                                     : int(it->statements.size());
}

} // namespace lumbara
