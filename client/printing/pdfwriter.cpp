#include "printing/pdfwriter.h"

#include "printing/reportrenderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace lumbara::printing {

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
// Texts are shaped at the resolution Qt's own PDF output uses, so line breaks and widths
// come out as they did there.
constexpr double kShapeDpi = 1200;
constexpr double kPtPerPx = 72.0 / kShapeDpi;
// A glyph is moved explicitly (a TJ adjustment) once it is this many thousandths of the
// font size away from where its advance puts it: kerning, not rounding.
constexpr int kAdjustThreshold = 4;

// --- Output helpers -----------------------------------------------------------------------

void appendInt(QByteArray &out, qint64 v)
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
void appendCenti(QByteArray &out, qint64 centi)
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

qint64 centi(double v)
{
    return std::llround(v * 100);
}

void appendNum(QByteArray &out, double v)
{
    appendCenti(out, centi(v));
}

// Operands of one operator, separated by blanks and followed by one.
void appendNums(QByteArray &out, std::initializer_list<double> values)
{
    for (double v : values) {
        appendNum(out, v);
        out += ' ';
    }
}

void appendHex4(QByteArray &out, quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 0xf];
    out += digits[(v >> 8) & 0xf];
    out += digits[(v >> 4) & 0xf];
    out += digits[v & 0xf];
}

// A PDF text string (the document information): UTF-16BE with its byte order mark, in hex.
QByteArray textString(const QString &s)
{
    QByteArray out("<FEFF");
    for (QChar c : s)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

// A PDF name from font names: anything outside the plain letters and digits is escaped.
QByteArray pdfName(const QByteArray &s)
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

QByteArray deflate(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

// --- Big-endian table access --------------------------------------------------------------

quint16 u16(const QByteArray &t, qsizetype at)
{
    if (at < 0 || at + 2 > t.size())
        return 0;
    return quint16((uchar(t[at]) << 8) | uchar(t[at + 1]));
}

qint16 i16(const QByteArray &t, qsizetype at)
{
    return qint16(u16(t, at));
}

quint32 u32(const QByteArray &t, qsizetype at)
{
    return (quint32(u16(t, at)) << 16) | u16(t, at + 2);
}

void putU16(QByteArray &t, qsizetype at, quint16 v)
{
    t[at] = char(v >> 8);
    t[at + 1] = char(v & 0xff);
}

void appendU16(QByteArray &t, quint16 v)
{
    t += char(v >> 8);
    t += char(v & 0xff);
}

void appendU32(QByteArray &t, quint32 v)
{
    appendU16(t, quint16(v >> 16));
    appendU16(t, quint16(v & 0xffff));
}

quint32 tableChecksum(const QByteArray &t)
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

// --- Fonts --------------------------------------------------------------------------------

// A TrueType font as it goes into the PDF: a CID font with the glyph index as CID, its
// file cut down to the glyphs used (unused glyphs keep their index but lose their outline).
struct EmbeddedFont
{
    bool usable = false;
    QByteArray psName;
    int unitsPerEm = 1000;
    int numGlyphs = 0;
    bool longLoca = false;
    bool italic = false;
    bool fixedPitch = false;
    double italicAngle = 0;
    int ascent = 0, descent = 0, capHeight = 0;
    int bbox[4] = {0, 0, 0, 0};
    QByteArray head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep;
    std::vector<int> widths; // per glyph, thousandths of the font size
    std::vector<char> used;
    QHash<quint32, QString> unicode;
    int object = 0;

    int scaled(int units) const { return int(std::lround(units * 1000.0 / unitsPerEm)); }
    quint32 glyphOffset(int g) const
    {
        return longLoca ? u32(loca, qsizetype(g) * 4) : quint32(u16(loca, qsizetype(g) * 2)) * 2;
    }
    void load(const QRawFont &raw);
    void markUsed(quint32 glyph)
    {
        if (glyph < used.size())
            used[glyph] = 1;
    }
    QByteArray subsetFile() const;
    QByteArray toUnicodeCMap() const;
    QByteArray widthArray() const;
};

QByteArray postScriptName(const QByteArray &name)
{
    const quint16 count = u16(name, 2);
    const quint16 strings = u16(name, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(name, rec), nameId = u16(name, rec + 6);
        const quint16 length = u16(name, rec + 8), offset = u16(name, rec + 10);
        if (nameId != 6 || strings + offset + length > name.size())
            continue;
        const QByteArray raw = name.mid(strings + offset, length);
        if (platform == 1)
            return raw;
        if (platform == 3 || platform == 0) {
            QByteArray ascii;
            for (qsizetype k = 1; k < raw.size(); k += 2)
                ascii += raw[k];
            return ascii;
        }
    }
    return {};
}

void EmbeddedFont::load(const QRawFont &raw)
{
    head = raw.fontTable("head");
    hhea = raw.fontTable("hhea");
    maxp = raw.fontTable("maxp");
    loca = raw.fontTable("loca");
    glyf = raw.fontTable("glyf");
    hmtx = raw.fontTable("hmtx");
    cvt = raw.fontTable("cvt ");
    fpgm = raw.fontTable("fpgm");
    prep = raw.fontTable("prep");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty()
        || hmtx.isEmpty())
        return; // not TrueType outlines
    unitsPerEm = std::max<int>(16, u16(head, 18));
    longLoca = i16(head, 50) != 0;
    numGlyphs = u16(maxp, 4);
    if (loca.size() < qsizetype(numGlyphs + 1) * (longLoca ? 4 : 2) || numGlyphs == 0)
        return;
    bbox[0] = scaled(i16(head, 36));
    bbox[1] = scaled(i16(head, 38));
    bbox[2] = scaled(i16(head, 40));
    bbox[3] = scaled(i16(head, 42));
    ascent = scaled(i16(hhea, 4));
    descent = scaled(i16(hhea, 6));
    capHeight = ascent;
    const QByteArray os2 = raw.fontTable("OS/2");
    if (u16(os2, 0) >= 2 && os2.size() >= 90)
        capHeight = scaled(i16(os2, 88));
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 16) {
        italicAngle = qint32(u32(post, 4)) / 65536.0;
        fixedPitch = u32(post, 12) != 0;
    }
    italic = raw.style() != QFont::StyleNormal;

    const int metrics = std::max<int>(1, u16(hhea, 34));
    widths.resize(size_t(numGlyphs));
    int last = 0;
    for (int g = 0; g < numGlyphs; ++g) {
        if (g < metrics)
            last = u16(hmtx, qsizetype(g) * 4);
        widths[size_t(g)] = scaled(last);
    }
    used.assign(size_t(numGlyphs), 0);
    used[0] = 1;

    psName = postScriptName(raw.fontTable("name"));
    if (psName.isEmpty())
        psName = (raw.familyName() + raw.styleName()).toLatin1();
    psName = pdfName(psName);
    if (psName.isEmpty())
        psName = "Font";
    usable = true;
}

