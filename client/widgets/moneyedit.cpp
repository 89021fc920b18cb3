#include "widgets/moneyedit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace lumbara {

namespace {

// QChar::isSpace also takes the no-break spaces (U+00A0, U+202F) that copied amounts carry.
bool isBlank(QChar c)
{
    return c.isSpace();
}

// Only ASCII digits: QChar::isDigit would take other scripts' digits as well.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isMinus(QChar c)
{
    return c == u'-' || c == QChar(0x2212);
}

// "1250000" -> "1.250.000"
QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits.at(i);
    }
    return out;
}

struct Reading
{
    enum Outcome { Amount, Unreadable, Negative, Fraction, TooLong };
    Outcome outcome = Unreadable;
    bool negative = false;
    qsizetype sign = -1; // where the minus stands in the text
    // The whole rupiah without leading zeros; empty when no digit was typed yet.
    QString digits;
    int leadingZeros = 0;
    // The integer part within the text, and what followed it: "", ",", ",00", ",-".
    qsizetype integerStart = 0;
    qsizetype integerEnd = 0;
    QString fraction;

    Rupiah value() const
    {
        const Rupiah v(digits.isEmpty() ? 0 : digits.toLongLong());
        return negative ? -v : v;
    }
};

// [minus] [Rp | Rp.] [minus] integer [, zeros | ,-] with blanks around the parts. With
// strictGroups the integer's dots must stand between groups of three digits after a first
// group of one to three without a leading zero; without, dots are separators the box redraws
// wherever they stand, and an integer not typed yet (an empty box, a lone minus) reads as
// nothing.
Reading readAmount(QStringView text, bool strictGroups, bool allowNegative)
{
    Reading r;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    auto takeMinus = [&] {
        if (!r.negative && i < n && isMinus(text[i])) {
            r.negative = true;
            r.sign = i++;
            skipBlanks();
        }
    };
    skipBlanks();
    takeMinus();
    if (n - i >= 2 && text.mid(i, 2).compare(u"rp", Qt::CaseInsensitive) == 0) {
        i += 2;
        if (i < n && text[i] == u'.')
            ++i;
        skipBlanks();
        takeMinus();
    }
    r.integerStart = i;
    while (i < n && (isDigit(text[i]) || text[i] == u'.'))
        ++i;
    r.integerEnd = i;
    const qsizetype fractionStart = i;
    bool wholeRupiah = true;
    if (i < n && text[i] == u',') {
        ++i;
        if (i < n && text[i] == u'-') {
            ++i;
        } else {
            for (; i < n && isDigit(text[i]); ++i)
                wholeRupiah = wholeRupiah && text[i] == u'0';
        }
    }
    r.fraction = text.mid(fractionStart, i - fractionStart).toString();
    skipBlanks();

    const QStringView integer = text.mid(r.integerStart, r.integerEnd - r.integerStart);
    for (QChar c : integer)
        if (isDigit(c))
            r.digits += c;
    bool readable = i == n;
    if (r.digits.isEmpty())
        readable = readable && !strictGroups && r.fraction.isEmpty();
    if (readable && strictGroups && integer.contains(u'.')) {
        const QList<QStringView> groups = integer.split(u'.');
        const QStringView first = groups.first();
        readable = !first.isEmpty() && first.size() <= 3 && first[0] != u'0';
        for (qsizetype g = 1; g < groups.size(); ++g)
            readable = readable && groups[g].size() == 3;
    }
    while (r.leadingZeros < r.digits.size() - 1 && r.digits.at(r.leadingZeros) == u'0')
        ++r.leadingZeros;
    r.digits.remove(0, r.leadingZeros);

    if (!readable)
        r.outcome = Reading::Unreadable;
    else if (r.negative && !allowNegative)
        r.outcome = Reading::Negative;
    else if (!wholeRupiah)
        r.outcome = Reading::Fraction;
    else if (r.digits.size() > MoneyEdit::maxDigits)
        r.outcome = Reading::TooLong;
    else
        r.outcome = Reading::Amount;
    return r;
}

QString unreadable(const QString &text)
{
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(40) + QChar(0x2026);
    return QStringLiteral("Besar tidak dapat dibaca: %1").arg(shown);
}

QString reason(const Reading &r, const QString &text)
{
    switch (r.outcome) {
    case Reading::Negative:
        return QStringLiteral("Besar tidak boleh negatif");
    case Reading::Fraction:
        return QStringLiteral("Besar harus rupiah utuh");
    case Reading::TooLong:
        return QStringLiteral("Besar tidak boleh lebih dari %1 angka").arg(MoneyEdit::maxDigits);
    default:
        return unreadable(text);
    }
}

QString format(Rupiah value)
{
    const qint64 v = value.value();
    const QString digits = QString::number(v < 0 ? -v : v);
    return (v < 0 ? QStringLiteral("-") : QString()) + grouped(digits);
}

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showText(format(Rupiah()));
    connect(this, &QLineEdit::textEdited, this, &MoneyEdit::edited);
    connect(this, &QLineEdit::textChanged, this, &MoneyEdit::textChangedElsewhere);
    connect(this, &QLineEdit::cursorPositionChanged, this, &MoneyEdit::rememberCursor);
    connect(this, &QLineEdit::selectionChanged, this, &MoneyEdit::rememberCursor);
    connect(this, &QLineEdit::editingFinished, this, &MoneyEdit::finishEditing);
}

void MoneyEdit::setValue(Rupiah value)
{
    m_value = value;
    showText(format(value));
}

