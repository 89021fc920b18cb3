#include "printing/pdfshaping.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace lumbara::printing::pdf {

namespace {

// A glyph is moved explicitly (a TJ adjustment) once it is this many thousandths of the
// font size away from where its advance puts it: kerning, not rounding.
constexpr int kAdjustThreshold = 4;

} // namespace

Shaper::Slot &Shaper::slot(int index)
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

const ShapedText &Shaper::shape(int fontIndex, const QString &text)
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

const ShapedText &Shaper::wrap(int fontIndex, const QString &original, int flags, double width,
                               double height)
{
    Slot &s = slot(fontIndex);
    QString key = original;
    key += QChar(0x1f) + QString::number(flags) + QLatin1Char(' ') + QString::number(centi(width))
        + QLatin1Char(' ') + QString::number(centi(height));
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

void Shaper::addRun(ShapedText &shaped, const QGlyphRun &run, const QPointF &baseline,
                    int fontIndex, const QString &text)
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