QByteArray EmbeddedFont::subsetFile() const
{
    // The glyphs used and every glyph a composite one is built from.
    std::vector<char> keep = used;
    std::vector<int> pending;
    for (int g = 0; g < numGlyphs; ++g)
        if (keep[size_t(g)])
            pending.push_back(g);
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        const quint32 start = glyphOffset(g), end = glyphOffset(g + 1);
        if (end <= start || end > quint32(glyf.size()) || end - start < 10 || i16(glyf, start) >= 0)
            continue;
        qsizetype at = start + 10;
        for (;;) {
            if (at + 4 > qsizetype(end))
                break;
            const quint16 flags = u16(glyf, at);
            const quint16 component = u16(glyf, at + 2);
            if (component < numGlyphs && !keep[component]) {
                keep[component] = 1;
                pending.push_back(component);
            }
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020))
                break;
        }
    }

    QByteArray newGlyf, newLoca;
    for (int g = 0; g < numGlyphs; ++g) {
        appendU32(newLoca, quint32(newGlyf.size()));
        if (!keep[size_t(g)])
            continue;
        const quint32 start = glyphOffset(g), end = glyphOffset(g + 1);
        if (end > start && end <= quint32(glyf.size())) {
            newGlyf += glyf.mid(start, end - start);
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    appendU32(newLoca, quint32(newGlyf.size()));
    QByteArray newHead = head;
    newHead[8] = newHead[9] = newHead[10] = newHead[11] = 0; // checkSumAdjustment
    putU16(newHead, 50, 1); // long offsets

    struct Table
    {
        const char *tag;
        const QByteArray *data;
    };
    std::vector<Table> tables;
    // In tag order, as the table directory wants them.
    if (!cvt.isEmpty())
        tables.push_back({"cvt ", &cvt});
    if (!fpgm.isEmpty())
        tables.push_back({"fpgm", &fpgm});
    tables.push_back({"glyf", &newGlyf});
    tables.push_back({"head", &newHead});
    tables.push_back({"hhea", &hhea});
    tables.push_back({"hmtx", &hmtx});
    tables.push_back({"loca", &newLoca});
    tables.push_back({"maxp", &maxp});
    if (!prep.isEmpty())
        tables.push_back({"prep", &prep});

    const auto count = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    appendU32(file, 0x00010000);
    appendU16(file, count);
    appendU16(file, quint16(power * 16));
    appendU16(file, log2);
    appendU16(file, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    for (const Table &t : tables) {
        file.append(t.tag, 4);
        appendU32(file, tableChecksum(*t.data));
        appendU32(file, offset);
        appendU32(file, quint32(t.data->size()));
        offset += quint32((t.data->size() + 3) & ~qsizetype(3));
    }
    for (const Table &t : tables) {
        file += *t.data;
        while (file.size() % 4)
            file += '\0';
    }
    return file;
}

QByteArray EmbeddedFont::toUnicodeCMap() const
{
    std::vector<quint32> glyphs;
    for (auto it = unicode.cbegin(); it != unicode.cend(); ++it)
        glyphs.push_back(it.key());
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray out("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    for (size_t i = 0; i < glyphs.size(); i += 100) {
        const size_t n = std::min<size_t>(100, glyphs.size() - i);
        appendInt(out, qint64(n));
        out += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            out += '<';
            appendHex4(out, glyphs[k]);
            out += "> <";
            for (QChar c : unicode.value(glyphs[k]))
                appendHex4(out, c.unicode());
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
    return out;
}

QByteArray EmbeddedFont::widthArray() const
{
    QByteArray out("[");
    int g = 0;
    while (g < numGlyphs) {
        if (!used[size_t(g)]) {
            ++g;
            continue;
        }
        appendInt(out, g);
        out += '[';
        bool first = true;
        while (g < numGlyphs && used[size_t(g)]) {
            if (!first)
                out += ' ';
            appendInt(out, widths[size_t(g)]);
            first = false;
            ++g;
        }
        out += "]\n";
    }
    out += ']';
    return out;
}

// --- Shaping ------------------------------------------------------------------------------

// Glyphs of one font on one baseline, ready to show: `ops` is a Tj or TJ operation.
struct Segment
{
    int font = 0;
    qint64 size = 0; // hundredths of a point
    double dx = 0, dy = 0; // points from the text's baseline start (dy downwards)
    bool fakeBold = false, fakeItalic = false;
    QByteArray ops;
};

struct Decoration
{
    double dx = 0, dy = 0, width = 0, thickness = 0; // points; dy to the line's middle
};

struct ShapedText
{
    std::vector<Segment> segments;
    std::vector<Decoration> decorations;
    double advance = 0; // points
};

class FontSet
{
public:
    // The embedded font of a glyph run's font, or -1 when it cannot be embedded.
    int indexOf(const QRawFont &raw)
    {
        const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|')
            + QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
        auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return *found;
        auto font = std::make_unique<EmbeddedFont>();
        font->load(raw);
        const int index = font->usable ? int(m_fonts.size()) : -1;
        if (font->usable)
            m_fonts.push_back(std::move(font));
        m_index.insert(key, index);
        return index;
    }
    EmbeddedFont &operator[](int i) { return *m_fonts[size_t(i)]; }
    int size() const { return int(m_fonts.size()); }

private:
    QHash<QString, int> m_index;
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
};

class Shaper
{
public:
    Shaper(const PreparedDocument &doc, FontSet &fonts)
        : m_doc(doc)
        , m_fonts(fonts)
        , m_device(1, 1, QImage::Format_RGB32)
    {
        const int dpm = qRound(kShapeDpi / 0.0254);
        m_device.setDotsPerMeterX(dpm);
        m_device.setDotsPerMeterY(dpm);
        m_slots.resize(std::max<size_t>(1, doc.fonts.size()));
    }

    bool failed() const { return m_failed; }

    struct Slot
    {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        QHash<QString, ShapedText> shaped;
        QHash<QString, ShapedText> wrapped; // keyed by text, flags and box
        double ascent = 0, descent = 0, leading = 0; // points
    };

    // The font the report asks for at `index` (the default one where the index is off).
    FontSpec reportFont(int index) const
    {
        return index >= 0 && size_t(index) < m_doc.fonts.size() ? m_doc.fonts[size_t(index)]
                                                                : FontSpec();
    }

    Slot &slot(int index)
    {
        if (index < 0 || size_t(index) >= m_slots.size())
            index = 0;
        Slot &s = m_slots[size_t(index)];
        if (!s.metrics) {
            const FontSpec wanted = reportFont(index);
            s.font = wanted.toFont();
            s.font.setPointSizeF(std::max(0.5, double(wanted.pointSize)));
            s.font.setHintingPreference(QFont::PreferNoHinting);
            s.metrics = std::make_unique<QFontMetricsF>(s.font, &m_device);
            s.ascent = s.metrics->ascent() * kPtPerPx;
            s.descent = s.metrics->descent() * kPtPerPx;
            s.leading = s.metrics->leading() * kPtPerPx;
        }
        return s;
    }

    const ShapedText &shape(int fontIndex, const QString &text)
    {
        Slot &s = slot(fontIndex);
        auto found = s.shaped.constFind(text);
        if (found != s.shaped.constEnd())
            return *found;
        QTextLayout layout(text, s.font, &m_device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        ShapedText shaped;
        if (line.isValid()) {
            shaped.advance = line.horizontalAdvance() * kPtPerPx;
            const QPointF baseline(0, line.ascent());
            for (const QGlyphRun &run : layout.glyphRuns())
                addRun(shaped, run, baseline, fontIndex, text);
        }
        return *s.shaped.insert(text, std::move(shaped));
    }

    // A word-wrapped text laid out in a box `width` x `height` points wide, as QPainter lays
    // out wrapped text; positions relative to the box's top-left corner. Lists wrap the same
    // names in the same column again and again, so each box is laid out once.
    const ShapedText &wrap(int fontIndex, const QString &original, int flags, double width,
                           double height)
    {
        Slot &s = slot(fontIndex);
        QString key = original;
        key += QChar(0x1f) + QString::number(flags) + QLatin1Char(' ')
            + QString::number(centi(width)) + QLatin1Char(' ') + QString::number(centi(height));
        auto found = s.wrapped.constFind(key);
        if (found != s.wrapped.constEnd())
            return *found;
        QString text = original;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, s.font, &m_device);
        QTextOption option(flags & AlignRight         ? Qt::AlignRight
                               : flags & AlignHCenter ? Qt::AlignHCenter
                                                      : Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        const double leading = s.metrics->leading();
        double used = 0;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width / kPtPerPx);
            used += leading;
            line.setPosition(QPointF(0, used));
            used += line.height();
        }
        layout.endLayout();
        double top = 0;
        if ((flags & VerticalMask) == AlignVCenter)
            top = (height / kPtPerPx - used) / 2;
        else if ((flags & VerticalMask) == AlignBottom)
            top = height / kPtPerPx - used;
        ShapedText shaped;
        for (const QGlyphRun &run : layout.glyphRuns())
            addRun(shaped, run, QPointF(0, -top), fontIndex, text);
        return *s.wrapped.insert(key, std::move(shaped));
    }

private:
    void addRun(ShapedText &shaped, const QGlyphRun &run, const QPointF &baseline, int fontIndex,
                const QString &text)
    {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (glyphs.isEmpty())
            return;
        const QRawFont raw = run.rawFont();
        const int index = m_fonts.indexOf(raw);
        if (index < 0) {
            m_failed = true;
            return;
        }
        EmbeddedFont &font = m_fonts[index];
        learnUnicode(font, raw, text);
        const FontSpec wanted = reportFont(fontIndex);
        const double size = raw.pixelSize() * kPtPerPx;
        const qint64 sizeCenti = std::max<qint64>(1, centi(size));
        const double scale = 1000.0 / (double(sizeCenti) / 100); // points to text space

        Segment seg;
        QByteArray pieces;
        bool adjusted = false;
        double cursor = 0, end = 0;
        const double thickness = std::max(0.1, raw.lineThickness() * kPtPerPx);
        auto flush = [&]() {
            if (pieces.isEmpty())
                return;
            if (run.underline())
                shaped.decorations.push_back(
                    {seg.dx, seg.dy + raw.underlinePosition() * kPtPerPx + thickness / 2,
                     end - seg.dx, thickness});
            seg.ops = adjusted ? '[' + pieces + "]TJ" : pieces + "Tj";
            shaped.segments.push_back(std::move(seg));
            pieces.clear();
            adjusted = false;
        };
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const double x = (positions[i].x() - baseline.x()) * kPtPerPx;
            const double y = (positions[i].y() - baseline.y()) * kPtPerPx;
            if (pieces.isEmpty() || std::abs(y - seg.dy) > 0.005) {
                flush();
                seg = Segment();
                seg.font = index;
                seg.size = sizeCenti;
                seg.dx = x;
                seg.dy = y;
                seg.fakeBold = wanted.bold && raw.weight() < QFont::DemiBold;
                seg.fakeItalic = wanted.italic && raw.style() == QFont::StyleNormal;
                cursor = 0;
                end = x;
            }
            const double wanted = (x - seg.dx) * scale;
            const double off = cursor - wanted;
            if (std::abs(off) >= kAdjustThreshold) {
                const qint64 n = std::llround(off);
                if (!pieces.isEmpty() && pieces.endsWith('>')) {
                    appendInt(pieces, n);
                    adjusted = true;
                }
                cursor -= double(n);
            }
            const quint32 g = glyphs[i];
            if (pieces.isEmpty() || !pieces.endsWith('>'))
                pieces += '<';
            else
                pieces.chop(1);
            appendHex4(pieces, g);
            pieces += '>';
            font.markUsed(g);
            const int advance = g < font.widths.size() ? font.widths[g] : 0;
            cursor += advance;
            end = std::max(end, x + advance * size / 1000);
        }
        flush();
    }

    // The characters behind the glyphs, from the font's character map, so that the PDF's
    // text can be searched and copied.
    static void learnUnicode(EmbeddedFont &font, const QRawFont &raw, const QString &text)
    {
        const QList<quint32> mapped = raw.glyphIndexesForString(text);
        qsizetype g = 0;
        for (qsizetype i = 0; i < text.size() && g < mapped.size(); ++i, ++g) {
            QString chars(text[i]);
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                chars += text[++i];
            const quint32 glyph = mapped[g];
            if (glyph != 0 && !font.unicode.contains(glyph))
                font.unicode.insert(glyph, chars);
        }
    }

    const PreparedDocument &m_doc;
    FontSet &m_fonts;
    QImage m_device;
    std::vector<Slot> m_slots;
    bool m_failed = false;
};

// --- The file -----------------------------------------------------------------------------

class PdfFile
{
public:
    explicit PdfFile(const QString &path)
        : m_file(path)
    {
        m_offsets.push_back(0);
    }

    bool open(QString *error)
    {
        // A folder where only the file itself may be written (a shared folder, say) is
        // written in place.
        m_file.setDirectWriteFallback(true);
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        if (error)
            *error = m_file.errorString();
        return false;
    }

    int reserve()
    {
        m_offsets.push_back(-1);
        return int(m_offsets.size()) - 1;
    }

    QByteArray &begin(int object)
    {
        m_offsets[size_t(object)] = m_written + m_buffer.size();
        appendInt(m_buffer, object);
        m_buffer += " 0 obj\n";
        return m_buffer;
    }

    void end()
    {
        m_buffer += "\nendobj\n";
        if (m_buffer.size() > (1 << 20))
            flush();
    }

    void object(int object, const QByteArray &body)
    {
        begin(object) += body;
        end();
    }

    // A stream object; `dict` is the dictionary's entries besides /Length and /Filter.
    void stream(int object, const QByteArray &data, const QByteArray &dict = {},
                bool compress = true)
    {
        const QByteArray packed = compress ? deflate(data) : QByteArray();
        const bool deflated = compress && !packed.isEmpty();
        const QByteArray &body = deflated ? packed : data;
        QByteArray &out = begin(object);
        out += "<< /Length ";
        appendInt(out, body.size());
        if (deflated)
            out += " /Filter /FlateDecode";
        if (!dict.isEmpty()) {
            out += ' ';
            out += dict;
        }
        out += " >>\nstream\n";
        out += body;
        out += "\nendstream";
        end();
    }

    QByteArray &raw() { return m_buffer; }

    bool finish(int catalog, int info, QString *error)
    {
        const qint64 xref = m_written + m_buffer.size();
        m_buffer += "xref\n0 ";
        appendInt(m_buffer, qint64(m_offsets.size()));
        m_buffer += "\n0000000000 65535 f \n";
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            const QByteArray offset = QByteArray::number(std::max<qint64>(0, m_offsets[i]));
            m_buffer += QByteArray(10 - offset.size(), '0') + offset;
            m_buffer += m_offsets[i] < 0 ? " 00000 f \n" : " 00000 n \n";
        }
        m_buffer += "trailer\n<< /Size ";
        appendInt(m_buffer, qint64(m_offsets.size()));
        m_buffer += " /Root ";
        appendInt(m_buffer, catalog);
        m_buffer += " 0 R /Info ";
        appendInt(m_buffer, info);
        m_buffer += " 0 R >>\nstartxref\n";
        appendInt(m_buffer, xref);
        m_buffer += "\n%%EOF\n";
        flush();
        if (m_ok && m_file.commit())
            return true;
        if (error)
            *error = m_file.errorString();
        return false;
    }

    void cancel() { m_file.cancelWriting(); }

private:
    void flush()
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    bool m_ok = true;
};

