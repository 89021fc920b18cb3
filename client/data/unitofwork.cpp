#include "data/unitofwork.h"

#include "data/dberror.h"
#include "data/statements.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QThread>

#include <exception>
#include <vector>

namespace lumbara {

namespace {

struct Unit
{
    QSet<QPair<QString, qint64>> assignedKeys;
    std::vector<std::function<void()>> recoveries;
};

thread_local Unit *current = nullptr;
thread_local int lastAttempts = 0;

// The table of a duplicate of its key "kode" ("duplicate key value violates unique constraint
// "tuser_pkey" / Key (kode)=(42) ..."), and the key: a key the server took from the sequence,
// or one the action gave itself. A table under row security names no key (the server keeps the
// detail to itself): the key is then -1.
QString duplicatedKeyTable(const DbError &e, qint64 *key = nullptr)
{
    if (e.nativeCode() != QLatin1String("23505"))
        return {};
    static const QRegularExpression pkey(
        QStringLiteral(R"("([a-z_][a-z0-9_]*)_pkey"(?:[^(]*\(kode\)=\((-?[0-9]+)\))?)"));
    const auto p = pkey.match(e.text());
    if (!p.hasMatch())
        return {};
    if (key)
        *key = p.captured(2).isEmpty() ? -1 : p.captured(2).toLongLong();
    return p.captured(1);
}

// The table whose key nextKey handed out, when the error is a duplicate of such a key (of any
// key handed out for it, when the server does not say which).
QString duplicatedAssignedKey(const DbError &e, const Unit &unit)
{
    qint64 key = 0;
    const QString table = duplicatedKeyTable(e, &key);
    if (table.isEmpty())
        return {};
    if (key == -1) {
        for (const auto &assigned : unit.assignedKeys)
            if (assigned.first == table)
                return table;
        return {};
    }
    return unit.assignedKeys.contains({table, key}) ? table : QString();
}

void rollback(QSqlDatabase &db)
{
    if (!db.rollback())
        qWarning().noquote() << "rollback:" << db.lastError().text();
}

void runRecoveries(const Unit &unit)
{
    // Recovering must not hide the error that ended the action.
    for (auto it = unit.recoveries.rbegin(); it != unit.recoveries.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception &e) {
            qWarning().noquote() << "recovery after a failed transaction:" << e.what();
        }
    }
}

} // namespace

void runInTransaction(const std::function<void()> &work, const std::function<void()> &recover,
                      const QSqlDatabase &database)
{
    if (current) {
        if (recover)
            current->recoveries.push_back(recover);
        work();
        return;
    }
    QSqlDatabase db = database;
    Unit unit;
    current = &unit;
    struct Reset
    {
        ~Reset() { current = nullptr; }
    } reset;

    for (int attempt = 1;; ++attempt) {
        lastAttempts = attempt;
        unit.assignedKeys.clear();
        unit.recoveries.clear();
        if (recover)
            unit.recoveries.push_back(recover);
        try {
            if (!db.transaction())
                throw DbError::fromSql(db.lastError());
            try {
                work();
                if (!db.commit())
                    throw DbError::fromSql(db.lastError());
                return;
            } catch (...) {
                rollback(db);
                throw;
            }
        } catch (DbError &e) {
            const QString table = duplicatedAssignedKey(e, unit);
            bool again = !e.connectionLost() && (e.isTransient() || !table.isEmpty());
            if (!again && !e.connectionLost() && attempt < transientAttempts) {
                // A key the server took from a sequence that stands behind its table (after
                // a crash): the sequence is moved past the keys and the action runs again.
                // A key the action gave itself is no such case: the sequence does not move.
                const QString behind = duplicatedKeyTable(e);
                if (!behind.isEmpty()) {
                    try {
                        again = catchUpKeySequence(behind, db);
                    } catch (const DbError &) {
                        // The error that ended the action is the one to report.
                    }
                }
            }
            if (again && attempt < transientAttempts) {
                // Another writer stored keys of its own past the sequence: move it past them.
                // A moment's pause, different at each desk, so that the two do not meet
                // again at once.
                QThread::msleep(attempt * (10 + QRandomGenerator::global()->bounded(40)));
                if (!table.isEmpty()) {
                    try {
                        syncKeySequence(table, db);
                    } catch (const DbError &) {
                        // The next attempt reports whatever went wrong.
                    }
                }
                continue;
            }
            if (again)
                e.setAttempts(attempt);
            current = nullptr;
            runRecoveries(unit);
            throw;
        } catch (...) {
            current = nullptr;
            runRecoveries(unit);
            throw;
        }
    }
}

int lastTransactionAttempts()
{
    return lastAttempts;
}

namespace detail {
void noteAssignedKey(const QString &table, qint64 key)
{
    if (current)
        current->assignedKeys.insert({table, key});
}
} // namespace detail

} // namespace lumbara
