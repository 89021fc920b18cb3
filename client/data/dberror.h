#pragma once

#include <QSqlError>
#include <QString>

#include <functional>
#include <stdexcept>

namespace lumbara {

// A database error raised to the handler that caused it. text() is the server's message.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, const QString &nativeCode = {});
    static DbError fromSql(const QSqlError &error);

    QString text() const { return m_text; }
    // SQLSTATE of the server when known ("23503" foreign key violation, ...).
    QString nativeCode() const { return m_code; }
    // The connection to the server is gone (not an error of the statement).
    bool connectionLost() const { return m_connectionLost; }
    // A serialization failure or a deadlock: the same work may well succeed when run again.
    bool isTransient() const;
    // How often the work was run before it was given up; 0 when it was not run again.
    int attempts() const { return m_attempts; }
    void setAttempts(int attempts) { m_attempts = attempts; }

private:
    QString m_text;
    QString m_code;
    bool m_connectionLost = false;
    int m_attempts = 0;
};

// What the standard error box says: for the common kinds of error (a row still in use, a value
// already taken, the connection lost, a conflict with another workstation that outlived its
// retries) an Indonesian sentence first, the server's message under it; otherwise the server's
// message alone.
QString errorBoxText(const DbError &error);

// The one place that turns an escaped error into the application's standard error box.
// The shell installs a handler that shows the box; until then errors go to qWarning.
using ErrorHandler = std::function<void(const QString &message)>;
void setErrorHandler(ErrorHandler handler);
void reportError(const QString &message);

// Runs a button or key handler; a DbError (or any std::exception) is shown in the standard
// error box and the handler ends there. Returns false when an error was caught.
bool guarded(const std::function<void()> &handler);

} // namespace lumbara