// The pixels of an image as PDF image objects: JPEG goes in as it is, anything else as
// deflated RGB with its alpha as a soft mask. Returns 0 when the bytes are no image.
int writeImage(PdfFile &pdf, const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xd8")) {
        // The frame header gives size and colour components.
        qsizetype at = 2;
        while (at + 9 < bytes.size() && uchar(bytes[at]) == 0xff) {
            const uchar marker = uchar(bytes[at + 1]);
            const int length = u16(bytes, at + 2);
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
                && marker != 0xcc;
            if (frame) {
                const int height = u16(bytes, at + 5), width = u16(bytes, at + 7);
                const int components = uchar(bytes[at + 9]);
                if (width <= 0 || height <= 0 || (components != 1 && components != 3))
                    break;
                const int object = pdf.reserve();
                QByteArray dict("/Type /XObject /Subtype /Image /Width ");
                appendInt(dict, width);
                dict += " /Height ";
                appendInt(dict, height);
                dict += components == 1 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB";
                dict += " /BitsPerComponent 8 /Filter /DCTDecode";
                pdf.stream(object, bytes, dict, false);
                return object;
            }
            if (length < 2)
                break;
            at += 2 + length;
        }
    }
    QImage img = QImage::fromData(bytes);
    if (img.isNull())
        return 0;
    int mask = 0;
    if (img.hasAlphaChannel()) {
        const QImage alpha = img.convertToFormat(QImage::Format_Alpha8);
        QByteArray pixels;
        pixels.reserve(qsizetype(alpha.width()) * alpha.height());
        for (int y = 0; y < alpha.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        mask = pdf.reserve();
        QByteArray dict("/Type /XObject /Subtype /Image /Width ");
        appendInt(dict, alpha.width());
        dict += " /Height ";
        appendInt(dict, alpha.height());
        dict += " /ColorSpace /DeviceGray /BitsPerComponent 8";
        pdf.stream(mask, pixels, dict);
        // Colour as it shows over white paper where the mask is not honoured.
        QImage flat(img.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, img);
        img = flat;
    } else {
        img = img.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray pixels;
    pixels.reserve(qsizetype(img.width()) * img.height() * 3);
    for (int y = 0; y < img.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 3);
    const int object = pdf.reserve();
    QByteArray dict("/Type /XObject /Subtype /Image /Width ");
    appendInt(dict, img.width());
    dict += " /Height ";
    appendInt(dict, img.height());
    dict += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (mask) {
        dict += " /SMask ";
        appendInt(dict, mask);
        dict += " 0 R";
    }
    pdf.stream(object, pixels, dict);
    return object;
}

void appendColor(QByteArray &out, quint32 argb, const char *op)
{
    const QColor c = QColor::fromRgba(argb);
    appendCenti(out, c.red() * 100 / 255);
    out += ' ';
    appendCenti(out, c.green() * 100 / 255);
    out += ' ';
    appendCenti(out, c.blue() * 100 / 255);
    out += ' ';
    out += op;
    out += '\n';
}

class DocumentWriter
{
public:
    DocumentWriter(const PreparedDocument &doc, const QString &path)
        : m_doc(doc)
        , m_pdf(path)
        , m_shaper(doc, m_fonts)
    { }

    PdfResult write(QString *error)
    {
        if (!m_pdf.open(error))
            return PdfResult::Failed;
        m_pdf.raw() += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        const int catalog = m_pdf.reserve();
        const int pages = m_pdf.reserve();
        const int info = m_pdf.reserve();
        m_resources = m_pdf.reserve();
        m_images.assign(m_doc.images.size(), -1);

        std::vector<int> kids;
        QByteArray content;
        for (const PreparedPage &page : m_doc.pages) {
            content.clear();
            pageContent(page, content);
            if (m_shaper.failed()) {
                m_pdf.cancel();
                return PdfResult::Unsupported;
            }
            const int pageObject = m_pdf.reserve();
            const int contentObject = m_pdf.reserve();
            QByteArray &out = m_pdf.begin(pageObject);
            out += "<< /Type /Page /Parent ";
            appendInt(out, pages);
            out += " 0 R /MediaBox [0 0 ";
            appendNum(out, page.width * kPtPerMm);
            out += ' ';
            appendNum(out, page.height * kPtPerMm);
            out += "] /Resources ";
            appendInt(out, m_resources);
            out += " 0 R /Contents ";
            appendInt(out, contentObject);
            out += " 0 R >>";
            m_pdf.end();
            m_pdf.stream(contentObject, content);
            kids.push_back(pageObject);
        }
        if (kids.empty()) {
            // A PDF needs a page; an empty document gets a blank one.
            const int pageObject = m_pdf.reserve();
            QByteArray body("<< /Type /Page /Parent ");
            appendInt(body, pages);
            body += " 0 R /MediaBox [0 0 595.28 841.89] /Resources ";
            appendInt(body, m_resources);
            body += " 0 R >>";
            m_pdf.object(pageObject, body);
            kids.push_back(pageObject);
        }

        writeFonts();
        writeResources();
        QByteArray tree("<< /Type /Pages /Count ");
        appendInt(tree, qint64(kids.size()));
        tree += " /Kids [";
        for (int k : kids) {
            appendInt(tree, k);
            tree += " 0 R ";
        }
        tree += "] >>";
        m_pdf.object(pages, tree);
        QByteArray root("<< /Type /Catalog /Pages ");
        appendInt(root, pages);
        root += " 0 R >>";
        m_pdf.object(catalog, root);
        QByteArray infoDict("<< /Creator (Lumbara Enterprise) /Producer (Lumbara Enterprise)");
        if (!m_doc.title.isEmpty())
            infoDict += " /Title " + textString(m_doc.title);
        infoDict += " /CreationDate (D:"
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
            + "Z) >>";
        m_pdf.object(info, infoDict);
        return m_pdf.finish(catalog, info, error) ? PdfResult::Written : PdfResult::Failed;
    }

private:
    void pageContent(const PreparedPage &page, QByteArray &out)
    {
        const double height = page.height * kPtPerMm;
        auto px = [](double mm) { return mm * kPtPerMm; };
        auto py = [height](double mm) { return height - mm * kPtPerMm; };

        quint32 fill = 0xff000000;
        for (const FillItem &f : page.fills) {
            const int alpha = int(f.color >> 24);
            if (alpha == 0)
                continue;
            const bool translucent = alpha != 255;
            if (translucent) {
                // Inside q ... Q: the colour before it comes back afterwards.
                out += "q /";
                out += alphaState(alpha);
                out += " gs\n";
                appendColor(out, f.color, "rg");
            } else if ((f.color | 0xff000000) != fill) {
                appendColor(out, f.color, "rg");
                fill = f.color | 0xff000000;
            }
            appendNums(out, {px(f.x), py(f.y + f.h), px(f.w), px(f.h)});
            out += "re f\n";
            if (translucent)
                out += "Q\n";
        }
        for (const ImageItem &img : page.images) {
            if (img.image >= m_images.size())
                continue;
            int &object = m_images[img.image];
            if (object < 0)
                object = writeImage(m_pdf, m_doc.images[img.image]);
            if (object == 0)
                continue;
            out += "q ";
            appendNums(out, {px(img.w), 0, 0, px(img.h), px(img.x), py(img.y + img.h)});
            out += "cm /Im";
            appendInt(out, img.image);
            out += " Do Q\n";
        }

        if (!page.texts.empty()) {
            if (fill != 0xff000000)
                out += "0 g\n";
            fill = 0xff000000;
            out += "BT\n";
            m_text = TextState();
            m_decorations.clear();
            for (const TextItem &t : page.texts)
                text(t, height, out);
            if (m_text.bold)
                out += "0 Tr\n";
            out += "ET\n";
            for (const Decoration &d : m_decorations) {
                appendNums(out, {d.dx, d.dy - d.thickness / 2, d.width, d.thickness});
                out += "re f\n";
            }
        }

        // One path per pen; caps square as on screen.
        std::map<std::pair<float, quint32>, std::vector<const LineItem *>> batches;
        for (const LineItem &l : page.lines)
            batches[{l.width, l.color}].push_back(&l);
        if (!batches.empty())
            out += "2 J\n";
        for (const auto &[pen, lines] : batches) {
            const int alpha = int(pen.second >> 24);
            if (alpha == 0)
                continue;
            out += "q ";
            if (alpha != 255) {
                out += '/';
                out += alphaState(alpha, true);
                out += " gs ";
            }
            appendNum(out, std::max(0.06, pen.first * kPtPerMm));
            out += " w ";
            appendColor(out, pen.second, "RG");
            for (const LineItem *l : lines) {
                appendNums(out, {px(l->x1), py(l->y1)});
                out += "m ";
                appendNums(out, {px(l->x2), py(l->y2)});
                out += "l\n";
            }
            out += "S Q\n";
        }
    }

    struct TextState
    {
        int font = -1;
        qint64 size = -1;
        qint64 x = 0, y = 0; // line start, hundredths of a point
        bool plain = true; // the text matrix has no slant: Td moves are exact
        bool bold = false;
    };

    void text(const TextItem &t, double pageHeight, QByteArray &out)
    {
        const QRectF box = textBox(t, kPtPerMm);
        if (t.flags & WordWrap) {
            const ShapedText &wrapped
                = m_shaper.wrap(t.font, t.text, t.flags, box.width(), box.height());
            show(wrapped, box.left(), box.top(), pageHeight, out);
            return;
        }
        const Shaper::Slot &slot = m_shaper.slot(t.font);
        const ShapedText &shaped = m_shaper.shape(t.font, t.text);
        const QPointF start = textStart(t, box, shaped.advance, slot.ascent, slot.descent);
        show(shaped, start.x(), start.y(), pageHeight, out);
    }

    void show(const ShapedText &shaped, double x, double y, double pageHeight, QByteArray &out)
    {
        TextState &s = m_text;
        for (const Segment &seg : shaped.segments) {
            if (seg.font != s.font || seg.size != s.size) {
                out += "/F";
                appendInt(out, seg.font);
                out += ' ';
                appendCenti(out, seg.size);
                out += " Tf\n";
                s.font = seg.font;
                s.size = seg.size;
            }
            if (seg.fakeBold != s.bold) {
                if (seg.fakeBold) {
                    appendNum(out, double(seg.size) / 100 / 30);
                    out += " w 2 Tr\n";
                } else {
                    out += "0 Tr\n";
                }
                s.bold = seg.fakeBold;
            }
            const qint64 cx = centi(x + seg.dx), cy = centi(pageHeight - (y + seg.dy));
            if (seg.fakeItalic || !s.plain) {
                out += seg.fakeItalic ? "1 0 0.21 1 " : "1 0 0 1 ";
                appendCenti(out, cx);
                out += ' ';
                appendCenti(out, cy);
                out += " Tm ";
                s.plain = !seg.fakeItalic;
            } else {
                appendCenti(out, cx - s.x);
                out += ' ';
                appendCenti(out, cy - s.y);
                out += " Td ";
            }
            s.x = cx;
            s.y = cy;
            out += seg.ops;
            out += '\n';
        }
        for (const Decoration &d : shaped.decorations)
            m_decorations.push_back({x + d.dx, pageHeight - (y + d.dy), d.width, d.thickness});
    }

    QByteArray alphaState(int alpha, bool stroke = false)
    {
        QByteArray name = (stroke ? "GS" : "GF") + QByteArray::number(alpha);
        if (!m_alphaStates.contains(name)) {
            QByteArray body(stroke ? "<< /CA " : "<< /ca ");
            appendNum(body, alpha / 255.0);
            body += " >>";
            m_alphaStates.insert(name, body);
        }
        return name;
    }

    void writeFonts()
    {
        for (int i = 0; i < m_fonts.size(); ++i) {
            EmbeddedFont &f = m_fonts[i];
            // A subset's name carries a six-letter tag of its own.
            QByteArray tag;
            for (int k = 0, n = i; k < 6; ++k, n /= 26)
                tag += char('A' + n % 26);
            const QByteArray name = "LUM" + tag.left(3) + '+' + f.psName;
            const int type0 = m_pdf.reserve(), cid = m_pdf.reserve(), descriptor = m_pdf.reserve(),
                      file = m_pdf.reserve(), toUnicode = m_pdf.reserve();
            f.object = type0;

            QByteArray body("<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                            + " /Encoding /Identity-H /DescendantFonts [");
            appendInt(body, cid);
            body += " 0 R] /ToUnicode ";
            appendInt(body, toUnicode);
            body += " 0 R >>";
            m_pdf.object(type0, body);

            body = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                  " /FontDescriptor ";
            appendInt(body, descriptor);
            body += " 0 R /CIDToGIDMap /Identity /DW 0 /W " + f.widthArray() + " >>";
            m_pdf.object(cid, body);

            body = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
            appendInt(body, 4 | (f.fixedPitch ? 1 : 0) | (f.italic ? 64 : 0));
            body += " /FontBBox [";
            for (int k = 0; k < 4; ++k) {
                appendInt(body, f.bbox[k]);
                body += k < 3 ? " " : "]";
            }
            body += " /ItalicAngle ";
            appendNum(body, f.italicAngle);
            body += " /Ascent ";
            appendInt(body, f.ascent);
            body += " /Descent ";
            appendInt(body, f.descent);
            body += " /CapHeight ";
            appendInt(body, f.capHeight);
            body += " /StemV 80 /FontFile2 ";
            appendInt(body, file);
            body += " 0 R >>";
            m_pdf.object(descriptor, body);

            const QByteArray program = f.subsetFile();
            m_pdf.stream(file, program, "/Length1 " + QByteArray::number(program.size()));
            m_pdf.stream(toUnicode, f.toUnicodeCMap());
        }
    }

    void writeResources()
    {
        QByteArray body("<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<");
        for (int i = 0; i < m_fonts.size(); ++i) {
            body += " /F";
            appendInt(body, i);
            body += ' ';
            appendInt(body, m_fonts[i].object);
            body += " 0 R";
        }
        body += " >> /XObject <<";
        for (size_t i = 0; i < m_images.size(); ++i) {
            if (m_images[i] <= 0)
                continue;
            body += " /Im";
            appendInt(body, qint64(i));
            body += ' ';
            appendInt(body, m_images[i]);
            body += " 0 R";
        }
        body += " >> /ExtGState <<";
        for (auto it = m_alphaStates.cbegin(); it != m_alphaStates.cend(); ++it)
            body += " /" + it.key() + ' ' + it.value();
        body += " >> >>";
        m_pdf.object(m_resources, body);
    }

    const PreparedDocument &m_doc;
    PdfFile m_pdf;
    FontSet m_fonts;
    Shaper m_shaper;
    int m_resources = 0;
    std::vector<int> m_images; // object per image; -1 not yet written, 0 not an image
    QMap<QByteArray, QByteArray> m_alphaStates;
    TextState m_text;
    std::vector<Decoration> m_decorations;
};

} // namespace

PdfResult writePdf(const PreparedDocument &doc, const QString &path, QString *error)
{
    DocumentWriter writer(doc, path);
    return writer.write(error);
}

} // namespace lumbara::printing
