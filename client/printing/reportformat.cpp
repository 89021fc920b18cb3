/*
 * Turns values into the text a report prints, in Indonesian conventions and steered by short
 * format strings. formatValue tries the kinds of format in a fixed order: empty, percent style,
 * "#," style, date pattern, and last the plain text. The order matters, as a percent format may
 * contain a letter that would pass for a date. Beside the text the result carries the number and
 * its style, so that a user of it need not parse the text again.
 */
#include "printing/reportformat.h"

#include "printing/prepareddocument.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace lumbara::printing {

namespace {

bool isNumericType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString plainNumber(double v)
{
    // Whole numbers print without point or exponent: 1200000.0 gives "1200000". The limit also
    // keeps the cast within range. Others get 15 digits, which hides binary noise, so 0.1 + 0.2
    // prints as 0.3.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

struct PercentFormat
{
    bool valid = false;
    int decimals = 0;
    QChar kind;
};

PercentFormat parsePercent(const QString &format)
{
    // The width before the point is accepted but not used. "%2.0m" gives kind m with 0 decimals
    // and "%n" gives kind n with 2, the default.
    static const QRegularExpression re(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([mnfdg])$"));
    const auto m = re.match(format);
    if (!m.hasMatch())
        return {};
    PercentFormat p;
    p.valid = true;
    p.decimals = m.captured(2).isEmpty() ? 2 : m.captured(2).toInt();
    p.kind = m.captured(3).at(0);
    return p;
}

bool looksLikeDatePattern(const QString &format)
{
    return format.contains(QLatin1Char('y'), Qt::CaseInsensitive)
        || format.contains(QLatin1Char('d'), Qt::CaseInsensitive)
        || format.contains(QLatin1String("hh"), Qt::CaseInsensitive);
}

} // namespace

QLocale reportLocale()
{
    static const QLocale locale(QLocale::Indonesian, QLocale::Indonesia);
    return locale;
}

QString formatMoney(double amount)
{
    // Rounds halves away from zero before formatting: 1999.5 becomes Rp2.000.
    return reportLocale().toCurrencyString(std::round(amount), QString(), 0);
}

QString formatMoney(Rupiah amount)
{
    return reportLocale().toCurrencyString(amount.value(), QString());
}

QString toQtDateFormat(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size());
    // Each character is replaced once, in a single pass. Two replacements over the whole string
    // could turn the minutes, n to m, into months.
    for (QChar c : pattern) {
        if (c == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('m');
        else
            out += c;
    }
    return out;
}

FormattedValue formatValue(const QVariant &value, const QString &format)
{
    FormattedValue r;
    // A missing value prints nothing and is no number, whatever the format.
    if (!value.isValid() || value.isNull())
        return r;

    const bool numeric = isNumericType(value);
    if (format.isEmpty()) {
        if (numeric) {
            r.isNumber = true;
            r.number = value.toDouble();
            r.text = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                ? plainNumber(r.number)
                : value.toString();
        } else if (value.typeId() == QMetaType::QDate) {
            r.text = reportLocale().toString(value.toDate(), QLocale::ShortFormat);
        } else if (value.typeId() == QMetaType::QDateTime) {
            r.text = reportLocale().toString(value.toDateTime(), QLocale::ShortFormat);
        } else if (value.typeId() == QMetaType::QByteArray) {
            r.text.clear(); // images and other binary fields print nothing as text
        } else {
            r.text = value.toString();
        }
        return r;
    }

    // A number format on text that is no number prints the text as it is.
    const auto asNumber = [&](double &v) {
        bool ok = numeric;
        // Text is read with a decimal point and no grouping: "1200.5" is a number, "1.200,5" is
        // not and prints unchanged.
        v = numeric ? value.toDouble() : value.toString().toDouble(&ok);
        if (!ok)
            r.text = value.toString();
        r.isNumber = ok;
        r.number = ok ? v : 0;
        return ok;
    };

    if (const PercentFormat p = parsePercent(format); p.valid) {
        double v;
        if (!asNumber(v))
            return r;
        const QLocale &loc = reportLocale();
        switch (p.kind.unicode()) {
        case 'm':
            r.text = loc.toCurrencyString(v, QString(), p.decimals);
            r.numberFlags = MoneyNumber;
            break;
        case 'n':
            r.text = loc.toString(v, 'f', p.decimals);
            r.numberFlags = GroupedNumber;
            break;
        case 'd':
            // Decimals given with this kind have no effect; 2.5 prints as 3.
            r.text = QString::number(qint64(std::round(v)));
            break;
        case 'g':
            r.text = plainNumber(v);
            break;
        default: // 'f'
            r.text = QString::number(v, 'f', p.decimals);
        }
        return r;
    }

    if (format.startsWith(QLatin1String("#,"))) {
        double v;
        if (!asNumber(v))
            return r;
        r.numberFlags = GroupedNumber;
        // Zero is judged after rounding, so 0.4 prints nothing under "#,###" either, though the
        // result still carries 0.4 as its number.
        const double whole = std::round(v);
        // "#,###" has no mandatory digit, so nothing is printed for zero.
        if (whole == 0 && !format.contains(QLatin1Char('0')))
            r.text.clear();
        else
            r.text = reportLocale().toString(qint64(whole));
        return r;
    }

    // Only reached by formats that are neither percent nor "#," style, so a letter d or y can be
    // taken for part of a date here.
    if (looksLikeDatePattern(format)) {
        const QString qtFormat = toQtDateFormat(format);
        if (value.typeId() == QMetaType::QDate) {
            r.text = reportLocale().toString(value.toDate(), qtFormat);
        } else if (value.typeId() == QMetaType::QDateTime) {
            r.text = reportLocale().toString(value.toDateTime(), qtFormat);
        } else if (value.typeId() == QMetaType::QTime) {
            r.text = reportLocale().toString(value.toTime(), qtFormat);
        } else {
            // Dates that arrive as ISO text (string views) are still formatted.
            const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
            // The first ten characters hold the date, so "2024-03-05T10:00" is formatted by its
            // day alone. Text that is no date prints unchanged.
            r.text = d.isValid() ? reportLocale().toString(d, qtFormat) : value.toString();
        }
        return r;
    }

    r.text = value.toString();
    if (numeric) {
        r.isNumber = true;
        r.number = value.toDouble();
    }
    return r;
}

} // namespace lumbara::printing
