// The yardstick for bench_startup: a bare Qt Widgets program showing a maximized main window
// and over it a dialog of four labelled fields and two buttons, ending once the dialog is on
// the screen. With --connect it first opens the connection the client opens (the PostgreSQL
// driver, the gate login, the same database, one query), so that what the client adds beyond
// reaching its server can be told apart from the connection itself.
#include "quitwhenexposed.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--connect"))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
        db.setHostName(qEnvironmentVariable("PGHOST", QStringLiteral("localhost")));
        db.setPort(qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt());
        db.setDatabaseName(
            qEnvironmentVariable("LUMBARA_BENCH_DB", QStringLiteral("lumbara_bench_startup")));
        db.setUserName(QStringLiteral("lumbara_gate"));
        db.setPassword(qEnvironmentVariable("LUMBARA_TEST_PASSWORD"));
        QSqlQuery probe(db);
        if (!db.open() || !probe.exec(QStringLiteral("select 1")))
            return 1;
    }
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
