/*
 * Lays out a small dialog with a themed picture in a WindowFrame and a default "Ok" button that
 * accepts it. It uses no session and no database, so Tfmain can open it before a login.
 */
#include "shell/finfo.h"

#include "widgets/icons.h"
#include "widgets/windowframe.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tfinfo::Tfinfo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("finfo"));
    setWindowTitle(QStringLiteral("Info"));
    auto *frame = new WindowFrame(this, QStringLiteral("Info"), QStringLiteral("Info Software"),
                                  themedIcon("help-about", QStyle::SP_MessageBoxInformation));
    auto *picture = new QLabel(frame->body());
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        themedIcon("x-office-spreadsheet", QStyle::SP_ComputerIcon).pixmap(128, 128));
    // QIcon may return less than the 128 by 128 asked for; the minimum keeps the window's size
    // steady.
    picture->setMinimumSize(280, 150);

    (new QVBoxLayout(frame->body()))->addWidget(picture);

    QPushButton *ok = frame->buttons()->addRightButton("btnOk", QStringLiteral("Ok"), "dialog-ok",
                                                       QStyle::SP_DialogOkButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace lumbara
