#include "widgets/moneyedit.h"

#include <QLocale>

namespace lumbara {

MoneyEdit::MoneyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(format(0));
    connect(this, &QLineEdit::textEdited, this, &MoneyEdit::reformat);
}

QString MoneyEdit::format(double value) const
{
    return locale().toString(value, 'f', 0);
}

void MoneyEdit::setValue(double value)
{
    m_value = value;
    setText(format(value));
}

void MoneyEdit::reformat(const QString &typed)
{
    // Keep the cursor after the same number of digits it stood after while typing.
    const int cursor = cursorPosition();
    int digitsBefore = 0;
    QString digits;
    bool negative = false;
    for (int i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c.isDigit()) {
            digits += c;
            if (i < cursor)
                ++digitsBefore;
        } else if (c == u'-' && m_allowNegative && digits.isEmpty()) {
            negative = true;
        }
    }
    // Leading zeros go, except a lone zero.
    int zeros = 0;
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    digits.remove(0, zeros);
    digitsBefore = qMax(0, digitsBefore - zeros);
    // More than 15 digits would no longer be a whole number in a double.
    if (digits.size() > 15) {
        digits.truncate(15);
        digitsBefore = qMin(digitsBefore, 15);
    }

    m_value = digits.isEmpty() ? 0 : digits.toDouble();
    if (negative)
        m_value = -m_value;
    QString shown = digits.isEmpty() ? QString() : format(m_value);
    if (negative && digits.isEmpty())
        shown = QStringLiteral("-");
    setText(shown);

    int pos = 0;
    for (int seen = 0; pos < shown.size() && seen < digitsBefore; ++pos)
        if (shown.at(pos).isDigit())
            ++seen;
    if (digitsBefore == 0 && negative)
        pos = 1;
    setCursorPosition(pos);
    emit valueEdited(m_value);
}

} // namespace lumbara
