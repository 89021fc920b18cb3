#include "maintenance/frestore.h"

#include "context/windowcontext.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/prompt.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lumbara {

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
    const QString target = m_context.server().restoreDatabase;
    const bool exists = scalar(QStringLiteral("select 1 from pg_database where datname=:nama"),
                               {{QStringLiteral("nama"), target}})
                            .isValid();
    if (exists) {
        if (!prompt().confirm(QStringLiteral("Database %1 sudah ada. Isinya akan diganti dengan "
                                             "isi file backup. Lanjutkan?")
                                  .arg(target)))
            return;
        // Refused by the server while anyone works in it: nobody loses an open session.
        if (!runTool(QStringLiteral("dropdb"),
                     serverArguments() << QStringLiteral("-e") << QStringLiteral("--") << target)) {
            appendLine(QStringLiteral("Restore Gagal ......!"));
            return;
        }
    }
    if (!runTool(QStringLiteral("createdb"),
                 serverArguments()
                     << QStringLiteral("-e") << QStringLiteral("-T") << QStringLiteral("template0")
                     << QStringLiteral("--") << target)) {
        appendLine(QStringLiteral("Restore Gagal ......!"));
        return;
    }
    QStringList arguments = serverArguments();
    arguments << QStringLiteral("-d") << target << QStringLiteral("--single-transaction")
              << QStringLiteral("-v") << QStringLiteral("--") << path;
    if (!runTool(QStringLiteral("pg_restore"), arguments)) {
        appendLine(QStringLiteral("Restore Gagal ......!"));
        return;
    }
    appendLine(QStringLiteral("Restore Sukses ......!"));
}

} // namespace lumbara
