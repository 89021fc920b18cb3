#include "prompt.h"

#include "dberror.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace lumbara {

namespace {

std::unique_ptr<Prompt> &slot()
{
    static std::unique_ptr<Prompt> p = std::make_unique<MessageBoxPrompt>();
    return p;
}

QWidget *owner()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

// Messages keep the system's CR LF line breaks; a label wants plain line feeds.
QString forDisplay(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString caption()
{
    return QApplication::applicationDisplayName().isEmpty()
        ? QStringLiteral("Lumbara Enterprise")
        : QApplication::applicationDisplayName();
}

} // namespace

Prompt &prompt()
{
    return *slot();
}

std::unique_ptr<Prompt> installPrompt(std::unique_ptr<Prompt> p)
{
    std::unique_ptr<Prompt> old = std::move(slot());
    slot() = p ? std::move(p) : std::make_unique<MessageBoxPrompt>();
    return old;
}

void installStandardErrorBox()
{
    setErrorHandler([](const QString &message) { prompt().error(message); });
}

void MessageBoxPrompt::warning(const QString &text)
{
    QMessageBox::warning(owner(), caption(), forDisplay(text));
}

void MessageBoxPrompt::information(const QString &text)
{
    QMessageBox::information(owner(), caption(), forDisplay(text));
}

bool MessageBoxPrompt::confirm(const QString &text)
{
    return QMessageBox::question(owner(), caption(), forDisplay(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void MessageBoxPrompt::error(const QString &text)
{
    QMessageBox::critical(owner(), caption(), forDisplay(text));
}

QString MessageBoxPrompt::password(const QString &title, const QString &label, bool *ok)
{
    return QInputDialog::getText(owner(), title, label, QLineEdit::Password, QString(), ok);
}

} // namespace lumbara
