#include "shell/fconnection.h"

#include "shell/fmodul.h"
#include "widgets/headerstrip.h"
#include "widgets/icons.h"
#include "widgets/prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tfconnection::Tfconnection(const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(name, this))
{
    setObjectName(QStringLiteral("fconnection"));
    setWindowTitle(QStringLiteral("Connect Database"));
    m_name->setObjectName(QStringLiteral("edDatabase"));
    m_name->setMinimumWidth(260);

    auto *form = new QFormLayout;
    form->setContentsMargins(16, 12, 16, 4);
    form->addRow(QStringLiteral("Database :"), m_name);

    auto *connectButton = new QPushButton(themedIcon("network-server", QStyle::SP_DriveNetIcon),
                                          QStringLiteral("Connect"), this);
    connectButton->setObjectName(QStringLiteral("btnConnect"));
    connectButton->setDefault(true);
    auto *cancel = new QPushButton(themedIcon("process-stop", QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("btnBatal"));
    connect(connectButton, &QPushButton::clicked, this, &Tfconnection::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(connectButton);
    buttons->addWidget(cancel);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new HeaderStrip(QStringLiteral("Connect Database"),
                                      QStringLiteral("Untuk Mengkoneksikan Database"),
                                      themedIcon("network-server", QStyle::SP_DriveNetIcon), this));
    column->addLayout(form);
    column->addLayout(buttons);
    m_name->setFocus();
}

void Tfconnection::confirm()
{
    // Pasted text can carry line breaks that would become lines of config.ini of their own.
    const QString problem = Tfmodul::databaseNameProblem(databaseName().trimmed());
    if (!problem.isEmpty()) {
        prompt().warning(QStringLiteral("Peringatan !\r\n") + problem);
        m_name->selectAll();
        m_name->setFocus();
        return;
    }
    accept();
}

QString Tfconnection::databaseName() const
{
    return m_name->text();
}

} // namespace lumbara
