/*
 * Builds the dialog that asks for a database name and accepts it once
 * Tfmodul::databaseNameProblem() finds nothing wrong with the trimmed text. It saves nothing and
 * opens no connection: Tfmain::connectDatabaseCommand() waits for the accepted signal, then stores
 * the name and tries to connect.
 */
#include "shell/fconnection.h"

#include "shell/fmodul.h"
#include "widgets/icons.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace lumbara {

Tfconnection::Tfconnection(const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(name, this))
{
    setObjectName(QStringLiteral("fconnection"));
    setWindowTitle(QStringLiteral("Connect Database"));
    m_name->setObjectName(QStringLiteral("edDatabase"));
    m_name->setMinimumWidth(260);

    auto *frame = new WindowFrame(this, QStringLiteral("Connect Database"),
                                  QStringLiteral("Untuk Mengkoneksikan Database"),
                                  themedIcon("network-server", QStyle::SP_DriveNetIcon));
    auto *form = new QFormLayout(frame->body());
    form->setContentsMargins(16, 12, 16, 12);
    form->addRow(QStringLiteral("Database :"), m_name);

    QPushButton *connectButton = frame->buttons()->addRightButton(
        "btnConnect", QStringLiteral("Connect"), "network-server", QStyle::SP_DriveNetIcon);
    connectButton->setDefault(true);
    QPushButton *cancel = frame->buttons()->addRightButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    connect(connectButton, &QPushButton::clicked, this, &Tfconnection::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

void Tfconnection::confirm()
{
    // Pasted text can carry line breaks that would become lines of config.ini of their own.
    const QString problem = Tfmodul::databaseNameProblem(databaseName().trimmed());
    if (!problem.isEmpty()) {
        prompt().warning(QStringLiteral("Peringatan !\r\n") + problem);
        // The dialog stays open with the refused text selected, so the next key typed replaces it.
        m_name->selectAll();
        m_name->setFocus();
        return;
    }
    accept();
}

// Returns the text as typed, outer blanks included. Callers trim it, as confirm() and Tfmain do,
// so " abc " is checked and saved as "abc".
QString Tfconnection::databaseName() const
{
    return m_name->text();
}

} // namespace lumbara
