/*
 * Shows the application's messages, questions and password requests through one replaceable object
 * held in slot(). Callers reach it with prompt(); installPrompt() swaps it, and the standard error
 * handler looks it up again for each error. The default implementation builds a box in a static
 * make function, runs it modally over the window in use, and turns the button pressed into the
 * result.
 */
#include "widgets/prompt.h"

#include "data/dberror.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

namespace {

// The holder is created on first use, so it doesn't depend on the order of static initialisation.
// It is returned by reference because installPrompt() replaces what it holds.
std::unique_ptr<Prompt> &slot()
{
    static std::unique_ptr<Prompt> p = std::make_unique<MessageBoxPrompt>();
    return p;
}

QWidget *owner()
{
    // An open modal dialog comes first, so a message raised from it appears above it. With no
    // active window either, the parent is null and the box stands alone.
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

// The client sets no application display name (X11 would append it to every title).
QString caption()
{
    return QStringLiteral("Lumbara Enterprise");
}

} // namespace

Prompt &prompt()
{
    return *slot();
}

std::unique_ptr<Prompt> installPrompt(std::unique_ptr<Prompt> p)
{
    std::unique_ptr<Prompt> old = std::move(slot());
    // The move above left the slot empty, and prompt() dereferences it unchecked, so a null
    // argument brings back the message boxes.
    slot() = p ? std::move(p) : std::make_unique<MessageBoxPrompt>();
    return old;
}

void installStandardErrorBox()
{
    // prompt() is called when an error arrives, not here, so a prompt installed later receives the
    // errors too.
    setErrorHandler([](const QString &message) { prompt().error(message); });
}

std::unique_ptr<QMessageBox> MessageBoxPrompt::makeBox(QMessageBox::Icon icon, const QString &text,
                                                       bool question, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(icon, caption(), forDisplay(text),
                                             QMessageBox::NoButton, parent);
    // Qt ships no Indonesian translation of the box buttons, so they are captioned here,
    // with the letters that answer from the keyboard.
    if (question) {
        box->addButton(QMessageBox::Yes)->setText(QStringLiteral("&Ya"));
        box->addButton(QMessageBox::No)->setText(QStringLiteral("&Tidak"));
        // Enter on opening, Escape and closing the box all answer No; confirm() is true only when
        // Yes itself is chosen.
        box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    }
    return box;
}

namespace {
int showBox(QMessageBox::Icon icon, const QString &text, bool question)
{
    return MessageBoxPrompt::makeBox(icon, text, question, owner())->exec();
}
} // namespace

void MessageBoxPrompt::warning(const QString &text)
{
    showBox(QMessageBox::Warning, text, false);
}

void MessageBoxPrompt::information(const QString &text)
{
    showBox(QMessageBox::Information, text, false);
}

bool MessageBoxPrompt::confirm(const QString &text)
{
    return showBox(QMessageBox::Question, text, true) == QMessageBox::Yes;
}

void MessageBoxPrompt::error(const QString &text)
{
    showBox(QMessageBox::Critical, text, false);
}

std::unique_ptr<QDialog> MessageBoxPrompt::makePasswordBox(const QString &title,
                                                           const QString &label,
                                                           const QString &detail, QWidget *parent)
{
    auto box = std::make_unique<QDialog>(parent);
    box->setObjectName(QStringLiteral("fpasswordabil"));
    box->setWindowTitle(title);
    auto *column = new QVBoxLayout(box.get());
    if (!detail.isEmpty()) {
        auto *about = new QLabel(forDisplay(detail), box.get());
        about->setObjectName(QStringLiteral("lblDetail"));
        about->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(about);
    }
    auto *form = new QFormLayout;
    auto *edit = new QLineEdit(box.get());
    edit->setObjectName(QStringLiteral("edPassword"));
    edit->setEchoMode(QLineEdit::Password);
    form->addRow(label, edit);
    column->addLayout(form);
    auto *buttons = new QDialogButtonBox(box.get());
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    QPushButton *leave = buttons->addButton(QStringLiteral("Keluar"), QDialogButtonBox::RejectRole);
    leave->setObjectName(QStringLiteral("btnKeluar"));
    // Focus on this button doesn't make it the default in place of Ok.
    leave->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box.get(), &QDialog::reject);
    column->addWidget(buttons);
    edit->setFocus();
    return box;
}

QString MessageBoxPrompt::password(const QString &title, const QString &label, bool *ok,
                                   const QString &detail)
{
    const std::unique_ptr<QDialog> box = makePasswordBox(title, label, detail, owner());
    const bool accepted = box->exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // The field is found by the object name set in makePasswordBox(), so both must change
    // together. An accepted empty password and a cancelled box both return an empty string; only
    // ok tells them apart.
    return accepted ? box->findChild<QLineEdit *>(QStringLiteral("edPassword"))->text() : QString();
}

} // namespace lumbara
