/*
 * Draws prepared pages through QPainter, so screen, printer and the painter-based PDF export share
 * one drawing path. Page geometry is in millimetres; callers pass an origin and a
 * units-per-millimetre factor, and render() turns both into device coordinates. Each PageRenderer
 * decodes images and builds fonts on first use and keeps them, with shaped text stored in its
 * font's slot. The export and print functions set the page layout before starting the painter,
 * then run one renderer over the pages in order.
 */
#include "printing/reportrenderer.h"

#include "printing/pdfwriter.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <map>

namespace lumbara::printing {

// Decodes on first use. Data that fails to decode leaves a null image, so decoding is tried again
// on each draw.
const QImage &PageRenderer::image(quint32 index)
{
    if (m_images.size() < m_doc.images.size())
        m_images.resize(m_doc.images.size());
    QImage &img = m_images[index];
    if (img.isNull())
        img.loadFromData(m_doc.images[index]);
    return img;
}

// Returns the slot for one document font, built for the current scale and device. The index must
// be within the document's fonts, as it isn't checked here.
PageRenderer::FontSlot &PageRenderer::font(int index, QPainter &painter, double pxPerMm)
{
    // Point sizes are resolved against the device's dpi, so the scale folds in both the
    // zoom and the device resolution.
    const double scale = pxPerMm * 25.4 / painter.device()->logicalDpiY();
    // Fonts, metrics and shaped text are all measured for one device and scale, so a change in
    // either drops every slot. At 3 px/mm on a 96 dpi device the scale is 3 * 25.4 / 96 = 0.79,
    // and a 10 pt font is set at about 7.9 pt.
    if (scale != m_fontScale || painter.device() != m_fontDevice) {
        m_fonts.clear();
        m_fontScale = scale;
        m_fontDevice = painter.device();
    }
    if (m_fonts.size() < m_doc.fonts.size())
        m_fonts.resize(m_doc.fonts.size());
    FontSlot &slot = m_fonts[size_t(index)];
    // Metrics double as the mark of a filled slot, so they are set last.
    if (!slot.metrics) {
        const FontSpec &fontSpec = m_doc.fonts[size_t(index)];
        slot.font = fontSpec.toFont();
        // The floor keeps the size above zero at tiny zooms, as QFont rejects sizes of zero or
        // less.
        slot.font.setPointSizeF(std::max(0.5, fontSpec.pointSize * scale));
        slot.metrics = std::make_unique<QFontMetricsF>(slot.font, painter.device());
    }
    return slot;
}

// Lays text out once per font and string, then serves it from the slot. The reference points into
// the hash, so use it before the next call that may insert or clear.
const PageRenderer::Shaped &PageRenderer::shape(FontSlot &slot, const QString &text,
                                                QPainter &painter)
{
    auto found = slot.shaped.constFind(text);
    if (found != slot.shaped.constEnd())
        return *found;
    // The preview keeps its renderer while the user pages through a long document: bounded.
    if (slot.shaped.size() >= 20000)
        slot.shaped.clear();
    QTextLayout layout(text, slot.font, painter.device());
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    if (line.isValid()) {
        shaped.advance = line.horizontalAdvance();
        shaped.runs = layout.glyphRuns();
        // Positions relative to the start of the baseline.
        const double ascent = line.ascent();
        // Glyph runs come with y measured from the top of the line. With an ascent of 12, a glyph
        // on the baseline moves from y 12 to 0, so render() can place the run by its baseline
        // start alone.
        for (QGlyphRun &run : shaped.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &pos : positions)
                pos.ry() -= ascent;
            run.setPositions(positions);
            // The underline is taken off the runs and remembered, because render() draws it as one
            // bar across the whole advance.
            shaped.underline = shaped.underline || run.underline();
            run.setUnderline(false);
        }
    }
    return *slot.shaped.insert(text, std::move(shaped));
}

