#include "maintenance/frestore.h"

#include "context/windowcontext.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/prompt.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QUuid>

namespace lumbara {

namespace {
// The server keeps this many bytes of a name.
constexpr qsizetype MaxNameBytes = 63;
// SQLSTATE object_in_use: someone is connected to the database.
const char *const ObjectInUse = "55006";

// A fresh name for a database that stands in for the target while it is worked on: the
// target's letters, digits and underscores, the purpose and a random tag, at most the bytes the
// server keeps of a name (it would cut a longer one, which could then name another database).
QString workName(const QString &target, const QString &purpose)
{
    const QString suffix
        = u'_' + purpose + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Plain ASCII: one byte a character, and nothing that pg_restore's "-d" could take for
    // connection options ("host=...").
    QString prefix;
    for (const QChar c : target) {
        if (prefix.size() + suffix.size() >= MaxNameBytes)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_')
            prefix += c;
    }
    return prefix + suffix;
}
} // namespace

Tfrestore::Tfrestore(WindowContext &context, QWidget *parent)
    : DatabaseToolWindow(context, "frestore", QStringLiteral("Restore Database"), QString(),
                         "btnRestore", QStringLiteral("Restore"), parent)
{
    connectGuarded(browseButton(), this, &Tfrestore::browse);
    connectGuarded(actionButton(), this, &Tfrestore::restore);
}

void Tfrestore::browse()
{
    openFileDialog(false, QString());
}

void Tfrestore::restore()
{
    const QString path = QDir::fromNativeSeparators(location()->text().trimmed());
    if (path.isEmpty())
        return;
    output()->clear();
    const auto failed = [this] { appendLine(QStringLiteral("Restore Gagal ......!")); };

    // Reads the archive's table of contents only: a file that is no archive (a text dump, a
    // broken copy) ends here with pg_restore's reason, before the server is asked anything.
    // The listing itself goes nowhere.
    if (!runTool(QStringLiteral("pg_restore"),
                 {QStringLiteral("--list"), QStringLiteral("-f"), QProcess::nullDevice(),
                  QStringLiteral("--"), path})) {
        failed();
        return;
    }

    const QString target = m_context.server().restoreDatabase;
    const bool exists = scalar(QStringLiteral("select 1 from pg_database where datname=:nama"),
                               {{QStringLiteral("nama"), target}})
                            .isValid();
    if (exists
        && !prompt().confirm(QStringLiteral("Database %1 sudah ada. Isinya akan diganti dengan "
                                            "isi file backup. Lanjutkan?")
                                 .arg(target)))
        return;

    // The archive goes into a database of its own; the target is not touched until the
    // archive is in whole.
    const QString restored = workName(target, QStringLiteral("pulih"));
    if (!runTool(QStringLiteral("createdb"),
                 serverArguments()
                     << QStringLiteral("-e") << QStringLiteral("-T") << QStringLiteral("template0")
                     << QStringLiteral("--") << restored)) {
        failed();
        return;
    }
    // One transaction, so that the first error ends it. The objects belong to the login that
    // restores (a backup names owners that need not exist here, and taking their names would
    // need a server superuser); the grants of the backup stay.
    QStringList arguments = serverArguments();
    arguments << QStringLiteral("-d") << restored << QStringLiteral("--single-transaction")
              << QStringLiteral("--no-owner") << QStringLiteral("-v") << QStringLiteral("--")
              << path;
    if (!runTool(QStringLiteral("pg_restore"), arguments)) {
        dropDatabase(restored);
        failed();
        return;
    }

    const QString aside = exists ? workName(target, QStringLiteral("lama")) : QString();
    if (!takeTargetName(restored, target, aside)) {
        dropDatabase(restored);
        failed();
        return;
    }
    if (exists && !dropDatabase(aside))
        appendLine(QStringLiteral("Isi lama database %1 tersimpan sebagai database %2.")
                       .arg(target, aside));
    appendLine(QStringLiteral("Restore Sukses ......!"));
}

bool Tfrestore::takeTargetName(const QString &restored, const QString &target, const QString &aside)
{
    QSqlDatabase db = QSqlDatabase::database();
    try {
        Transaction transaction(db);
        const auto rename = [&db](const QString &from, const QString &to) {
            // A name cannot be bound: the server quotes both into the statement.
            const QString statement
                = scalar(QStringLiteral("select format('alter database %I rename to %I', "
                                        "cast(:dari as text), cast(:ke as text))"),
                         {{QStringLiteral("dari"), from}, {QStringLiteral("ke"), to}}, db)
                      .toString();
            execSql(statement, {}, db);
        };
        // Both renames or neither: the target's name always names a whole database.
        if (!aside.isEmpty())
            rename(target, aside);
        rename(restored, target);
        transaction.commit();
    } catch (const DbError &e) {
        appendLine(e.text());
        if (e.nativeCode() == QLatin1String(ObjectInUse))
            appendLine(QStringLiteral("Database %1 sedang dipakai, isinya tidak diganti. Tutup "
                                      "semua koneksi ke database itu, lalu ulangi restore.")
                           .arg(target));
        return false;
    }
    return true;
}

bool Tfrestore::dropDatabase(const QString &name)
{
    if (runTool(QStringLiteral("dropdb"),
                serverArguments() << QStringLiteral("-e") << QStringLiteral("--") << name))
        return true;
    appendLine(QStringLiteral("Database %1 tidak dapat dihapus.").arg(name));
    return false;
}

} // namespace lumbara
