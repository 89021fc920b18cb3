#include "data/dberror.h"

#include <QDebug>

namespace lumbara {

namespace {
ErrorHandler &handlerSlot()
{
    static ErrorHandler handler;
    return handler;
}
} // namespace

DbError::DbError(const QString &text, const QString &nativeCode)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_code(nativeCode)
{ }

DbError DbError::fromSql(const QSqlError &error)
{
    // The server's own message; the driver's text adds nothing a user can act on.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return DbError(text, error.nativeErrorCode());
}

void setErrorHandler(ErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

void reportError(const QString &message)
{
    if (handlerSlot())
        handlerSlot()(message);
    else
        qWarning().noquote() << message;
}

bool guarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const DbError &e) {
        reportError(e.text());
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace lumbara
