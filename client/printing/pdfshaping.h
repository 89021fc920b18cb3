#pragma once

// Shaping: a report's texts as glyph runs of the embedded fonts, laid out as Qt lays them out
// on paper, ready to be shown by the page content.

#include "printing/pdffont.h"
#include "printing/prepareddocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <memory>
#include <vector>

class QGlyphRun;

namespace lumbara::printing::pdf {

// Texts are shaped at the resolution Qt's own PDF output uses, so line breaks and widths
// come out as they did there.
inline constexpr double kShapeDpi = 1200;
inline constexpr double kPtPerPx = 72.0 / kShapeDpi;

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

    Slot &slot(int index);

    const ShapedText &shape(int fontIndex, const QString &text);

    // A word-wrapped text laid out in a box `width` x `height` points wide, as QPainter lays
    // out wrapped text; positions relative to the box's top-left corner. Lists wrap the same
    // names in the same column again and again, so each box is laid out once.
    const ShapedText &wrap(int fontIndex, const QString &original, int flags, double width,
                           double height);

private:
    void addRun(ShapedText &shaped, const QGlyphRun &run, const QPointF &baseline, int fontIndex,
                const QString &text);

    // The characters behind the glyphs, from the font's character map, so that the PDF's
    // text can be searched and copied.
    static void learnUnicode(EmbeddedFont &font, const QRawFont &raw, const QString &text);

    const PreparedDocument &m_doc;
    FontSet &m_fonts;
    QImage m_device;
    std::vector<Slot> m_slots;
    bool m_failed = false;
};

} // namespace lumbara::printing::pdf
