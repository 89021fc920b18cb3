#include "shell/finfo.h"

#include "widgets/headerstrip.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tfinfo::Tfinfo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("finfo"));
    setWindowTitle(QStringLiteral("Info"));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        themedIcon("x-office-spreadsheet", QStyle::SP_ComputerIcon).pixmap(128, 128));
    picture->setMinimumSize(280, 150);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 12);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new HeaderStrip(QStringLiteral("Info"), QStringLiteral("Info Software"),
                                      themedIcon("help-about", QStyle::SP_MessageBoxInformation),
                                      this));
    column->addWidget(picture, 1);
    column->addLayout(buttons);
}

} // namespace lumbara
