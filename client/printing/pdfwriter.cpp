/*
 * Writes a prepared document as a PDF file, page by page. Each page's content is built in memory
 * first, and building it collects what the page needs: fonts with their used glyphs, images and
 * transparency states. The fonts and the one resource dictionary shared by the pages are therefore
 * written after the last page, under object numbers reserved at the start. Text goes through the
 * shaper, whose segments are placed here relative to the last position written.
 */
#include "printing/pdfwriter.h"

#include "printing/pdffile.h"
#include "printing/pdfshaping.h"
#include "printing/reportrenderer.h"

#include <QDateTime>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumbara::printing {

namespace {

using namespace pdf;

constexpr double kPtPerMm = 72.0 / 25.4;

// --- Page content -------------------------------------------------------------------------

void appendColor(QByteArray &out, quint32 argb, const char *op)
{
    // The channels are whole hundredths, the fraction cut off: 255 gives 100, or full intensity,
    // and 128 gives 50. Alpha is ignored here and has to be set through a graphics state. `op` is
    // "rg" for filling or "RG" for stroking.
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

    // Returns Unsupported, after cancelling the file, when a text needs a font that cannot be
    // embedded; no error text is set here in that case. Trouble with opening or finishing the file
    // returns Failed.
    PdfResult write(QString *error)
    {
        if (!m_pdf.open(error))
            return PdfResult::Failed;
        // The second line is a comment of bytes above 127, by which programs tell that the file is
        // binary.
        m_pdf.raw() += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        // Pages refer to their parent and resources long before those can be written, so the
        // numbers are taken first.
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
            // Checked before the page gets its objects, so no page with missing text is written.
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

        // The order matters: subsets need the glyph marks of all pages, and the resource
        // dictionary needs the object numbers writeFonts() stores in the fonts.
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
        // The time is taken in UTC to match the Z at its end.
        infoDict += " /CreationDate (D:"
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
            + "Z) >>";
        m_pdf.object(info, infoDict);
        return m_pdf.finish(catalog, info, error) ? PdfResult::Written : PdfResult::Failed;
    }

private:
    // Later items cover earlier ones: fills, images, text with its underlines, then lines. The
    // document measures millimetres down from the top, PDF points up from the bottom. On a page
    // 297 mm high, a box at y 10 with height 20 has its lower edge at 267 mm, or 756.85 points.
    void pageContent(const PreparedPage &page, QByteArray &out)
    {
        const double height = page.height * kPtPerMm;
        auto px = [](double mm) { return mm * kPtPerMm; };
        auto py = [height](double mm) { return height - mm * kPtPerMm; };

        // Black is the fill colour a PDF page starts with. Tracking the current one saves
        // repeating it for neighbouring fills of the same colour.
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
            // An image is written when a page first draws it, and later uses share the object. A
            // result of 0 is kept too, so a picture that could not be used is not tried again.
            if (object < 0)
                object = writeImage(m_pdf, m_doc.images[img.image]);
            if (object == 0)
                continue;
            out += "q ";
            // The image fills a unit square, which this matrix stretches to the box and moves to
            // its lower left corner.
            appendNums(out, {px(img.w), 0, 0, px(img.h), px(img.x), py(img.y + img.h)});
            out += "cm /Im";
            appendInt(out, img.image);
            out += " Do Q\n";
        }

        if (!page.texts.empty()) {
            // Text and underlines are painted in the fill colour, which the last opaque fill may
            // have changed.
            if (fill != 0xff000000)
                out += "0 g\n";
            fill = 0xff000000;
            out += "BT\n";
            // A new text object starts at the origin, and a new page has no font selected, so
            // nothing may carry over from the page before.
            m_text = TextState();
            m_decorations.clear();
            for (const TextItem &t : page.texts)
                text(t, height, out);
            if (m_text.bold)
                out += "0 Tr\n";
            out += "ET\n";
            // Drawn after ET because a text object may not contain paths. The positions are
            // already in page coordinates, with `dy` at the middle of the line, so half the
            // thickness is taken off for the lower edge.
            for (const Decoration &d : m_decorations) {
                appendNums(out, {d.dx, d.dy - d.thickness / 2, d.width, d.thickness});
                out += "re f\n";
            }
        }

        // One path per pen; caps square as on screen.
        std::map<std::pair<float, quint32>, std::vector<const LineItem *>> batches;
        // The map orders pens by width, then colour, so where lines cross, that order decides
        // which is on top, not the order in the document.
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
            // PDF draws a width of zero as the thinnest line the device can show, almost invisible
            // on a printer; the minimum avoids that.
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

    // What the page content has set so far, so that show() writes only the changes. The impossible
    // font and size make the first segment select its font.
    struct TextState
    {
        int font = -1;
        qint64 size = -1;
        qint64 x = 0, y = 0; // line start, hundredths of a point
        bool plain = true; // the text matrix has no slant: Td moves are exact
        bool bold = false;
    };

    // A wrapped text comes back placed relative to its box, alignment included. A single line is
    // aligned here instead, from its advance and the font's ascent and descent. Holding the slot
    // while shape() runs is fine, as that adds to the slot's cache without moving the slot.
    void text(const TextItem &t, double pageHeight, QByteArray &out)
    {
        const QRectF box = textBox(t, kPtPerMm);
        if (t.flags & WordWrap) {
            const ShapedText &wrapped
                = m_shaper.wrap(t.font, t.text(), t.flags, box.width(), box.height());
            show(wrapped, box.left(), box.top(), pageHeight, out);
            return;
        }
        const Shaper::Slot &slot = m_shaper.slot(t.font);
        const ShapedText &shaped = m_shaper.shape(t.font, t.text());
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
                    // Bold is imitated by stroking the outlines as well as filling them, with a
                    // pen of a thirtieth of the size: 0.4 points at 12 points.
                    appendNum(out, double(seg.size) / 100 / 30);
                    out += " w 2 Tr\n";
                } else {
                    out += "0 Tr\n";
                }
                s.bold = seg.fakeBold;
            }
            // Positions become whole hundredths before they are subtracted, so moves are exact and
            // no error builds up down the page: from 1000 to 2500 is a move of 15 points.
            const qint64 cx = centi(x + seg.dx), cy = centi(pageHeight - (y + seg.dy));
            // Td moves within the current text matrix, so after a slanted segment an upward move
            // would also shift sideways. The segment after a slanted one therefore sets the full
            // matrix too, which brings back the upright state.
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
            // Showing text leaves the line start alone, so the next Td counts from here and not
            // from the end of the glyphs.
            s.x = cx;
            s.y = cy;
            out += seg.ops;
            out += '\n';
        }
        for (const Decoration &d : shaped.decorations)
            m_decorations.push_back({x + d.dx, pageHeight - (y + d.dy), d.width, d.thickness});
    }

    // Registers a state on first use and returns its name for the page content. Fill and stroke
    // opacity are separate PDF entries, so they get separate names: alpha 128 gives GF128 or
    // GS128, each with an opacity of about 0.502.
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
            // Base 26 with the lowest digit first: font 0 gives AAAAAA and font 1 BAAAAA. The name
            // uses the first three letters, so these become LUMAAA+ and LUMBAA+.
            for (int k = 0, n = i; k < 6; ++k, n /= 26)
                tag += char('A' + n % 26);
            const QByteArray name = "LUM" + tag.left(3) + '+' + f.psName;
            const int type0 = m_pdf.reserve(), cid = m_pdf.reserve(), descriptor = m_pdf.reserve(),
                      file = m_pdf.reserve(), toUnicode = m_pdf.reserve();
            // Kept for writeResources(), which lists the font under this number.
            f.object = type0;

            QByteArray body("<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                            + " /Encoding /Identity-H /DescendantFonts [");
            appendInt(body, cid);
            body += " 0 R] /ToUnicode ";
            appendInt(body, toUnicode);
            body += " 0 R >>";
            m_pdf.object(type0, body);

            // The page content shows glyph indexes as character codes. Identity-H and the identity
            // glyph map pass them through unchanged, which works because the subset keeps the
            // glyphs' original indexes.
            body = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                  " /FontDescriptor ";
            appendInt(body, descriptor);
            body += " 0 R /CIDToGIDMap /Identity /DW 0 /W " + f.widthArray() + " >>";
            m_pdf.object(cid, body);

            body = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
            // The flags are bits: 4 for a symbolic font, 1 for fixed pitch and 64 for italic, so a
            // fixed-pitch italic font gets 69.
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
            // Length1 is the length of the plain font program, which PDF asks for with a TrueType
            // file.
            m_pdf.stream(file, program, "/Length1 " + QByteArray::number(program.size()));
            m_pdf.stream(toUnicode, f.toUnicodeCMap());
        }
    }

    // The names must match those in the page content: /F with the font's index in the set, /Im
    // with the image's index in the document.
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
            // Leaves out images no page drew (-1) and those that gave no object (0). The numbering
            // may have gaps, since names follow the document's index.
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
    // Must stay declared before the shaper, which is constructed with a reference to it.
    FontSet m_fonts;
    Shaper m_shaper;
    int m_resources = 0;
    std::vector<int> m_images; // object per image; -1 not yet written, 0 not an image
    QMap<QByteArray, QByteArray> m_alphaStates;
    TextState m_text;
    std::vector<Decoration> m_decorations;
};

} // namespace

// The document must stay unchanged during the call, as the shaper's cache refers to its texts
// instead of copying them.
PdfResult writePdf(const PreparedDocument &doc, const QString &path, QString *error)
{
    DocumentWriter writer(doc, path);
    return writer.write(error);
}

} // namespace lumbara::printing
