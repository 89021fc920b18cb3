#pragma once

#include "widgets/prompt.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace lumbara {

// A prompt for tests: records every box that would have been shown and answers questions
// from a script, so no test ever waits on a modal box.
class ScriptedPrompt : public Prompt
{
public:
    enum Kind { Warning, Information, Confirm, Error, Password };

    struct Shown
    {
        Kind kind;
        QString text;
    };

    // Answers for the next questions, in order. When the script runs dry a question is
    // answered with defaultConfirm (false unless changed) or a cancelled password box.
    void answerConfirm(bool yes) { m_confirms.enqueue(yes); }
    void answerPassword(const QString &text) { m_passwords.enqueue(text); }
    void setDefaultConfirm(bool yes) { m_defaultConfirm = yes; }
    // An error box the test expects (its text contains this).
    void expectError(const QString &text) { m_expectedErrors << text; }

    const QList<Shown> &shown() const { return m_shown; }
    // Texts of one kind, in the order shown.
    QStringList texts(Kind kind) const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int count() const { return int(m_shown.size()); }
    int pendingAnswers() const { return int(m_confirms.size() + m_passwords.size()); }
    void clear();

    void warning(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    void error(const QString &text) override;
    QString password(const QString &title, const QString &label, bool *ok) override;

private:
    QList<Shown> m_shown;
    QQueue<bool> m_confirms;
    QQueue<QString> m_passwords;
    bool m_defaultConfirm = false;
    QStringList m_expectedErrors;
};

// Installs a scripted prompt for the life of the object and puts the previous one back.
class ScopedScriptedPrompt
{
public:
    ScopedScriptedPrompt();
    ~ScopedScriptedPrompt();
    ScopedScriptedPrompt(const ScopedScriptedPrompt &) = delete;
    ScopedScriptedPrompt &operator=(const ScopedScriptedPrompt &) = delete;

    ScriptedPrompt *operator->() const { return m_prompt; }
    ScriptedPrompt &operator*() const { return *m_prompt; }

private:
    ScriptedPrompt *m_prompt;
    std::unique_ptr<Prompt> m_previous;
};

} // namespace lumbara
