/*
 * Stands in for the real prompt during tests: records each box, answers questions from two queues,
 * and settles accounts afterwards. The Prompt overrides append to m_shown, and error() also feeds
 * m_errors, which problems() pairs with the declarations in m_expected. check() turns whatever is
 * left over into a test failure and resets those accounts. ScopedScriptedPrompt installs such a
 * prompt and does the same settling when it goes out of scope.
 */
#include "widgets/scriptedprompt.h"

#include <QTest>
#include <QtGlobal>

#include <functional>
#include <utility>

namespace lumbara {

namespace {

void report(const QStringList &problems, const char *file, int line)
{
    const QString message
        = QStringLiteral("scripted prompt: ") + problems.join(QStringLiteral("; "));
    if (!QTest::currentTestFunction()) {
        // Outside a running test (a benchmark) nothing can fail quietly either.
        qFatal("%s", qPrintable(message));
    } else if (QTest::currentTestFailed()) {
        // A test that stopped at its first failure leaves its script behind: not news.
        qWarning("%s", qPrintable(message));
    } else {
        QTest::qFail(qPrintable(message), file, line);
    }
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

QStringList ScriptedPrompt::texts(Kind kind) const
{
    QStringList out;
    for (const Shown &s : m_shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedPrompt::expectError(const QString &substring)
{
    // Escaping makes the text match literally: "a.b" accepts a box containing a.b but not one
    // containing axb.
    m_expected << QRegularExpression(QRegularExpression::escape(substring));
}

void ScriptedPrompt::expectError(const QRegularExpression &pattern)
{
    m_expected << pattern;
}

QStringList ScriptedPrompt::takeErrors()
{
    return std::exchange(m_errors, {});
}

QStringList ScriptedPrompt::unusedAnswers() const
{
    // Starts from the answers clear() dropped, so they are still reported.
    QStringList out = m_dropped;
    for (bool yes : m_confirms)
        out << (yes ? QStringLiteral("Ya") : QStringLiteral("Tidak"));
    for (const QString &p : m_passwords)
        out << QStringLiteral("password ") + quoted(p);
    return out;
}

void ScriptedPrompt::clear()
{
    // Must run before the queues are emptied. Since unusedAnswers() begins with m_dropped,
    // repeated calls add up rather than overwrite.
    m_dropped = unusedAnswers();
    m_shown.clear();
    m_passwordDetails.clear();
    m_confirms.clear();
    m_passwords.clear();
}

QStringList ScriptedPrompt::problems() const
{
    // Each declaration answers for one box, so a box shown twice needs two. Declarations and
    // boxes are paired so that as many as possible are met, whatever the order of either.
    const qsizetype boxes = m_errors.size();
    QList<qsizetype> declarationOf(boxes, -1);
    // Finds a box for declaration d, moving earlier declarations to other boxes if need be. With
    // declarations "disk", "disk full" and boxes "disk full", "disk busy", the first takes box 0;
    // the second matches only box 0, so the first is moved to box 1 and both are met.
    std::function<bool(qsizetype, QList<bool> &)> pair = [&](qsizetype d, QList<bool> &seen) {
        for (qsizetype b = 0; b < boxes; ++b) {
            if (seen[b] || !m_expected[d].match(m_errors[b]).hasMatch())
                continue;
            // Marked before recursing, so a search tries each box at most once and cannot go round
            // in circles.
            seen[b] = true;
            if (declarationOf[b] < 0 || pair(declarationOf[b], seen)) {
                declarationOf[b] = d;
                return true;
            }
        }
        return false;
    };
    QList<bool> met(m_expected.size(), false);
    for (qsizetype d = 0; d < m_expected.size(); ++d) {
        QList<bool> seen(boxes, false);
        pair(d, seen);
    }
    for (qsizetype d : declarationOf)
        if (d >= 0)
            met[d] = true;

    QStringList out;
    for (qsizetype b = 0; b < boxes; ++b)
        if (declarationOf[b] < 0)
            out << QStringLiteral("error box not expected: ") + quoted(m_errors[b]);
    for (qsizetype d = 0; d < m_expected.size(); ++d)
        if (!met[d])
            out << QStringLiteral("expected error box not shown: /") + m_expected[d].pattern()
                    + u'/';
    for (const QString &a : unusedAnswers())
        out << QStringLiteral("scripted answer not used: ") + a;
    return out;
}

bool ScriptedPrompt::check(std::source_location where)
{
    // Collected before the lists are emptied. m_shown and the default answer survive the reset.
    const QStringList found = problems();
    m_errors.clear();
    m_expected.clear();
    m_dropped.clear();
    m_confirms.clear();
    m_passwords.clear();
    if (found.isEmpty())
        return true;
    report(found, where.file_name(), int(where.line()));
    return false;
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
    // Kept apart from m_shown because clear() empties that one.
    m_errors.append(text);
}

QString ScriptedPrompt::password(const QString &title, const QString &label, bool *ok,
                                 const QString &detail)
{
    m_shown.append({Password, label.isEmpty() ? title : label});
    m_passwordDetails.append(detail);
    // Read before dequeuing. A scripted empty password still counts as answered; only an empty
    // queue means cancelled.
    const bool answered = !m_passwords.isEmpty();
    if (ok)
        *ok = answered;
    return answered ? m_passwords.dequeue() : QString();
}

ScopedScriptedPrompt::ScopedScriptedPrompt()
{
    auto p = std::make_unique<ScriptedPrompt>();
    // Borrowed pointer, taken before the move hands ownership to installPrompt().
    m_prompt = p.get();
    m_previous = installPrompt(std::move(p));
}

ScopedScriptedPrompt::~ScopedScriptedPrompt()
{
    // Must come before the previous prompt is put back, since m_prompt may not outlive that call.
    const QStringList found = m_prompt->problems();
    installPrompt(std::move(m_previous));
    if (!found.isEmpty())
        report(found, nullptr, 0);
}

} // namespace lumbara
