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

private:
    QString m_text;
    QString m_code;
};

// The one place that turns an escaped error into the application's standard error box.
// The shell installs a handler that shows the box; until then errors go to qWarning.
using ErrorHandler = std::function<void(const QString &message)>;
void setErrorHandler(ErrorHandler handler);
void reportError(const QString &message);

// Runs a button or key handler; a DbError (or any std::exception) is shown in the standard
// error box and the handler ends there. Returns false when an error was caught.
bool guarded(const std::function<void()> &handler);

} // namespace lumbara
