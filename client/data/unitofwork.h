#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace lumbara {

// Runs an action that writes more than one row as one transaction, and commits it.
//
// When the action fails the transaction is rolled back first. A transient conflict with another
// workstation (a serialization failure, a deadlock, or a duplicate of a key that nextKey handed
// out inside the action) runs the action again, up to transientAttempts times in all. When it
// fails for good, recover() runs after the rollback (reload what the window shows, so that it
// matches the server) and the error is raised again, to end in the standard error box.
//
// The action may run more than once: it must take its inputs from values captured before it
// started, not from state that it changes itself (a dataset it has posted, a counter).
// An action run inside another joins it: the outer one retries, and every recovery registered
// on the way runs after the outer rollback, the innermost first.
void runInTransaction(const std::function<void()> &work, const std::function<void()> &recover = {},
                      const QSqlDatabase &db = QSqlDatabase::database());

inline constexpr int transientAttempts = 3;

// How many times the last runInTransaction on this thread ran its work (tests, diagnostics).
int lastTransactionAttempts();

namespace detail {
// Called by nextKey: a key handed out inside a running action, so that a duplicate of it is
// recognised as a conflict with another writer and the action is run again.
void noteAssignedKey(const QString &table, qint64 key);
} // namespace detail

} // namespace lumbara