void MoneyEdit::keyPressEvent(QKeyEvent *event)
{
    const QScopedValueRollback typed(
        m_keyTyped, !event->matches(QKeySequence::Paste) && event->text().size() <= 1);
    QLineEdit::keyPressEvent(event);
}

void MoneyEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QScopedValueRollback typed(
        m_keyTyped, event->commitString().size() <= 1 && event->replacementLength() == 0);
    QLineEdit::inputMethodEvent(event);
}

void MoneyEdit::showText(const QString &text)
{
    {
        const QScopedValueRollback busy(m_busy, true);
        m_accepted = text;
        setText(text);
    }
    rememberCursor();
}

void MoneyEdit::rememberCursor()
{
    // QLineEdit reports the cursor and selection after textEdited, so at that moment these
    // still hold where they stood before the edit.
    m_cursor = cursorPosition();
    m_selectionStart = selectionStart();
    m_selectionLength = int(selectedText().size());
}

void MoneyEdit::textChangedElsewhere()
{
    // A window's setText() or clear(): the value follows what the box now shows.
    if (m_busy || text() == m_accepted)
        return;
    m_accepted = text();
    const Reading r = readAmount(m_accepted, false, true);
    if (r.outcome == Reading::Amount)
        m_value = r.value();
}

void MoneyEdit::edited(const QString &text)
{
    if (m_busy)
        return;
    const QString before = m_accepted;
    // Where the edit went in: the selection (or the cursor) it replaced, what it kept of the
    // text around, and what it put there.
    const int start = m_selectionLength > 0 ? m_selectionStart : m_cursor;
    const QString head = before.left(start);
    const QString tail = before.mid(start + m_selectionLength);
    const bool placed
        = text.size() >= head.size() + tail.size() && text.startsWith(head) && text.endsWith(tail);
    const QString inserted
        = placed ? text.mid(head.size(), text.size() - head.size() - tail.size()) : text;

    // A typed key or a deletion only ever leaves digits and dots the box wrote itself, so the
    // box regroups them. Anything else (a paste, a drop) must read as a whole: into an amount
    // it may put digits only, and a box holding nothing but its zero reads the pasted text
    // alone rather than "0" joined to it.
    QString source = text;
    qsizetype cursor = cursorPosition();
    bool lenient = m_keyTyped || (m_selectionLength > 0 && placed && inserted.isEmpty());
    if (!lenient && placed) {
        const QString kept = head + tail;
        const bool keptDigits = std::any_of(kept.cbegin(), kept.cend(), isDigit);
        if (kept == u"0") {
            source = inserted;
            cursor = qBound(qsizetype(0), cursor - start, source.size());
        } else if (keptDigits) {
            if (!std::all_of(inserted.cbegin(), inserted.cend(), isDigit))
                return refuse(unreadable(inserted));
            lenient = true;
        }
    }
    if (lenient) {
        const qsizetype oldComma = before.indexOf(u',');
        const qsizetype newComma = text.indexOf(u',');
        if (oldComma >= 0 && newComma < 0) {
            // The decimal comma was deleted: its zeros go with it rather than becoming digits.
            source = text.left(cursor);
        } else if (oldComma < 0 && newComma >= 0) {
            // A comma typed among the digits would turn those behind it into decimals.
            for (qsizetype k = newComma + 1; k < text.size(); ++k)
                if (isDigit(text[k]))
                    return refuse(unreadable(text));
        }
    }

    const Reading r = readAmount(source, !lenient, m_allowNegative);
    if (r.outcome != Reading::Amount)
        return refuse(reason(r, source));

    // While typing, a lone minus and zero decimals stay as typed (the text is made plain when
    // editing finishes); a pasted amount is shown plain at once.
    const bool sign = r.negative && (lenient || r.value() != Rupiah());
    QString shown = sign ? QStringLiteral("-") : QString();
    shown += grouped(r.digits);
    const qsizetype digitsEnd = shown.size();
    if (lenient)
        shown += r.fraction;

    // The cursor stays after the same digit it stood after.
    qsizetype pos = sign ? 1 : 0;
    if (sign && cursor <= r.sign) {
        pos = 0;
    } else if (cursor > r.integerEnd) {
        pos = lenient ? qMin(digitsEnd + (cursor - r.integerEnd), shown.size()) : digitsEnd;
    } else {
        int digitsBefore = 0;
        for (qsizetype k = r.integerStart; k < cursor; ++k)
            if (isDigit(source[k]))
                ++digitsBefore;
        digitsBefore = qMax(0, digitsBefore - r.leadingZeros);
        for (int seen = 0; pos < digitsEnd && seen < digitsBefore; ++pos)
            if (isDigit(shown[pos]))
                ++seen;
    }

    m_value = r.value();
    showText(shown);
    setCursorPosition(int(pos));
    emit valueEdited(m_value);
}

void MoneyEdit::refuse(const QString &reason)
{
    const int cursor = m_cursor;
    const int start = m_selectionStart;
    const int length = m_selectionLength;
    showText(m_accepted);
    if (length > 0 && cursor == start)
        setSelection(start + length, -length);
    else if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(cursor);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), reason, this);
    emit refused(reason);
}

void MoneyEdit::finishEditing()
{
    // "1.000,00" or a lone "-" left from typing become the plain amount.
    if (text().isEmpty())
        return;
    const QString plain = format(m_value);
    if (text() != plain)
        showText(plain);
}

} // namespace lumbara
