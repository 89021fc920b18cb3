/*
 * Turns report texts into PDF text segments: shape() for single lines and wrap() for boxes with
 * word wrap. Both look in a cache held by the font's slot, and a miss is laid out in pixels at
 * 1200 dpi, either by QTextLayout or, for digits and their marks, from a table checked beforehand.
 * The resulting glyph runs go through addRun(), which embeds the font through the shared FontSet,
 * marks the glyphs used and writes Tj or TJ operations in points. A font that cannot be embedded
 * sets a failure flag that the caller must look at after shaping.
 */
#include "printing/pdfshaping.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace lumbara::printing::pdf {

namespace {

// A glyph is moved explicitly (a TJ adjustment) once it is this many thousandths of the
// font size away from where its advance puts it: kerning, not rounding.
constexpr int kAdjustThreshold = 4;

} // namespace

// The metrics pointer doubles as the sign that the slot is filled, so a font costs nothing until a
// text asks for it. An index off the list shares slot 0, which the constructor makes sure exists
// even for a document with no fonts.
Shaper::Slot &Shaper::slot(int index)
{
    if (index < 0 || size_t(index) >= m_slots.size())
        index = 0;
    Slot &s = m_slots[size_t(index)];
    if (!s.metrics) {
        const FontSpec wanted = reportFont(index);
        s.font = wanted.toFont();
        // QFont refuses a point size of zero or less, hence the floor of half a point.
        s.font.setPointSizeF(std::max(0.5, double(wanted.pointSize)));
        s.font.setHintingPreference(QFont::PreferNoHinting);
        s.metrics = std::make_unique<QFontMetricsF>(s.font, &m_device);
        s.ascent = s.metrics->ascent() * kPtPerPx;
        s.descent = s.metrics->descent() * kPtPerPx;
        s.leading = s.metrics->leading() * kPtPerPx;
    }
    return s;
}

// The returned reference points into the slot's hash, so use it before shaping another text in the
// same font: an insert may rehash and move the entries. The key is a view, not a copy, so `kept`
// must refer to text that stays alive and unchanged.
const ShapedText &Shaper::shape(int fontIndex, QStringView kept)
{
    Slot &s = slot(fontIndex);
    auto found = s.shaped.constFind(kept);
    if (found != s.shaped.constEnd())
        return *found;
    const QString text = kept.toString();
    if (isPlain(kept) && plainUsable(s)) {
        ShapedText shaped;
        const PlainTable &t = s.plain;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(kept.size());
        positions.reserve(kept.size());
        double x = 0;
        // Each glyph starts where the advances before it end, in shaping pixels: with advances of
        // 10 and 12, the glyphs stand at 0, 10 and 22.
        for (QChar c : kept) {
            glyphs.append(t.glyph[c.unicode()]);
            positions.append(QPointF(x, t.ascent));
            x += t.advance[c.unicode()];
        }
        QGlyphRun run;
        run.setRawFont(t.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setUnderline(t.underline);
        shaped.advance = x * kPtPerPx;
        addRun(shaped, run, QPointF(0, t.ascent), fontIndex, text);
        return *s.shaped.insert(kept, std::move(shaped));
    }
    return *s.shaped.insert(kept, shapeWithLayout(fontIndex, text));
}

Shaper::Laid Shaper::lay(const Slot &s, const QString &text)
{
    // The line is given no width, so nothing wraps; it is measured at its natural length.
    QTextLayout layout(text, s.font, &m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Laid laid;
    if (line.isValid()) {
        laid.runs = layout.glyphRuns();
        laid.advance = line.horizontalAdvance();
        laid.ascent = line.ascent();
    }
    return laid;
}

ShapedText Shaper::shapeWithLayout(int fontIndex, const QString &text)
{
    const Laid laid = lay(slot(fontIndex), text);
    ShapedText shaped;
    shaped.advance = laid.advance * kPtPerPx;
    for (const QGlyphRun &run : laid.runs)
        addRun(shaped, run, QPointF(0, laid.ascent), fontIndex, text);
    return shaped;
}

// Keeps the table lookups in range, as the glyph and advance arrays hold 128 entries. Empty text
// is not plain and takes the layout path.
bool Shaper::isPlain(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 128
            || std::u16string_view(kPlainChars).find(char16_t(c.unicode()))
                == std::u16string_view::npos)
            return false;
    }
    return !text.isEmpty();
}

