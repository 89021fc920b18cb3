/*
 * Turns the tables of a TrueType font into what a PDF needs to embed it: metrics, a name, a
 * reduced font file, a width list and a map from glyphs to text. load comes first and sets usable
 * only at its end, once the font has passed the checks; the other methods read the state kept in
 * the object. Glyph numbers stay those of the original font throughout, so the outputs agree with
 * each other.
 */
#include "printing/pdffont.h"

#include <algorithm>
#include <map>

namespace lumbara::printing::pdf {

namespace {

// Returns the first name record with id 6, the PostScript name, in an encoding handled here, or
// nothing. Records of 12 bytes follow a 6-byte header.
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
            // These platforms store UTF-16BE; keeping the low byte of each pair turns 00 41 00 62
            // into "Ab".
            QByteArray ascii;
            for (qsizetype k = 1; k < raw.size(); k += 2)
                ascii += raw[k];
            return ascii;
        }
    }
    return {};
}

} // namespace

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
    // loca has one entry more than there are glyphs, as a glyph ends where the next begins: 100
    // glyphs with short offsets need 202 bytes.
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
    // OS/2 has a capital height only from version 2 on; otherwise the ascent set above stands in.
    if (u16(os2, 0) >= 2 && os2.size() >= 90)
        capHeight = scaled(i16(os2, 88));
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 16) {
        // The angle is 16.16 fixed point: 0xFFF40000 is -12 degrees.
        italicAngle = qint32(u32(post, 4)) / 65536.0;
        fixedPitch = u32(post, 12) != 0;
    }
    italic = raw.style() != QFont::StyleNormal;

    // hmtx may list fewer advances than there are glyphs, and the rest repeat the last one: with 3
    // metrics, glyph 3 and those after it take the width of glyph 2.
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
    // pdfName drops blanks and bytes beyond ASCII, so a name can become empty here and is checked
    // once more.
    psName = pdfName(psName);
    if (psName.isEmpty())
        psName = "Font";
    usable = true;
}

QByteArray EmbeddedFont::subsetFile() const
{
    // The glyphs used and every glyph a composite one is built from.
    std::vector<char> keep = used;
    // Glyphs still to be searched for components. Each is marked in keep before it is pushed, so
    // it enters once and glyphs that refer to each other cannot loop forever.
    std::vector<int> pending;
    for (int g = 0; g < numGlyphs; ++g)
        if (keep[size_t(g)])
            pending.push_back(g);
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        const quint32 start = glyphOffset(g), end = glyphOffset(g + 1);
        // Only a negative contour count marks a composite glyph; simple, empty or out-of-range
        // ones have nothing to follow.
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
            // An entry holds flags and glyph number, two arguments as words or bytes, then 2, 4 or
            // 8 bytes of scaling if flagged; 0x0020 announces another entry. Flags 0x0021 thus
            // advance by 8 bytes and go on.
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
        // A dropped glyph still gets an entry, equal to the next one, which means an empty
        // outline. This keeps the numbering, so hmtx and maxp can be copied unchanged.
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

    // The header wants the largest power of two within the count: 9 tables give 8 with log2 3,
    // written as 128, 3 and 16.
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
    // Data starts after the 12-byte header and 16 bytes per table, at 156 for 9 tables. A table of
    // 10 bytes is listed with length 10 but moves the offset by 12, which must match the padding
    // written below.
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
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as 100, 100 and 50.
    for (size_t i = 0; i < glyphs.size(); i += 100) {
        const size_t n = std::min<size_t>(100, glyphs.size() - i);
        appendInt(out, qint64(n));
        out += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            out += '<';
            appendHex4(out, glyphs[k]);
            out += "> <";
            // One glyph can stand for several UTF-16 units: an fi ligature would map to
            // <00660069>.
            for (QChar c : unicode.value(glyphs[k]))
                appendHex4(out, c.unicode());
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
    return out;
}

// Writes each run of consecutive used glyphs as its first number and a list of widths: glyphs 0,
// 36 and 37 might give 0[600] and 36[667 722]. Components added by subsetFile are not listed, as
// it marks them in its own copy of used.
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

} // namespace lumbara::printing::pdf
