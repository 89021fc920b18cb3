#pragma once

#include "widgets/prompt.h"

#include <QList>
#include <QQueue>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <source_location>

namespace lumbara {

// A prompt for tests: records every box that would have been shown and answers questions
// from a script, so no test ever waits on a modal box.
//
// It is strict: an error box the test did not declare, a declared error that never showed and
// a scripted answer left unused are faults of the test (or of the window), reported by check()
// as a failure of the running Qt test.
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

    // One error box the test means to cause, whose text contains substring (or matches
    // pattern). Declare one per box; the order does not matter, nor whether it is declared
    // before or after the box shows.
    void expectError(const QString &substring);
    void expectError(const QRegularExpression &pattern);
    // The error boxes shown and not yet accounted for; the test takes them over and answers
    // for them itself.
    QStringList takeErrors();

    const QList<Shown> &shown() const { return m_shown; }
    // Texts of one kind, in the order shown.
    QStringList texts(Kind kind) const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int count() const { return int(m_shown.size()); }
    int pendingAnswers() const { return int(m_confirms.size() + m_passwords.size()); }
    // Forgets the boxes shown and the answers not yet given. Error boxes still need
    // accounting for, and answers dropped here unused still count as unused.
    void clear();

    // What the test has not accounted for, one line each; empty when all is well.
    QStringList problems() const;
    // Fails the running Qt test with problems() (a test that has already failed only logs
    // them) and starts afresh. True when there was nothing to report.
    bool check(std::source_location where = std::source_location::current());

    void warning(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    void error(const QString &text) override;
    QString password(const QString &title, const QString &label, bool *ok,
                     const QString &detail = QString()) override;
    // What the password boxes shown said they were for, in order.
    const QStringList &passwordDetails() const { return m_passwordDetails; }

private:
    QStringList unusedAnswers() const;

    QList<Shown> m_shown;
    QQueue<bool> m_confirms;
    QQueue<QString> m_passwords;
    QStringList m_passwordDetails;
    bool m_defaultConfirm = false;
    // Error boxes not yet matched to a declaration or taken, declarations not yet met, and
    // answers that clear() dropped unused.
    QStringList m_errors;
    QList<QRegularExpression> m_expected;
    QStringList m_dropped;
};

// Installs a scripted prompt for the life of the object and puts the previous one back. On
// the way out it checks the prompt: declare it where its end falls inside the test function
// or the test's cleanup(), where a failure still belongs to the test.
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