// Paint order sets what covers what: fills, search marks, images, text, then lines on top. A page
// index out of range draws nothing. The painter's pen and font are left changed.
void PageRenderer::render(QPainter &painter, int pageIndex, const QPointF &origin, double pxPerMm,
                          const std::vector<int> &highlights, int current)
{
    if (pageIndex < 0 || pageIndex >= m_doc.pageCount())
        return;
    const PreparedPage &page = m_doc.pages[size_t(pageIndex)];
    auto rect = [&](float x, float y, float w, float h) {
        return QRectF(origin.x() + x * pxPerMm, origin.y() + y * pxPerMm, w * pxPerMm, h * pxPerMm);
    };

    for (const FillItem &f : page.fills)
        painter.fillRect(rect(f.x, f.y, f.w, f.h), QColor::fromRgba(f.color));
    // Highlights are indexes into this page's texts; stale ones are skipped. A current of -1
    // matches none, so all get the plain colour.
    for (int i : highlights) {
        if (i < 0 || i >= int(page.texts.size()))
            continue;
        const TextItem &t = page.texts[size_t(i)];
        painter.fillRect(rect(t.x, t.y, t.w, t.h),
                         i == current ? QColor(255, 140, 0, 160) : QColor(255, 235, 0, 130));
    }
    for (const ImageItem &img : page.images) {
        if (img.image < m_doc.images.size())
            painter.drawImage(rect(img.x, img.y, img.w, img.h), image(img.image));
    }

    painter.setPen(Qt::black);
    int currentFont = -1;
    for (const TextItem &t : page.texts) {
        FontSlot &slot = font(t.font, painter, pxPerMm);
        // Only wrapped text relies on the painter's font, since glyph runs carry their own.
        if (t.font != currentFont) {
            painter.setFont(slot.font);
            currentFont = t.font;
        }
        const QRectF box = textBox(t, pxPerMm).translated(origin);
        // Wrapped text leaves line breaking to QPainter and bypasses the shaping cache, which
        // holds single lines only.
        if (t.flags & WordWrap) {
            int flags = Qt::TextWordWrap;
            flags |= t.hAlign() == AlignRight ? Qt::AlignRight
                : t.hAlign() == AlignHCenter  ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
            flags |= t.vAlign() == AlignBottom ? Qt::AlignBottom
                : t.vAlign() == AlignVCenter   ? Qt::AlignVCenter
                                               : Qt::AlignTop;
            painter.drawText(box, flags, t.text().toString());
            continue;
        }
        const QFontMetricsF &fm = *slot.metrics;
        const Shaped &shaped = shape(slot, t.text().toString(), painter);
        const QPointF start = textStart(t, box, shaped.advance, fm.ascent(), fm.descent());
        for (const QGlyphRun &run : shaped.runs)
            painter.drawGlyphRun(start, run);
        if (shaped.underline) {
            const double y = start.y() + fm.underlinePos();
            painter.fillRect(QRectF(start.x(), y, shaped.advance, std::max(1.0, fm.lineWidth())),
                             Qt::black);
        }
    }

    // One drawLines call per pen.
    std::map<std::pair<float, quint32>, QList<QLineF>> batches;
    // Grouping by width and colour means lines are drawn in order of those keys, not in page
    // order. Where they cross, the wider pen ends up on top.
    for (const LineItem &l : page.lines)
        batches[{l.width, l.color}].append(
            QLineF(origin.x() + l.x1 * pxPerMm, origin.y() + l.y1 * pxPerMm,
                   origin.x() + l.x2 * pxPerMm, origin.y() + l.y2 * pxPerMm));
    for (const auto &[pen, lines] : batches) {
        // Thin lines are raised to one device unit: 0.1 mm at 3 px/mm would be 0.3. Square caps
        // extend past the end points, so lines meeting at a corner leave no notch.
        painter.setPen(QPen(QColor::fromRgba(pen.second), std::max(1.0, pen.first * pxPerMm),
                            Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(lines);
    }
}

// Insets the item by 0.5 mm on every side. With x 10 and w 40 at 3 units per mm, the box starts at
// 31.5 and is 117 wide.
QRectF textBox(const TextItem &t, double unitsPerMm)
{
    const float pad = 0.5f;
    return QRectF((t.x + pad) * unitsPerMm, (t.y + pad) * unitsPerMm, (t.w - 2 * pad) * unitsPerMm,
                  (t.h - 2 * pad) * unitsPerMm);
}

// Returns the left end of the baseline, not the top left corner. Text wider than the box isn't
// shortened: right-aligned text runs out past the left edge.
QPointF textStart(const TextItem &t, const QRectF &box, double advance, double ascent,
                  double descent)
{
    double x = box.left();
    if (t.hAlign() == AlignRight)
        x = box.right() - advance;
    else if (t.hAlign() == AlignHCenter)
        x = box.center().x() - advance / 2;
    switch (t.vAlign()) {
    case AlignBottom:
        return {x, box.bottom() - descent};
    case AlignVCenter:
        // Centres ascent plus descent, then steps down to the baseline. For a box from 0 to 30
        // with ascent 10 and descent 4, the baseline is 15 - 7 + 10 = 18 and the text spans 8 to
        // 22.
        return {x, box.center().y() - (ascent + descent) / 2 + ascent};
    default:
        return {x, box.top() + ascent};
    }
}

// The first page sets the layout for the whole document; without pages it is 210 x 297 mm.
// QPageSize gets the portrait form and the orientation turns it, so 297 x 210 becomes 210 x 297
// landscape.
QPageLayout pageLayoutOf(const PreparedDocument &doc)
{
    QSizeF size(210, 297);
    if (!doc.pages.empty())
        size = QSizeF(doc.pages.front().width, doc.pages.front().height);
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Falls back to the painter only when writePdf reports the document as unsupported. A failure is
// final and isn't retried.
bool exportPdf(const PreparedDocument &doc, const QString &path, QString *error)
{
    switch (writePdf(doc, path, error)) {
    case PdfResult::Written:
        return true;
    case PdfResult::Failed:
        return false;
    case PdfResult::Unsupported:
        break;
    }
    return exportPdfWithPainter(doc, path, error);
}

bool exportPdfWithPainter(const PreparedDocument &doc, const QString &path, QString *error)
{
    {
        // QPdfWriter reports no open errors of its own.
        QFile probe(path);
        // Opening for writing creates the file or empties an existing one. The scope closes the
        // probe before the writer uses the same path.
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Lumbara Enterprise"));
    writer.setTitle(doc.title);
    writer.setPageLayout(pageLayoutOf(doc));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("PDF tidak dapat dibuat");
        return false;
    }
    PageRenderer renderer(doc);
    const double pxPerMm = writer.resolution() / 25.4;
    // Starting the painter already opens the first page, so newPage() comes only before later
    // ones.
    for (int p = 0; p < doc.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        renderer.render(painter, p, QPointF(0, 0), pxPerMm);
    }
    return painter.end();
}

void printDocument(const PreparedDocument &doc, QPrinter &printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc));
    if (printer.docName().isEmpty())
        printer.setDocName(doc.title);
    int from = 1, to = doc.pageCount();
    // Printer pages count from 1, and a from page of 0 means no range was set. A range of 4 to 20
    // in a 10-page document prints 4 to 10; a missing end page means the last one.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(doc.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    PageRenderer renderer(doc);
    const double pxPerMm = printer.resolution() / 25.4;
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer.newPage();
        renderer.render(painter, p - 1, QPointF(0, 0), pxPerMm);
    }
}

} // namespace lumbara::printing
