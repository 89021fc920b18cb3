#pragma once

// Font subsetting: the fonts a document uses as the PDF embeds them.

#include "printing/pdfbytes.h"

#include <QHash>
#include <QRawFont>

#include <memory>
#include <vector>

namespace lumbara::printing::pdf {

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

// The fonts of one document, each embedded once however many reports' fonts map to it.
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

} // namespace lumbara::printing::pdf
