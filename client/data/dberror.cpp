#include "data/dberror.h"

#include <QDebug>
#include <QRegularExpression>

namespace lumbara {

namespace {
ErrorHandler &handlerSlot()
{
    static ErrorHandler handler;
    return handler;
}

// The driver hands over the server's report as "ERROR:  message\nDETAIL:  ...\n(SQLSTATE)",
// with the statement's position and context for a developer: keep the message, its detail and
// hint, without the severity word and the code.
QString serverMessage(QString text)
{
    static const QRegularExpression code(QStringLiteral(R"(\s*\([0-9A-Z]{5}\)\s*$)"));
    static const QRegularExpression severity(QStringLiteral(R"(^(ERROR|FATAL|PANIC):\s+)"));
    static const QRegularExpression position(QStringLiteral(R"(^(LINE \d+:|\s*\^\s*$))"));
    static const QRegularExpression context(QStringLiteral(R"(^(QUERY|CONTEXT|STATEMENT):)"));
    text.remove(code);
    QStringList kept;
    for (QString line : text.split(u'\n')) {
        // The context comes last and runs over several lines.
        if (context.match(line).hasMatch())
            break;
        if (position.match(line).hasMatch())
            continue;
        kept << line.remove(severity);
    }
    return kept.join(u'\n').trimmed();
}

bool looksLikeLostConnection(const QSqlError &error, const QString &code)
{
    if (error.type() == QSqlError::ConnectionError || code.startsWith(QLatin1String("08"))
        || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return true;
    // libpq reports a dropped socket without a SQLSTATE.
    const QString text = error.databaseText() + u' ' + error.driverText();
    return text.contains(QLatin1String("server closed the connection"))
        || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("terminating connection"));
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
    QString text = serverMessage(error.databaseText());
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    DbError e(text, error.nativeErrorCode());
    e.m_connectionLost = looksLikeLostConnection(error, error.nativeErrorCode());
    return e;
}

bool DbError::isTransient() const
{
    // 26000: a kept statement the server session does not know (the connection was opened
    // again under it); it is prepared again when the work runs again.
    return m_code == QLatin1String("40001") || m_code == QLatin1String("40P01")
        || m_code == QLatin1String("26000");
}

QString errorBoxText(const DbError &error)
{
    QString lead;
    const QString code = error.nativeCode();
    if (error.connectionLost()) {
        lead = QStringLiteral("Koneksi ke server Terputus!");
    } else if (error.isTransient() || (error.attempts() > 1 && code == QLatin1String("23505"))) {
        lead = error.attempts() > 1
            ? QStringLiteral("Data yang sama sedang diubah di komputer lain. Penyimpanan sudah "
                             "dicoba %1 kali tanpa berhasil; silakan ulangi.")
                  .arg(error.attempts())
            : QStringLiteral("Data yang sama sedang diubah di komputer lain; silakan ulangi.");
    } else if (code == QLatin1String("23503")) {
        // Deleting a row that others still point at, or pointing at a row that is gone.
        const QString t = error.text();
        const bool missing = t.contains(QLatin1String("is not present in table"))
            || t.startsWith(QLatin1String("insert or update on table"));
        lead = missing ? QStringLiteral("Data yang dirujuk tidak ada lagi; mungkin sudah dihapus "
                                        "di komputer lain.")
                       : QStringLiteral("Data ini masih dipakai oleh data lain, sehingga tidak "
                                        "dapat dihapus atau diubah.");
    } else if (code == QLatin1String("23505")) {
        lead = QStringLiteral("Nilai ini sudah dipakai oleh data lain; isikan nilai yang lain.");
    } else if (code == QLatin1String("23514")) {
        // A rule of the database itself (a figure out of range) that no trigger named first.
        lead = QStringLiteral("Data ditolak: nilainya melanggar aturan data.");
    }
    if (lead.isEmpty())
        return error.text();
    return error.text().isEmpty() ? lead : lead + QStringLiteral("\n\n") + error.text();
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
        reportError(errorBoxText(e));
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace lumbara
