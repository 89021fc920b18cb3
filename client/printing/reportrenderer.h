#pragma once

#include "printing/prepareddocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QPageLayout;

namespace lumbara::printing {

// Draws the pages of a prepared document with QPainter; the same code serves the preview,
// the printer, and PDF where our own writer cannot embed a font. Text is drawn at a point
// (only wrapped text is laid out in its box) and the lines of a page go out as one batch
// per pen.
class PageRenderer
{
public:
    explicit PageRenderer(const PreparedDocument &doc)
        : m_doc(doc)
    { }

    // Draws page `page` with its top-left paper corner at `origin` (device pixels) and
    // `pxPerMm` device pixels per millimetre. `highlights` are indices of texts to mark;
    // `current` is marked more strongly.
    void render(QPainter &painter, int page, const QPointF &origin, double pxPerMm,
                const std::vector<int> &highlights = {}, int current = -1);

private:
    // A text shaped once in one font: its glyphs relative to the baseline's start and its
    // width. Lists repeat most of their texts (money, classes, dates), so each distinct one
    // is shaped once per document instead of on every line and every page.
    struct Shaped
    {
        QList<QGlyphRun> runs;
        double advance = 0;
        // Drawn by the renderer itself under the baseline, as the PDF writer draws it (the
        // runs' own decoration lands far below the text once their positions are moved).
        bool underline = false;
    };
    struct FontSlot
    {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        QHash<QString, Shaped> shaped;
    };
    const QImage &image(quint32 index);
    FontSlot &font(int index, QPainter &painter, double pxPerMm);
    const Shaped &shape(FontSlot &slot, const QString &text, QPainter &painter);

    const PreparedDocument &m_doc;
    std::vector<QImage> m_images;
    std::vector<FontSlot> m_fonts;
    double m_fontScale = 0;
    const void *m_fontDevice = nullptr;
};

// Where every output puts a text: its box (the item's less a small padding) in device
// units of `unitsPerMm`, and, for a one-line text `advance` wide in a font of that ascent and
// descent, the start of its baseline in the same units.
QRectF textBox(const TextItem &t, double unitsPerMm);
QPointF textStart(const TextItem &t, const QRectF &box, double advance, double ascent,
                  double descent);

// The paper of the document's first page, in the orientation it lies.
QPageLayout pageLayoutOf(const PreparedDocument &doc);

// Writes the document as PDF through our own writer (pdfwriter.h); a document whose fonts
// it cannot embed goes through QPainter and Qt's PDF engine instead.
bool exportPdf(const PreparedDocument &doc, const QString &path, QString *error = nullptr);
// The document drawn by PageRenderer into Qt's PDF engine.
bool exportPdfWithPainter(const PreparedDocument &doc, const QString &path,
                          QString *error = nullptr);
// Prints the printer's page range (all pages when none is set).
void printDocument(const PreparedDocument &doc, QPrinter &printer);

} // namespace lumbara::printing
