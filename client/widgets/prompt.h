#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

namespace lumbara {

// Every message box of the application goes through one Prompt, so that tests can install a
// scripted one and never block on a modal box.
class Prompt
{
public:
    virtual ~Prompt() = default;

    // Validation and connection problems: one OK button.
    virtual void warning(const QString &text) = 0;
    // Notices: one OK button.
    virtual void information(const QString &text) = 0;
    // Questions: Yes and No; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // The application's standard error box (errors that end a handler).
    virtual void error(const QString &text) = 0;
    // A masked password question, with what the password is for above it (detail: the line
    // to be cancelled, the balance); ok is false when the user leaves with "Keluar".
    virtual QString password(const QString &title, const QString &label, bool *ok,
                             const QString &detail = QString())
        = 0;
};

// The installed prompt (message boxes on the active window until another is installed).
Prompt &prompt();
// Replaces the installed prompt; returns the previous one.
std::unique_ptr<Prompt> installPrompt(std::unique_ptr<Prompt> p);

// Routes errors raised to guarded() handlers into prompt().error().
void installStandardErrorBox();

// The real boxes, parented to the active window. A question answers "&Ya" or "&Tidak", so
// Y, T, Alt+Y and Alt+T answer it from the keyboard.
class MessageBoxPrompt : public Prompt
{
public:
    // The box as it is shown for a message (question false) or a question, before it runs.
    static std::unique_ptr<QMessageBox> makeBox(QMessageBox::Icon icon, const QString &text,
                                                bool question, QWidget *parent);

    void warning(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    void error(const QString &text) override;
    QString password(const QString &title, const QString &label, bool *ok,
                     const QString &detail = QString()) override;
    // The password box as it is shown ("Ok" and "Keluar", the field "edPassword"), before it
    // runs.
    static std::unique_ptr<QDialog> makePasswordBox(const QString &title, const QString &label,
                                                    const QString &detail, QWidget *parent);
};

} // namespace lumbara
