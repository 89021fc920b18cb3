#pragma once

// Shaping: a report's texts as glyph runs of the embedded fonts, laid out as Qt lays them out
// on paper, ready to be shown by the page content.

#include "printing/pdffont.h"
#include "printing/prepareddocument.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>

#include <memory>
#include <vector>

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
    bool operator==(const Segment &) const = default;
};

struct Decoration
{
    double dx = 0, dy = 0, width = 0, thickness = 0; // points; dy to the line's middle
    bool operator==(const Decoration &) const = default;
};

struct ShapedText
{
    std::vector<Segment> segments;
    std::vector<Decoration> decorations;
    double advance = 0; // points
    bool operator==(const ShapedText &) const = default;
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

    // Texts of digits and the marks that go with them (numbers, dates, amounts without their
    // currency) are shaped from a table of their glyphs and advances where the font has been
    // seen to place every pair of them exactly so: no kerning, no ligature, no other font.
    static constexpr char16_t kPlainChars[] = u"0123456789.,-/:";
    struct PlainTable
    {
        bool checked = false, usable = false;
        QRawFont raw;
        bool underline = false;
        double ascent = 0; // shaping pixels
        quint32 glyph[128] = {}; // by character
        double advance[128] = {};
    };

    struct Slot
    {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        // Keyed by the text as the document keeps it (the document outlives the shaper).
        QHash<QStringView, ShapedText> shaped;
        QHash<QString, ShapedText> wrapped; // keyed by text, flags and box
        double ascent = 0, descent = 0, leading = 0; // points
        PlainTable plain;
    };

    // The font the report asks for at `index` (the default one where the index is off).
    FontSpec reportFont(int index) const
    {
        return index >= 0 && size_t(index) < m_doc.fonts.size() ? m_doc.fonts[size_t(index)]
                                                                : FontSpec();
    }

    Slot &slot(int index);

    const ShapedText &shape(int fontIndex, QStringView text);
    // One line laid out by Qt's text layout, whatever the text: what shape() gives.
    ShapedText shapeWithLayout(int fontIndex, const QString &text);
    // Whether plain texts in the font are shaped from its table.
    bool shapesPlainly(int fontIndex) { return plainUsable(slot(fontIndex)); }

    // A word-wrapped text laid out in a box `width` x `height` points wide, as QPainter lays
    // out wrapped text; positions relative to the box's top-left corner. Lists wrap the same
    // names in the same column again and again, so each box is laid out once.
    const ShapedText &wrap(int fontIndex, QStringView original, int flags, double width,
                           double height);

private:
    // One line of text as Qt lays it out: its glyph runs, its advance and its ascent (shaping
    // pixels).
    struct Laid
    {
        QList<QGlyphRun> runs;
        double advance = 0, ascent = 0;
    };
    Laid lay(const Slot &s, const QString &text);

    // Whether the slot's font places the plain characters as its table says (found out once).
    bool plainUsable(Slot &s);
    static bool isPlain(QStringView text);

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
