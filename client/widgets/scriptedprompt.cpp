#include "widgets/scriptedprompt.h"

namespace lumbara {

QStringList ScriptedPrompt::texts(Kind kind) const
{
    QStringList out;
    for (const Shown &s : m_shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedPrompt::clear()
{
    m_shown.clear();
    m_confirms.clear();
    m_passwords.clear();
}

void ScriptedPrompt::warning(const QString &text)
{
    m_shown.append({Warning, text});
}

void ScriptedPrompt::information(const QString &text)
{
    m_shown.append({Information, text});
}

bool ScriptedPrompt::confirm(const QString &text)
{
    m_shown.append({Confirm, text});
    return m_confirms.isEmpty() ? m_defaultConfirm : m_confirms.dequeue();
}

void ScriptedPrompt::error(const QString &text)
{
    m_shown.append({Error, text});
}

QString ScriptedPrompt::password(const QString &title, const QString &label, bool *ok)
{
    m_shown.append({Password, label.isEmpty() ? title : label});
    const bool answered = !m_passwords.isEmpty();
    if (ok)
        *ok = answered;
    return answered ? m_passwords.dequeue() : QString();
}

ScopedScriptedPrompt::ScopedScriptedPrompt()
{
    auto p = std::make_unique<ScriptedPrompt>();
    m_prompt = p.get();
    m_previous = installPrompt(std::move(p));
}

ScopedScriptedPrompt::~ScopedScriptedPrompt()
{
    installPrompt(std::move(m_previous));
}

} // namespace lumbara
