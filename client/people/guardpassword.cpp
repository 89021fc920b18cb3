/*
 * Turns the lockout time the server reports into a warning text for the caller to show.
 */
#include "people/guardpassword.h"

#include "data/statements.h"

#include <QDateTime>
#include <QVariant>

namespace lumbara {

QString lockedOutMessage()
{
    const QVariant until = scalar(QStringLiteral("select func_sandi_terkunci()"));
    // A null time means no lockout, hence the empty text.
    if (until.isNull())
        return {};
    return QStringLiteral("Terlalu Banyak Password Salah. Coba Lagi Setelah Pukul %1")
        .arg(until.toDateTime().toLocalTime().toString(QStringLiteral("HH:mm")));
}

} // namespace lumbara
