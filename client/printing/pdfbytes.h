#pragma once

// The bytes of a PDF file: numbers and strings as PDF writes them, deflated streams, and the
// big-endian tables of a TrueType font. Small and called per glyph, so inline.

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <cmath>
#include <initializer_list>

namespace lumbara::printing::pdf {

// --- Output helpers -----------------------------------------------------------------------

inline void appendInt(QByteArray &out, qint64 v)
{
    char buf[24];
    int n = 0;
    const bool negative = v < 0;
    quint64 u = negative ? quint64(-v) : quint64(v);
    do {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        out += '-';
    while (n)
        out += buf[--n];
}

// A value in hundredths (of a point), written with at most two decimals.
inline void appendCenti(QByteArray &out, qint64 centi)
{
    if (centi < 0) {
        out += '-';
        centi = -centi;
    }
    appendInt(out, centi / 100);
    const int frac = int(centi % 100);
    if (frac) {
        out += '.';
        out += char('0' + frac / 10);
        if (frac % 10)
            out += char('0' + frac % 10);
    }
}

inline qint64 centi(double v)
{
    return std::llround(v * 100);
}

inline void appendNum(QByteArray &out, double v)
{
    appendCenti(out, centi(v));
}

// Operands of one operator, separated by blanks and followed by one.
inline void appendNums(QByteArray &out, std::initializer_list<double> values)
{
    for (double v : values) {
        appendNum(out, v);
        out += ' ';
    }
}

inline void appendHex4(QByteArray &out, quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 0xf];
    out += digits[(v >> 8) & 0xf];
    out += digits[(v >> 4) & 0xf];
    out += digits[v & 0xf];
}

// A PDF text string (the document information): UTF-16BE with its byte order mark, in hex.
inline QByteArray textString(const QString &s)
{
    QByteArray out("<FEFF");
    for (QChar c : s)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

// A PDF name from font names: anything outside the plain letters and digits is escaped.
inline QByteArray pdfName(const QByteArray &s)
{
    QByteArray out;
    for (char ch : s) {
        const auto c = uchar(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '+' || c == '_' || c == '.')
            out += ch;
        else if (c > 32 && c < 127) {
            out += '#';
            out += QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

// Level 3 of zlib: a list's pages deflate markedly faster than at the default level (6), for
// a file about an eighth larger (bench_printing).
inline constexpr int kDeflateLevel = 3;

inline QByteArray deflate(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  kDeflateLevel)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

// --- Big-endian table access --------------------------------------------------------------

inline quint16 u16(const QByteArray &t, qsizetype at)
{
    if (at < 0 || at + 2 > t.size())
        return 0;
    return quint16((uchar(t[at]) << 8) | uchar(t[at + 1]));
}

inline qint16 i16(const QByteArray &t, qsizetype at)
{
    return qint16(u16(t, at));
}

inline quint32 u32(const QByteArray &t, qsizetype at)
{
    return (quint32(u16(t, at)) << 16) | u16(t, at + 2);
}

inline void putU16(QByteArray &t, qsizetype at, quint16 v)
{
    t[at] = char(v >> 8);
    t[at + 1] = char(v & 0xff);
}

inline void appendU16(QByteArray &t, quint16 v)
{
    t += char(v >> 8);
    t += char(v & 0xff);
}

inline void appendU32(QByteArray &t, quint32 v)
{
    appendU16(t, quint16(v >> 16));
    appendU16(t, quint16(v & 0xffff));
}

inline quint32 tableChecksum(const QByteArray &t)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? uchar(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

} // namespace lumbara::printing::pdf