bool Shaper::plainUsable(Slot &s)
{
    PlainTable &t = s.plain;
    if (t.checked)
        return t.usable;
    // Set before the tests run, so an early return leaves `usable` false and the font is not tried
    // again.
    t.checked = true;
    const std::u16string_view chars(kPlainChars);
    for (size_t i = 0; i < chars.size(); ++i) {
        const Laid one = lay(s, QString(QChar(chars[i])));
        if (one.runs.size() != 1 || one.runs[0].glyphIndexes().size() != 1)
            return false;
        const QGlyphRun &run = one.runs[0];
        // The first character fixes the raw font, underline and ascent that the others must share,
        // since a table run has just one of each.
        if (i == 0) {
            t.raw = run.rawFont();
            t.underline = run.underline();
            t.ascent = one.ascent;
        } else if (run.rawFont() != t.raw || run.underline() != t.underline
                   || one.ascent != t.ascent) {
            return false;
        }
        if (run.positions()[0] != QPointF(0, t.ascent))
            return false;
        t.glyph[chars[i]] = run.glyphIndexes()[0];
        t.advance[chars[i]] = one.advance;
    }
    // Every pair as the table would place it: the second glyph where the first one's advance
    // ends, the pair as wide as both.
    for (char16_t a : chars) {
        for (char16_t b : chars) {
            const QChar pair[] = {QChar(a), QChar(b)};
            const Laid two = lay(s, QString(pair, 2));
            if (two.runs.size() != 1 || two.runs[0].rawFont() != t.raw || two.ascent != t.ascent)
                return false;
            const QList<quint32> glyphs = two.runs[0].glyphIndexes();
            const QList<QPointF> positions = two.runs[0].positions();
            // With advances of 10 for the first character and 12 for the second, the second glyph
            // must stand at 10 and the pair measure 22. One pair that differs rules out the table
            // for the whole font.
            if (glyphs != QList<quint32> {t.glyph[a], t.glyph[b]}
                || positions
                    != QList<QPointF> {QPointF(0, t.ascent), QPointF(t.advance[a], t.ascent)}
                || two.advance != t.advance[a] + t.advance[b])
                return false;
        }
    }
    t.usable = true;
    return true;
}

const ShapedText &Shaper::wrap(int fontIndex, QStringView original, int flags, double width,
                               double height)
{
    Slot &s = slot(fontIndex);
    QString key = original.toString();
    // The box is keyed in hundredths of a point, the precision the page content is written in. The
    // control character keeps the text apart from the numbers after it.
    key += QChar(0x1f) + QString::number(flags) + QLatin1Char(' ') + QString::number(centi(width))
        + QLatin1Char(' ') + QString::number(centi(height));
    auto found = s.wrapped.constFind(key);
    if (found != s.wrapped.constEnd())
        return *found;
    QString text = original.toString();
    // QTextLayout breaks a line at the Unicode line separator, not at a newline character.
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
        // Leading goes above each line, the first included: with leading 2 and height 20, lines
        // start at 2 and 24 and `used` ends at 44.
        used += leading;
        line.setPosition(QPointF(0, used));
        used += line.height();
    }
    layout.endLayout();
    // In shaping pixels: a box 6 points high is 100 pixels, so 44 pixels of text are centred with
    // 28 above. Text taller than its box gives a negative offset and sticks out.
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

void Shaper::addRun(ShapedText &shaped, const QGlyphRun &run, const QPointF &baseline,
                    int fontIndex, const QString &text)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.isEmpty())
        return;
    const QRawFont raw = run.rawFont();
    const int index = m_fonts.indexOf(raw);
    // The flag is not cleared again, so one run without an embeddable font marks the whole
    // document as failed.
    if (index < 0) {
        m_failed = true;
        return;
    }
    EmbeddedFont &font = m_fonts[index];
    learnUnicode(font, raw, text);
    const FontSpec wanted = reportFont(fontIndex);
    const double size = raw.pixelSize() * kPtPerPx;
    // Adjustments are scaled by the rounded size because that is the size the page content
    // selects. At 10 points `sizeCenti` is 1000 and one point equals 100 text units. The minimum
    // of 1 avoids a division by zero.
    const qint64 sizeCenti = std::max<qint64>(1, centi(size));
    const double scale = 1000.0 / (double(sizeCenti) / 100); // points to text space

    Segment seg;
    QByteArray pieces;
    bool adjusted = false;
    double cursor = 0, end = 0;
    const double thickness = std::max(0.1, raw.lineThickness() * kPtPerPx);
    // Closes the current segment, with its underline if the run has one. With nothing collected it
    // does nothing, which covers the first glyph.
    auto flush = [&]() {
        if (pieces.isEmpty())
            return;
        if (run.underline())
            shaped.decorations.push_back(
                {seg.dx, seg.dy + raw.underlinePosition() * kPtPerPx + thickness / 2, end - seg.dx,
                 thickness});
        seg.ops = adjusted ? '[' + pieces + "]TJ" : pieces + "Tj";
        shaped.segments.push_back(std::move(seg));
        pieces.clear();
        adjusted = false;
    };
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const double x = (positions[i].x() - baseline.x()) * kPtPerPx;
        const double y = (positions[i].y() - baseline.y()) * kPtPerPx;
        // A segment has a single baseline, so a glyph more than 0.005 points off it starts a new
        // one.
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
        // `cursor` is where the PDF viewer would be, going by the embedded widths. If it stands at
        // 500 and the glyph belongs at 480, 20 is written, since a positive TJ number moves back.
        // Differences below the threshold stay in `cursor`, so they add up until they are
        // corrected rather than getting lost.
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
        // Neighbouring glyphs share one hex string: the closing bracket is taken off and put back
        // after the new glyph. After an adjustment a new string begins.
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

// Walks text and glyph indexes in step, a surrogate pair counting as one glyph. The first
// characters seen for a glyph stay, and glyph 0, the missing glyph, gets no entry.
void Shaper::learnUnicode(EmbeddedFont &font, const QRawFont &raw, const QString &text)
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

} // namespace lumbara::printing::pdf
