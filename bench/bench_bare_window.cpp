// The yardstick for bench_startup: a bare Qt Widgets program showing a maximized main window
// and over it a dialog of four labelled fields and two buttons, ending once the dialog is on
// the screen.
#include "quitwhenexposed.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Bare"));
    main.showMaximized();
    QDialog dialog(&main);
    dialog.setWindowTitle(QStringLiteral("Login"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Sekolah :"), new QComboBox(&dialog));
    form->addRow(QStringLiteral("Tahun Pelajaran :"), new QComboBox(&dialog));
    form->addRow(QStringLiteral("User/Pengguna :"), new QLineEdit(&dialog));
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password :"), password);
    auto *column = new QVBoxLayout(&dialog);
    column->addLayout(form);
    column->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    QuitWhenExposed quit;
    quit.window = &dialog;
    app.installEventFilter(&quit);
    dialog.show();
    return app.exec();
}
