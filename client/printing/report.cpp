/*
 * Lays out a report template over its data and produces a PreparedDocument. The engine first
 * compiles the bands, resolving fields and sums once, then prints headers, detail rows or a cross
 * table, and closing bands, breaking pages as they fill. Measuring a band also evaluates its cells
 * into a shared buffer that drawing then reads, so the two steps must follow each other for the
 * same band. Frame edges are gathered and joined before they become lines. Texts that show the
 * page count carry a mark that is replaced once the last page is done.
 */
#include "printing/report.h"

#include "printing/reportdata.h"
#include "printing/reportformat.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTime>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace lumbara::printing {

// Names are folded to lower case here and in source(), so lookups ignore case. Setting a name
// again replaces its source.
void Report::setSource(const QString &name, std::shared_ptr<const ReportDataSource> source)
{
    m_sources.insert(name.toLower(), std::move(source));
}

void Report::setDataset(const QString &name, const Dataset &dataset)
{
    setSource(name, std::make_shared<DatasetSource>(dataset));
}

// Gives a null pointer for an unknown name, which callers have to test for.
std::shared_ptr<const ReportDataSource> Report::source(const QString &name) const
{
    return m_sources.value(name.toLower());
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toLower(), value);
}

// The handler is asked first, with the name as written, and its answer wins over a stored
// variable. An empty optional means that neither knows the name, which differs from a variable
// holding a null value.
std::optional<QVariant> Report::variable(const QString &name) const
{
    if (m_variableHandler) {
        if (auto v = m_variableHandler(name))
            return v;
    }
    auto it = m_variables.constFind(name.toLower());
    if (it != m_variables.constEnd())
        return it.value();
    return std::nullopt;
}

int Report::mainRowCount() const
{
    auto main = source(m_layout.mainSource);
    return main ? main->rowCount() : 0;
}

namespace {

// Gap between a cell's frame and its text.
constexpr float kPadding = 0.5f;
// Stands for the page count until the last page is known.
const QString kTotalPagesMark = QStringLiteral("\x01TP\x01");
// One pixel is 25.4 / 1200, or about 0.021 mm.
constexpr double kMeasureDpi = 1200;
// Slack in millimetres for the page-fit tests: rounding in a sum of heights must not push a band
// that exactly fills the page to the next one.
constexpr double kEpsilon = 0.01;
// The character sum must stay this far inside the room before a text is taken to fit
// unmeasured; shaped text differs from the sum only by kerning and sub-pixel rounding.
constexpr double kFitMargin = 1.03;
// Taken off after the division by kFitMargin; two pixels are about 0.04 mm.
constexpr double kFitSlackPx = 2.0;

// Fonts measured at printer resolution, so that hinting does not skew the millimetres.
class Measurer
{
public:
    Measurer()
        : m_device(1, 1, QImage::Format_Mono)
    {
        // QFontMetricsF takes its resolution from the paint device, so a one-pixel image is
        // enough. 1200 / 0.0254 rounds to 47244 dots per metre.
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        m_device.setDotsPerMeterX(dpm);
        m_device.setDotsPerMeterY(dpm);
    }

    struct Metrics
    {
        QFontMetricsF fm;
        double lineHeight = 0; // mm
        // Advance of each Latin-1 character in pixels, 0 for those we do not estimate
        // (controls, soft hyphen): a text holding one is measured in full.
        std::array<float, 256> advance {};
    };

    // Builds the metrics of a font on first use and keeps them by its index in doc.fonts. They are
    // held by pointer, so a reference returned earlier survives the growth of m_metrics.
    Metrics &metrics(const PreparedDocument &doc, int font)
    {
        while (int(m_metrics.size()) <= font)
            m_metrics.emplace_back();
        auto &slot = m_metrics[size_t(font)];
        if (!slot) {
            QFontMetricsF fm(doc.fonts[size_t(font)].toFont(), &m_device);
            slot = std::make_unique<Metrics>(Metrics {fm, toMm(fm.height()), {}});
            for (int c = 32; c < 256; ++c) {
                if (c < 127 || (c >= 160 && c != 0xad))
                    slot->advance[size_t(c)] = float(fm.horizontalAdvance(QChar(c)));
            }
        }
        return *slot;
    }

    static double toMm(double px) { return px * 25.4 / kMeasureDpi; }
    static double toPx(double mm) { return mm * kMeasureDpi / 25.4; }

    double width(Metrics &m, const QString &text) { return toMm(m.fm.horizontalAdvance(text)); }

    // True when the text is certainly narrower than `available`, without shaping it: the sum
    // of the characters' own advances, with a margin for kerning and rounding, fits. Most
    // cells (dates, amounts, codes, short names) are decided here; shaping a text costs far
    // more than adding up its characters.
    static bool surelyFits(const Metrics &m, const QString &text, double available)
    {
        // For 20 mm this is 944.9 px, divided by 1.03 gives 917.4, less 2 leaves 915.4 px. Room of
        // zero or less gives a negative limit, which the first character with an advance already
        // exceeds.
        const double limit = toPx(available) / kFitMargin - kFitSlackPx;
        double sum = 0;
        for (QChar c : text) {
            const ushort u = c.unicode();
            const float a = u < 256 ? m.advance[u] : 0.0f;
            // False means undecided here, not too wide: characters above 255 and those without an
            // estimate end up here, and the caller then has to measure the text.
            if (a <= 0)
                return false;
            sum += a;
            if (sum > limit)
                return false;
        }
        return true;
    }

private:
    QImage m_device;
    std::vector<std::unique_ptr<Metrics>> m_metrics;
};

// One part of a cell's text after parsing. The kind decides which members count: source, mainRow
// and field for Field, sum for Sum, text for Literal and Variable. The source pointer does not
// own; m_keepAlive in the engine does.
struct Piece
{
    enum Kind { Literal, Field, LineNo, PageNo, TotalPages, Today, Now, Variable, Sum };
    Kind kind = Literal;
    QString text; // literal text, or the variable's name
    const ReportDataSource *source = nullptr;
    bool mainRow = false; // field of the row being printed, else row 0 of a one-row source
    int field = -1;
    int sum = -1;
    QString format;
};

Piece literalPiece(const QString &text)
{
    Piece p;
    p.text = text;
    return p;
}

// Its position in CompiledBand::cells is also its position in the evaluation buffer. For a group's
// outline title there is no template cell, so cell stays null and the pieces alone are used.
struct CompiledCell
{
    const Cell *cell = nullptr;
    std::vector<Piece> pieces;
    int font = 0;
    quint16 flags = 0;
};

// The fields are candidates in order of preference; placeImage takes the first that yields bytes.
struct CompiledImage
{
    const ImageCell *image = nullptr;
    std::vector<std::pair<const ReportDataSource *, int>> fields;
};

struct CompiledBand
{
    const Band *band = nullptr;
    std::vector<CompiledCell> cells;
    std::vector<CompiledImage> images;
    // Set when some cell wraps. Other bands keep the template's height, and bandHeight measures no
    // text for them.
    bool grows = false;
};

// When value is set it is used and field is ignored.
struct SumDef
{
    int field = -1; // a field of the main source
    std::function<double(const RowView &)> value; // or a computed value
};

// addFrame gives both ends of a horizontal edge the same float, which is why horizontal() can
// compare exactly.
struct Segment
{
    float x1, y1, x2, y2, width;
    bool horizontal() const { return y1 == y2; }
};

// Tells which running totals a Sum piece reads. It has to be set before the cells are evaluated.
enum class Scope { Report, Page, Group };

// A cross table's cells gathered from its source: the row headings and the column values in
// the order they first arrive, and the value of each cell present (keyed row << 32 | column).
struct CrossTabCells
{
    std::vector<std::vector<QVariant>> rowHeads;
    std::vector<QVariant> colHeads;
    QHash<qint64, QVariant> values;

    // Row 2, column 3 gives 0x200000003. With the column in the low 32 bits, two different cells
    // cannot share a key.
    static qint64 key(size_t row, int column) { return (qint64(row) << 32) | quint32(column); }
};

// Holds the state of a single run. run() moves the finished document out, so an engine serves one
// report and is then dropped.
class Engine
{
public:
    Engine(const Report &report, const ProgressHandler &progress)
        : m_report(report)
        , m_layout(report.layout())
        , m_progress(progress)
    { }

    PreparedDocument run(bool *cancelled);

private:
    // Compilation
    CompiledBand compile(const Band &band);
    std::vector<Piece> compileText(const QString &text, const QString &cellFormat);
    Piece compilePiece(const QString &expression, const QString &cellFormat);
    int sumIndexForField(int field);

    // Evaluation
    QVariant pieceValue(const Piece &p) const;
    FormattedValue evaluate(const CompiledCell &c) const;

    // Layout
    void startPage();
    void finishPage();
    void newPage();
    void placeBand(const CompiledBand &band, Scope scope, int group = -1, bool repeated = false);
    double bandHeight(const CompiledBand &band);
    void emitBand(const CompiledBand &band, double top, double height, bool repeated);
    void emitText(double x, double y, double w, double h, const FormattedValue &v, int font,
                  quint16 flags, float padding = kPadding);
    void addFrame(double x, double y, double w, double h, const Frame &f);
    void flushSegments();
    void flushColumns();
    void placeImage(const CompiledImage &img, double top);
    void printBands(const std::vector<CompiledBand> &bands, Scope scope, int group = -1);
    void printDetail();
    void keepLastLineWithClosing();
    void printCrossTab();
    // False when the user stopped the report.
    bool collectCrossTab(const CrossTab &ct, const ReportDataSource &src, CrossTabCells &cells);
    void printCrossTabHeading(const CrossTab &ct, const CrossTabCells &cells, int first, int last,
                              bool repeated);
    void printCrossTabRow(const CrossTab &ct, const CrossTabCells &cells, size_t row, int first,
                          int last);
    void accumulate(int row);
    bool reportProgress(int row, int total);

    const Report &m_report;
    const ReportTemplate &m_layout;
    const ProgressHandler &m_progress;
    PreparedDocument m_doc;
    Measurer m_measure;

    // Null when the template's main source is not known; printDetail then has no rows.
    const ReportDataSource *m_main = nullptr;
    // Owns the sources to which the pieces and images hold plain pointers.
    std::vector<std::shared_ptr<const ReportDataSource>> m_keepAlive;
    // The template's named sums come first, followed by sums over fields in the order that
    // compiling meets them. The report, page and group totals use the same indexes.
    std::vector<SumDef> m_sums;
    std::vector<double> m_reportSums, m_pageSums;
    std::vector<std::vector<double>> m_groupSums;
    QHash<QString, int> m_rowFieldCache;

    std::vector<CompiledBand> m_pageHeaders, m_reportHeaders, m_columnHeaders, m_details,
        m_reportFooters, m_pageFooters;
    std::vector<std::vector<CompiledBand>> m_groupHeaders, m_groupFooters;
    std::vector<CompiledCell> m_groupOutlines;
    std::vector<int> m_groupKeyFields;

    // State while laying out.
    int m_row = -1; // current row of the main source
    int m_lineNo = 0;
    // Index into m_groupSums, read when m_sumScope is Group.
    int m_sumScopeGroup = -1;
    // Detail lines placed on the current page.
    int m_linesOnPage = 0;
    Scope m_sumScope = Scope::Report;
    double m_y = 0;
    // The lowest point a body band may reach: paper height less the bottom margin and the page
    // footers.
    double m_bodyBottom = 0;
    double m_pageFooterHeight = 0;
    // True once something stands below the page's headers. placeBand breaks the page on this
    // condition, so a band too tall for an empty page is printed there instead of leaving that
    // page blank.
    bool m_bodyStarted = false;
    // While set, startPage repeats the column headers on a new page.
    bool m_inDetail = false;
    bool m_cancelled = false;
    QDate m_today;
    // Page and text indexes of the items that hold the page-count mark. Pointers would not do,
    // because the vectors reallocate as they grow.
    std::vector<std::pair<int, int>> m_totalPageTexts;
    QHash<const Cell *, QString> m_lastValues; // for suppressed repeats
    std::vector<Segment> m_segments;
    std::vector<Segment> m_openColumns; // vertical edges of the page, joined
    // The lowest horizontal edges of the last flushed cells, kept so that the next band does not
    // draw the same edge as its top.
    std::vector<Segment> m_previousBottom;
    double m_previousBottomY = -1;
    struct CachedImage
    {
        QByteArray bytes; // held so that its address cannot be reused by other bytes
        int index;
        QSizeF size;
    };
    QHash<const char *, CachedImage> m_imageCache;
    // Values of the band last given to bandHeight, one per cell. Measuring another band overwrites
    // them.
    mutable std::vector<FormattedValue> m_scratch;
};

// Splits a text into literals and bracketed expressions: "Total [x] pcs" gives a literal, a
// compiled piece and a literal. Two opening brackets stand for one literal bracket, and an opening
// bracket that is not closed makes the rest of the text literal.
std::vector<Piece> Engine::compileText(const QString &text, const QString &cellFormat)
{
    std::vector<Piece> pieces;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('[')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
                literal += c;
                ++i;
                continue;
            }
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                literal += text.mid(i);
                break;
            }
            if (!literal.isEmpty()) {
                pieces.push_back(literalPiece(literal));
                literal.clear();
            }
            pieces.push_back(compilePiece(text.mid(i + 1, close - i - 1), cellFormat));
            // Moves to the closing bracket; the loop's own increment then steps past it.
            i = close;
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        pieces.push_back(literalPiece(literal));
    return pieces;
}

// Cells that sum the same field share one entry and so one total. Entries with a value function
// are passed over, as they do not go by field. New entries may be added only before run() sizes
// the totals.
int Engine::sumIndexForField(int field)
{
    for (size_t i = 0; i < m_sums.size(); ++i) {
        if (!m_sums[i].value && m_sums[i].field == field)
            return int(i);
    }
    m_sums.push_back({field, {}});
    return int(m_sums.size() - 1);
}

// Tries the built-in names, a named sum, sum(field), source.field, a field of the main source and
// finally a variable. The order decides clashes: a named sum hides a field of the same name.
Piece Engine::compilePiece(const QString &expression, const QString &cellFormat)
{
    Piece p;
    QString name = expression.trimmed();
    p.format = cellFormat;
    // A format after the first bar replaces the cell's own: [price|0.00] gives the name price and
    // the format 0.00.
    if (const qsizetype bar = name.indexOf(QLatin1Char('|')); bar >= 0) {
        p.format = name.mid(bar + 1).trimmed();
        name = name.left(bar).trimmed();
    }
    const QString lower = name.toLower();
    if (lower == QLatin1String("line#")) {
        p.kind = Piece::LineNo;
        return p;
    }
    if (lower == QLatin1String("page#")) {
        p.kind = Piece::PageNo;
        return p;
    }
    if (lower == QLatin1String("totalpages#")) {
        p.kind = Piece::TotalPages;
        return p;
    }
    if (lower == QLatin1String("date")) {
        p.kind = Piece::Today;
        return p;
    }
    if (lower == QLatin1String("time")) {
        p.kind = Piece::Now;
        return p;
    }
    static const QRegularExpression sumRe(QStringLiteral("^sum\\s*\\((.+)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString sumOf;
    if (const auto m = sumRe.match(name); m.hasMatch())
        sumOf = m.captured(1).trimmed();

    const QString target = sumOf.isEmpty() ? name : sumOf;
    // A named sum of the template.
    for (size_t i = 0; i < m_layout.sums.size(); ++i) {
        if (m_layout.sums[i].name.compare(target, Qt::CaseInsensitive) == 0) {
            // Named sums are registered first, so their index is their position.
            p.kind = Piece::Sum;
            p.sum = int(i);
            return p;
        }
    }
    if (!sumOf.isEmpty()) {
        const int field = m_main ? m_main->fieldIndex(sumOf) : -1;
        // The piece becomes an empty literal, so this part of the cell prints nothing and the
        // report goes on.
        if (field < 0) {
            qWarning("Report: no field %s to sum", qPrintable(sumOf));
            p.kind = Piece::Literal;
            return p;
        }
        p.kind = Piece::Sum;
        p.sum = sumIndexForField(field);
        return p;
    }

    // If the source is unknown or lacks the field, the code falls through and tries the whole
    // name, dot included, as a field of the main source and then as a variable.
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot > 0) {
        auto src = m_report.source(name.left(dot));
        if (src) {
            m_keepAlive.push_back(src);
            const int field = src->fieldIndex(name.mid(dot + 1));
            if (field >= 0) {
                p.kind = Piece::Field;
                p.source = src.get();
                // A main-source field follows the current row even when written with the source's
                // name; a field of another source is read from row 0.
                p.mainRow = src.get() == m_main;
                p.field = field;
                return p;
            }
        }
    }
    if (m_main) {
        const int field = m_main->fieldIndex(name);
        if (field >= 0) {
            p.kind = Piece::Field;
            p.source = m_main;
            p.mainRow = true;
            p.field = field;
            return p;
        }
    }
    // The name is looked up at evaluation, so a variable that nobody set gives an empty value
    // rather than a failure here.
    p.kind = Piece::Variable;
    p.text = name;
    return p;
}

// Resolves everything that stays the same from row to row, so printing a row needs no parsing.
// m_main and the named sums must be in place before the call.
CompiledBand Engine::compile(const Band &band)
{
    CompiledBand cb;
    cb.band = &band;
    for (const Cell &cell : band.cells) {
        CompiledCell cc;
        cc.cell = &cell;
        cc.pieces = compileText(cell.text, cell.displayFormat);
        cc.font = m_doc.fontIndex(cell.font);
        quint16 flags = 0;
        switch (cell.hAlign) {
        case Align::Right:
            flags |= AlignRight;
            break;
        case Align::Center:
            flags |= AlignHCenter;
            break;
        default:
            break;
        }
        switch (cell.vAlign) {
        case VAlign::Middle:
            flags |= AlignVCenter;
            break;
        case VAlign::Bottom:
            flags |= AlignBottom;
            break;
        default:
            break;
        }
        if (cell.wrap) {
            flags |= WordWrap;
            cb.grows = true;
        }
        cc.flags = flags;
        cb.cells.push_back(std::move(cc));
    }
    for (const ImageCell &img : band.images) {
        CompiledImage ci;
        ci.image = &img;
        for (const QString &f : img.fields) {
            const qsizetype dot = f.indexOf(QLatin1Char('.'));
            auto src = dot > 0 ? m_report.source(f.left(dot)) : nullptr;
            const QString field = dot > 0 ? f.mid(dot + 1) : f;
            // A prefix that names no source is dropped: x.logo is then looked up as logo in the
            // main source. Fields that are not found are left out, so placeImage can use the
            // stored indexes directly.
            const ReportDataSource *s = src ? src.get() : m_main;
            if (src)
                m_keepAlive.push_back(src);
            if (s && s->fieldIndex(field) >= 0)
                ci.fields.emplace_back(s, s->fieldIndex(field));
        }
        cb.images.push_back(std::move(ci));
    }
    return cb;
}

// The result depends on the engine's state at the moment of the call: the current row, line
// number, page and sum scope. The same piece in a repeated header can therefore differ from page
// to page.
QVariant Engine::pieceValue(const Piece &p) const
{
    switch (p.kind) {
    case Piece::Literal:
        return p.text;
    case Piece::Field:
        if (p.mainRow)
            return m_row >= 0 ? p.source->value(m_row, p.field) : QVariant();
        return p.source->rowCount() > 0 ? p.source->value(0, p.field) : QVariant();
    case Piece::LineNo:
        return m_lineNo;
    case Piece::PageNo:
        // The current page is already in the list, so the size is its number counted from one.
        return int(m_doc.pages.size());
    case Piece::TotalPages:
        return kTotalPagesMark;
    case Piece::Today:
        return m_today;
    case Piece::Now:
        return QTime::currentTime();
    case Piece::Variable:
        return m_report.variable(p.text).value_or(QVariant());
    case Piece::Sum:
        switch (m_sumScope) {
        case Scope::Page:
            return m_pageSums[size_t(p.sum)];
        case Scope::Group:
            return m_groupSums[size_t(m_sumScopeGroup)][size_t(p.sum)];
        default:
            return m_reportSums[size_t(p.sum)];
        }
    }
    return {};
}

FormattedValue Engine::evaluate(const CompiledCell &c) const
{
    // A cell made of one piece keeps its number, which lets a spreadsheet export write a number
    // cell. Mixed pieces are joined as text below and carry no number.
    if (c.pieces.size() == 1) {
        const Piece &p = c.pieces.front();
        if (p.kind == Piece::Literal)
            return {p.text};
        return formatValue(pieceValue(p), p.format);
    }
    FormattedValue out;
    for (const Piece &p : c.pieces)
        out.text += p.kind == Piece::Literal ? p.text : formatValue(pieceValue(p), p.format).text;
    return out;
}

// Adds a page, resets what belongs to a page and draws the headers. Those headers go through
// bandHeight, so the evaluation buffer no longer holds the band that caused the break.
void Engine::startPage()
{
    PreparedPage page;
    page.width = float(m_layout.page.paper.width());
    page.height = float(m_layout.page.paper.height());
    m_doc.pages.push_back(std::move(page));
    m_y = m_layout.page.top;
    m_bodyStarted = false;
    m_linesOnPage = 0;
    // With the remembered values gone, a suppressed repeat is printed again at the top of the new
    // page.
    m_lastValues.clear();
    m_previousBottom.clear();
    m_previousBottomY = -1;
    std::fill(m_pageSums.begin(), m_pageSums.end(), 0.0);
    // False on the first page, so that exports which keep one appearance of a page header keep
    // that one.
    const bool repeated = m_doc.pages.size() > 1;
    for (const CompiledBand &b : m_pageHeaders) {
        const double h = bandHeight(b);
        emitBand(b, m_y, h, repeated);
        m_y += h;
    }
    // On the first page this is still false; run() prints the column headers there itself, after
    // the report headers.
    if (m_inDetail) {
        for (const CompiledBand &b : m_columnHeaders) {
            const double h = bandHeight(b);
            emitBand(b, m_y, h, true);
            m_y += h;
        }
    }
}

// Draws the page footers at a fixed place above the bottom margin, whatever the body's length,
// with the page's own sums. The scope is put back because a break can come while another band is
// being placed.
void Engine::finishPage()
{
    const Scope saved = m_sumScope;
    m_sumScope = Scope::Page;
    double y = m_layout.page.paper.height() - m_layout.page.bottom - m_pageFooterHeight;
    // Forgets the edges of the last body band, so that the footer draws its own top edge even when
    // the body ends right there.
    m_previousBottom.clear();
    for (const CompiledBand &b : m_pageFooters) {
        bandHeight(b); // evaluates the cells; a page footer keeps its height
        const double h = b.band->height;
        emitBand(b, y, h, true);
        y += h;
    }
    flushColumns();
    // The page is done: its lists hold what it has and no room for more.
    PreparedPage &page = m_doc.pages.back();
    page.texts.shrink_to_fit();
    page.lines.shrink_to_fit();
    m_sumScope = saved;
}

void Engine::newPage()
{
    finishPage();
    startPage();
}

// Evaluates the cells into m_scratch and returns the height they need, which is at least the
// template's. emitBand depends on the first effect, so the call matters even where the height is
// not used.
double Engine::bandHeight(const CompiledBand &band)
{
    m_scratch.resize(band.cells.size());
    for (size_t i = 0; i < band.cells.size(); ++i)
        m_scratch[i] = evaluate(band.cells[i]);
    double height = band.band->height;
    if (!band.grows)
        return height;
    for (size_t i = 0; i < band.cells.size(); ++i) {
        const CompiledCell &c = band.cells[i];
        if (!(c.flags & WordWrap) || m_scratch[i].text.isEmpty())
            continue;
        const QRectF r = c.cell->rect;
        auto &m = m_measure.metrics(m_doc, c.font);
        const double inner = r.width() - 2 * kPadding;
        double needed;
        // One line is certain to be enough here. A text with line breaks does not take this
        // branch, because control characters have no estimated advance.
        if (Measurer::surelyFits(m, m_scratch[i].text, inner)) {
            needed = m.lineHeight;
        } else {
            // The rectangle is in pixels, and its height of 1e7 leaves the width as the only
            // practical bound on wrapping.
            const QRectF bounds = m.fm.boundingRect(QRectF(0, 0, Measurer::toPx(inner), 1e7),
                                                    Qt::TextWordWrap, m_scratch[i].text);
            needed = Measurer::toMm(bounds.height());
        }
        // A cell at 2 mm whose text needs 8 mm asks for 2 + 8 + 2 * 0.5 = 11 mm. The largest
        // demand sets the height of the band.
        height = std::max(height, r.top() + needed + 2 * kPadding);
    }
    return height;
}

void Engine::placeBand(const CompiledBand &band, Scope scope, int group, bool repeated)
{
    // Has to come before bandHeight, which already evaluates the sums.
    m_sumScope = scope;
    m_sumScopeGroup = group;
    double h = bandHeight(band);
    // With the body ending at 280 mm and m_y at 272, a band of 8 mm stays on the page and one of
    // 8.1 mm goes to the next.
    if (m_bodyStarted && m_y + h > m_bodyBottom + kEpsilon) {
        newPage();
        m_sumScope = scope;
        m_sumScopeGroup = group;
        // The new page's headers reused the evaluation buffer, and [Page#] has moved on.
        h = bandHeight(band);
    }
    emitBand(band, m_y, h, repeated);
    m_y += h;
    m_bodyStarted = true;
}

// Adds one text to the current page, or nothing when the text is empty. Padding counts only when
// deciding whether a line must be cut; the item keeps the full rectangle of the cell.
void Engine::emitText(double x, double y, double w, double h, const FormattedValue &v, int font,
                      quint16 flags, float padding)
{
    if (v.text.isEmpty())
        return;
    TextItem t;
    t.x = float(x);
    t.y = float(y);
    t.w = float(w);
    t.h = float(h);
    t.font = quint16(font);
    t.flags = flags;
    QString text = v.text;
    // The number is stored whole, so it survives even when the printed text is cut below.
    if (v.isNumber) {
        t.flags |= HasNumber | v.numberFlags;
        t.number = v.number;
    }
    if (!(flags & WordWrap)) {
        // A line that does not fit is cut at the cell's edge, as a clipped cell would show it.
        auto &m = m_measure.metrics(m_doc, font);
        const double inner = w - 2 * padding;
        if (!Measurer::surelyFits(m, text, inner) && m_measure.width(m, text) > inner) {
            // Binary search for the longest beginning that fits. mid rounds up, from 0 and 5 to 3,
            // so that lo = mid makes progress and the loop ends. If not even one character fits,
            // lo ends at 0 and the text becomes empty.
            qsizetype lo = 0, hi = text.size();
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (m_measure.width(m, text.left(mid)) <= inner)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            text.truncate(lo);
        }
    }
    m_doc.setText(t, text);
    // Noted before the item is added, so the current size is the index it is about to get.
    if (text.contains(kTotalPagesMark))
        m_totalPageTexts.emplace_back(int(m_doc.pages.size() - 1),
                                      int(m_doc.pages.back().texts.size()));
    m_doc.pages.back().texts.push_back(std::move(t));
}

// Only gathers edges. Neighbouring cells hand in their shared edge twice, and flushSegments sorts
// that out.
void Engine::addFrame(double x, double y, double w, double h, const Frame &f)
{
    const float x1 = float(x), y1 = float(y), x2 = float(x + w), y2 = float(y + h);
    if (f.top)
        m_segments.push_back({x1, y1, x2, y1, f.width});
    if (f.bottom)
        m_segments.push_back({x1, y2, x2, y2, f.width});
    if (f.left)
        m_segments.push_back({x1, y1, x1, y2, f.width});
    if (f.right)
        m_segments.push_back({x2, y1, x2, y2, f.width});
}

// Adjacent framed cells share their edges: horizontal edges are joined into one line per run
// and an edge already drawn (by the cell beside, or the band above) is not drawn again.
void Engine::flushSegments()
{
    if (m_segments.empty())
        return;
    auto &lines = m_doc.pages.back().lines;
    std::vector<Segment> horizontal, vertical;
    for (const Segment &s : m_segments)
        (s.horizontal() ? horizontal : vertical).push_back(s);
    m_segments.clear();

    // Sorting by height, width and start brings edges that can be joined next to each other, so
    // each needs comparing with the last run only.
    std::sort(horizontal.begin(), horizontal.end(), [](const Segment &a, const Segment &b) {
        return std::tie(a.y1, a.width, a.x1) < std::tie(b.y1, b.width, b.x1);
    });
    std::vector<Segment> runs;
    for (const Segment &s : horizontal) {
        if (!runs.empty()) {
            Segment &r = runs.back();
            // Edges from 5 to 30 and from 30 to 60 at one height become a single run from 5 to 60.
            // The 0.001 mm absorbs float rounding, and edges of different width stay apart.
            if (r.y1 == s.y1 && r.width == s.width && s.x1 <= r.x2 + 0.001f) {
                r.x2 = std::max(r.x2, s.x2);
                continue;
            }
        }
        runs.push_back(s);
    }
    float bottom = -1;
    for (const Segment &r : runs)
        bottom = std::max(bottom, r.y1);
    for (const Segment &r : runs) {
        // An edge is dropped only when a single earlier run of the same height and width covers it
        // entirely; with a partial overlap it is drawn in full.
        const bool drawnAbove
            = std::any_of(m_previousBottom.begin(), m_previousBottom.end(), [&](const Segment &p) {
                  return p.y1 == r.y1 && p.width == r.width && p.x1 <= r.x1 + 0.001f
                      && p.x2 >= r.x2 - 0.001f;
              });
        if (!drawnAbove)
            lines.push_back({r.x1, r.y1, r.x2, r.y2, r.width});
    }
    std::sort(vertical.begin(), vertical.end(), [](const Segment &a, const Segment &b) {
        return std::tie(a.x1, a.width, a.y1) < std::tie(b.x1, b.width, b.y1);
    });
    // Vertical edges stay open until the page ends, so that a column's edge down a whole
    // table is one line rather than one per row.
    for (const Segment &s : vertical) {
        // An edge that touches an open one at the same x and width extends it: 50 to 56 and then
        // 56 to 62 become 50 to 62. After a gap a new edge is opened.
        auto open
            = std::find_if(m_openColumns.rbegin(), m_openColumns.rend(), [&](const Segment &c) {
                  return c.x1 == s.x1 && c.width == s.width && s.y1 <= c.y2 + 0.001f
                      && s.y2 >= c.y1 - 0.001f;
              });
        if (open != m_openColumns.rend()) {
            open->y1 = std::min(open->y1, s.y1);
            open->y2 = std::max(open->y2, s.y2);
        } else {
            m_openColumns.push_back(s);
        }
    }
    // Only the lowest edges can coincide with the top of a band that follows directly below, so
    // the others are not kept.
    m_previousBottom.clear();
    for (const Segment &r : runs) {
        if (r.y1 == bottom)
            m_previousBottom.push_back(r);
    }
}

// Writes to the last page in the document, so it has to run before the next page is added.
void Engine::flushColumns()
{
    if (m_openColumns.empty())
        return;
    auto &lines = m_doc.pages.back().lines;
    for (const Segment &s : m_openColumns)
        lines.push_back({s.x1, s.y1, s.x2, s.y2, s.width});
    m_openColumns.clear();
}

// The template's own image data comes first, then the fields in their order. Nothing is drawn when
// none gives bytes or the reader cannot tell the image's size.
void Engine::placeImage(const CompiledImage &img, double top)
{
    QByteArray bytes = img.image->data;
    for (const auto &[source, field] : img.fields) {
        if (!bytes.isEmpty())
            break;
        // m_row is -1 when the main source has no rows. It becomes 0 here, and the row count test
        // below then rejects it.
        const int row = source == m_main ? std::max(m_row, 0) : 0;
        if (row < source->rowCount())
            bytes = source->value(row, field).toByteArray();
    }
    if (bytes.isEmpty())
        return;
    // The same logo comes on every page as the same shared bytes: decode and store it once.
    auto it = m_imageCache.find(bytes.constData());
    if (it == m_imageCache.end()) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid())
            return;
        it = m_imageCache.insert(bytes.constData(), {bytes, m_doc.imageIndex(bytes), QSizeF(size)});
    }
    const QRectF cell = img.image->rect;
    QRectF r(m_layout.page.left + cell.x(), top + cell.y(), cell.width(), cell.height());
    if (img.image->keepAspect) {
        // An image of 200 by 100 in a box of 40 by 40 mm becomes 40 by 20 and moves down by (40 -
        // 20) / 2 = 10 mm.
        const QSizeF fitted = it->size.scaled(cell.size(), Qt::KeepAspectRatio);
        // Logos sit at the left of their box, centred vertically.
        r = QRectF(r.x(), r.y() + (r.height() - fitted.height()) / 2, fitted.width(),
                   fitted.height());
    }
    ImageItem item;
    item.x = float(r.x());
    item.y = float(r.y());
    item.w = float(r.width());
    item.h = float(r.height());
    item.image = quint32(it->index);
    m_doc.pages.back().images.push_back(item);
}

// Draws the band whose cells bandHeight has just evaluated; with another band measured in between,
// the wrong values would be printed.
void Engine::emitBand(const CompiledBand &band, double top, double height, bool repeated)
{
    const double left = m_layout.page.left;
    const Band &b = *band.band;
    // Edges can be shared only with a band that ended exactly where this one starts.
    if (m_previousBottomY >= 0 && std::fabs(m_previousBottomY - top) > 0.001)
        m_previousBottom.clear();
    auto &page = m_doc.pages.back();
    const quint16 extra = (repeated ? Repeated : 0) | (b.kind == BandKind::Detail ? TableCell : 0);
    for (const CompiledImage &img : band.images)
        placeImage(img, top);
    for (size_t i = 0; i < band.cells.size(); ++i) {
        const CompiledCell &c = band.cells[i];
        const Cell &cell = *c.cell;
        QRectF r = cell.rect.translated(left, top);
        // Cells that reach the bottom of the band follow it when it grows.
        if (height > b.height && cell.rect.bottom() >= b.height - kEpsilon)
            r.setBottom(top + height);
        if (cell.fill.isValid())
            page.fills.push_back({float(r.x()), float(r.y()), float(r.width()), float(r.height()),
                                  cell.fill.rgba()});
        FormattedValue &v = m_scratch[i];
        if (cell.suppressRepeated) {
            // The value is remembered before it is blanked, so a run of equal values prints once,
            // at its first row. Blanking drops the text and its number, while the cell's fill and
            // frame are still drawn.
            auto last = m_lastValues.find(&cell);
            const bool same = last != m_lastValues.end() && last.value() == v.text;
            m_lastValues.insert(&cell, v.text);
            if (same)
                v = {};
        }
        emitText(r.x(), r.y(), r.width(), r.height(), v, c.font, c.flags | extra);
        if (cell.frame.any())
            addFrame(r.x(), r.y(), r.width(), r.height(), cell.frame);
    }
    flushSegments();
    m_previousBottomY = top + height;
    // Free lines are added as they stand and take no part in the joining of frame edges.
    for (const LineShape &l : b.lines)
        page.lines.push_back({float(left + l.from.x()), float(top + l.from.y()),
                              float(left + l.to.x()), float(top + l.to.y()), l.width});
}

void Engine::printBands(const std::vector<CompiledBand> &bands, Scope scope, int group)
{
    for (const CompiledBand &b : bands)
        placeBand(b, scope, group);
}

// Adds the row to the report, page and group totals together. They are cleared in different
// places: the page's in startPage, a group's when that group restarts. Callers need a main source.
void Engine::accumulate(int row)
{
    if (m_sums.empty())
        return;
    RowView view(m_main, row, &m_rowFieldCache);
    for (size_t i = 0; i < m_sums.size(); ++i) {
        const SumDef &s = m_sums[i];
        const double v = s.value ? s.value(view) : m_main->value(row, s.field).toDouble();
        m_reportSums[i] += v;
        m_pageSums[i] += v;
        for (auto &g : m_groupSums)
            g[i] += v;
    }
}

// Asks the handler at rows 0, 100, 200 and so on. When it answers false the run is marked as
// cancelled, and the caller has to leave its loop.
bool Engine::reportProgress(int row, int total)
{
    if (!m_progress || row % 100 != 0)
        return true;
    if (!m_progress(row, total, int(m_doc.pages.size()))) {
        m_cancelled = true;
        return false;
    }
    return true;
}

// For each row it closes the groups that ended, from the innermost outwards, opens the new ones
// from the outermost inwards, and then prints the detail bands.
void Engine::printDetail()
{
    const int rows = m_main ? m_main->rowCount() : 0;
    const size_t groups = m_layout.groups.size();
    std::vector<QVariant> keys(groups);
    m_inDetail = true;
    for (int row = 0; row < rows; ++row) {
        if (!reportProgress(row, rows))
            break;
        // The outermost group whose key changed: it and every group inside it restart.
        size_t changed = groups;
        for (size_t g = 0; g < groups; ++g) {
            const int field = m_groupKeyFields[g];
            const QVariant key = field >= 0 ? m_main->value(row, field) : QVariant();
            // With two groups, a new key in group 0 sets changed to 0, and the test then holds for
            // group 1 as well, even if its key is the same. A new key in group 1 alone leaves
            // group 0 open.
            if (row == 0 || changed < groups || key != keys[g]) {
                if (changed == groups)
                    changed = g;
                keys[g] = key;
            }
        }
        if (row > 0 && changed < groups) {
            // The footers belong to the group that just ended, so its last row is made current
            // again. Its sums are still whole, because they are cleared further down.
            m_row = row - 1;
            for (size_t g = groups; g-- > changed;)
                printBands(m_groupFooters[g], Scope::Group, int(g));
        }
        m_row = row;
        for (size_t g = changed; g < groups; ++g) {
            // A page whose body is still empty is used as it is, which avoids a blank page.
            if (m_layout.groups[g].startNewPage && m_bodyStarted)
                newPage();
            // Groups outside the changed one keep their totals. The line number, in contrast,
            // starts again when a group at any level restarts.
            std::fill(m_groupSums[g].begin(), m_groupSums[g].end(), 0.0);
            m_lastValues.clear();
            m_lineNo = 0;
            // The group's index serves as the outline level, and an empty title makes no entry.
            if (m_groupOutlines[g].cell || !m_groupOutlines[g].pieces.empty()) {
                const QString title = evaluate(m_groupOutlines[g]).text;
                if (!title.isEmpty())
                    m_doc.outline.push_back(
                        {title, int(g), int(m_doc.pages.size() - 1), float(m_y)});
            }
            printBands(m_groupHeaders[g], Scope::Group, int(g));
        }
        ++m_lineNo;
        // Before the line counts in this page's sums: it may go to the next page.
        if (row == rows - 1 && groups == 0)
            keepLastLineWithClosing();
        accumulate(row);
        printBands(m_details, Scope::Report);
        ++m_linesOnPage;
    }
    // The groups of the last row are still open here, as no later row comes to close them.
    if (rows > 0 && !m_cancelled) {
        m_row = rows - 1;
        for (size_t g = groups; g-- > 0;)
            printBands(m_groupFooters[g], Scope::Group, int(g));
    }
    // Cleared so that a page break among the closing bands does not bring the column headers back.
    m_inDetail = false;
}

// Looks ahead for the last row of a report without groups. On a page that has no detail line yet
// it does nothing: the line would then start the next page just as it would start this one.
void Engine::keepLastLineWithClosing()
{
    // The closing bands (totals, signature) that would not fit after the last line take that
    // line with them to the next page: no page holds the closing alone.
    if (m_reportFooters.empty() || m_linesOnPage == 0)
        return;
    // The heights depend on the evaluated text, so the sums are read in the scope in which these
    // bands will be printed.
    m_sumScope = Scope::Report;
    m_sumScopeGroup = -1;
    double line = 0, closing = 0;
    for (const CompiledBand &b : m_details)
        line += bandHeight(b);
    for (const CompiledBand &b : m_reportFooters)
        closing += bandHeight(b);
    // With the body ending at 280, m_y at 250, a line of 6 and a closing of 30 mm, the line fits
    // at 256 but the closing would reach 286, so the page is broken first. A line that does not
    // fit by itself is left to placeBand.
    if (m_y + line <= m_bodyBottom + kEpsilon && m_y + line + closing > m_bodyBottom + kEpsilon)
        newPage();
}

namespace {

constexpr quint16 alignFlags(Align a)
{
    return a == Align::Right ? AlignRight : a == Align::Center ? AlignHCenter : AlignLeft;
}

} // namespace

// Goes through the source once, with two lookups that map the headings' text to row and column
// numbers. A number is given at first arrival, so the order of the data decides the printed order.
bool Engine::collectCrossTab(const CrossTab &ct, const ReportDataSource &src, CrossTabCells &cells)
{
    std::vector<int> rowFields;
    for (const auto &h : ct.rowHeadings)
        rowFields.push_back(src.fieldIndex(h.field));
    const int colField = src.fieldIndex(ct.columnField);
    const int valueField = src.fieldIndex(ct.valueField);

    QHash<QString, int> rowIndex;
    QHash<QString, int> colIndex;
    const int total = src.rowCount();
    for (int row = 0; row < total; ++row) {
        if (!reportProgress(row, total))
            return false;
        QString key;
        std::vector<QVariant> heads;
        for (int f : rowFields) {
            const QVariant v = f >= 0 ? src.value(row, f) : QVariant();
            // The separator keeps the headings apart: without it "ab", "c" and "a", "bc" would
            // form the same key and merge two rows.
            key += v.toString() + QChar(0x1f);
            heads.push_back(v);
        }
        auto r = rowIndex.constFind(key);
        if (r == rowIndex.constEnd()) {
            r = rowIndex.insert(key, int(cells.rowHeads.size()));
            cells.rowHeads.push_back(std::move(heads));
        }
        const QVariant col = colField >= 0 ? src.value(row, colField) : QVariant();
        auto c = colIndex.constFind(col.toString());
        if (c == colIndex.constEnd()) {
            c = colIndex.insert(col.toString(), int(cells.colHeads.size()));
            cells.colHeads.push_back(col);
        }
        const qint64 cellKey = CrossTabCells::key(size_t(r.value()), c.value());
        const QVariant v = valueField >= 0 ? src.value(row, valueField) : QVariant();
        auto existing = cells.values.find(cellKey);
        // Values 5 and then 7 for one cell give 12 with Sum and 5 otherwise, since the other
        // branch keeps the first value that is not null. Under Sum a null adds 0 and still creates
        // the cell.
        if (ct.aggregate == CrossTab::Sum) {
            const double prior = existing == cells.values.end() ? 0.0 : existing->toDouble();
            cells.values.insert(cellKey, prior + v.toDouble());
        } else if (existing == cells.values.end() && !v.isNull()) {
            cells.values.insert(cellKey, v);
        }
    }
    return true;
}

// Prints two levels: the row titles span both, and beside them the column title stands above the
// column values. The columns run from first up to but not including last.
void Engine::printCrossTabHeading(const CrossTab &ct, const CrossTabCells &cells, int first,
                                  int last, bool repeated)
{
    const int headFont = m_doc.fontIndex(ct.headingFont);
    const Frame frame {true, true, true, true, ct.frameWidth};
    const double h = ct.headingHeight;
    const quint16 extra = repeated ? Repeated : 0;
    // Asks for room for both levels and one row, so that a heading does not end a page without a
    // row under it.
    if (m_bodyStarted && m_y + 2 * h + ct.rowHeight > m_bodyBottom + kEpsilon)
        newPage();
    double x = m_layout.page.left;
    for (const auto &rh : ct.rowHeadings) {
        emitText(x, m_y, rh.width, 2 * h, {rh.title}, headFont,
                 AlignHCenter | AlignVCenter | extra);
        addFrame(x, m_y, rh.width, 2 * h, frame);
        x += rh.width;
    }
    const double span = (last - first) * ct.columnWidth;
    // Without columns only the row titles are printed.
    if (last > first) {
        emitText(x, m_y, span, h, {ct.columnTitle}, headFont, AlignHCenter | AlignVCenter | extra);
        addFrame(x, m_y, span, h, frame);
        for (int c = first; c < last; ++c) {
            const double cx = x + (c - first) * ct.columnWidth;
            FormattedValue v = formatValue(cells.colHeads[size_t(c)], ct.columnFormat);
            v.isNumber = false; // a heading stays text in spreadsheets
            emitText(cx, m_y + h, ct.columnWidth, h, v, headFont,
                     AlignHCenter | AlignVCenter | extra);
            addFrame(cx, m_y + h, ct.columnWidth, h, frame);
        }
    }
    flushSegments();
    m_y += 2 * h;
    // Cross table rows do not pass through emitBand, so the position that the next band compares
    // with has to be kept here.
    m_previousBottomY = m_y;
    m_bodyStarted = true;
}

void Engine::printCrossTabRow(const CrossTab &ct, const CrossTabCells &cells, size_t row, int first,
                              int last)
{
    const int font = m_doc.fontIndex(ct.font);
    const Frame frame {true, true, true, true, ct.frameWidth};
    double x = m_layout.page.left;
    for (size_t i = 0; i < ct.rowHeadings.size(); ++i) {
        const auto &rh = ct.rowHeadings[i];
        emitText(x, m_y, rh.width, ct.rowHeight,
                 formatValue(cells.rowHeads[row][i], rh.displayFormat), font,
                 alignFlags(rh.align) | AlignVCenter | TableCell);
        addFrame(x, m_y, rh.width, ct.rowHeight, frame);
        x += rh.width;
    }
    for (int c = first; c < last; ++c) {
        // A combination that the data lacks gets a frame without text, which keeps the grid whole.
        const auto v = cells.values.constFind(CrossTabCells::key(row, c));
        if (v != cells.values.constEnd())
            emitText(x, m_y, ct.columnWidth, ct.rowHeight, formatValue(*v, ct.valueFormat), font,
                     alignFlags(ct.valueAlign) | AlignVCenter | TableCell);
        addFrame(x, m_y, ct.columnWidth, ct.rowHeight, frame);
        x += ct.columnWidth;
    }
    // Flushing row by row lets the next row find this row's bottom edge and skip its own top edge.
    flushSegments();
    m_y += ct.rowHeight;
    m_previousBottomY = m_y;
}

void Engine::printCrossTab()
{
    const CrossTab &ct = *m_layout.crossTab;
    // holder keeps the source alive while src points to it. An empty source name means the main
    // source.
    auto holder = m_report.source(ct.source);
    const ReportDataSource *src = ct.source.isEmpty() ? m_main : holder.get();
    if (!src)
        return;
    CrossTabCells cells;
    if (!collectCrossTab(ct, *src, cells))
        return;

    // As many value columns as the page holds beside the row headings; the rest follow on
    // pages of their own, each with the headings again.
    double headWidth = 0;
    for (const auto &h : ct.rowHeadings)
        headWidth += h.width;
    const double room = m_layout.printableWidth() - headWidth;
    // With 200 mm printable, 50 mm of row headings and columns of 20 mm, floor(150.01 / 20) gives
    // 7 columns. The minimum of 1 keeps the loop below moving when not even one column fits.
    const int perPage = std::max(1, int(std::floor((room + kEpsilon) / ct.columnWidth)));
    const int columns = int(cells.colHeads.size());
    // Running at least once prints the heading even when the source gave no columns.
    for (int first = 0; first < std::max(columns, 1); first += perPage) {
        const int last = std::min(columns, first + perPage);
        if (first > 0)
            newPage();
        printCrossTabHeading(ct, cells, first, last, false);
        for (size_t r = 0; r < cells.rowHeads.size(); ++r) {
            if (m_y + ct.rowHeight > m_bodyBottom + kEpsilon) {
                // The new page has no body yet, so the heading printed next does not break the
                // page a second time.
                newPage();
                printCrossTabHeading(ct, cells, first, last, true);
            }
            printCrossTabRow(ct, cells, r, first, last);
        }
    }
}

// Compiles, lays out and fills in the page count, in that order. The main source and the named
// sums come before the bands, because compiling a cell looks things up in both.
PreparedDocument Engine::run(bool *cancelled)
{
    m_today = m_report.today();
    m_doc.title = m_layout.title;
    m_doc.marginLeft = float(m_layout.page.left);
    m_doc.marginTop = float(m_layout.page.top);
    m_doc.marginRight = float(m_layout.page.right);
    m_doc.marginBottom = float(m_layout.page.bottom);
    auto main = m_report.source(m_layout.mainSource);
    m_keepAlive.push_back(main);
    m_main = main.get();

    // Named sums first, so that a piece finds its sum at the same index.
    for (const auto &s : m_layout.sums)
        m_sums.push_back({-1, s.value});

    m_groupHeaders.resize(m_layout.groups.size());
    m_groupFooters.resize(m_layout.groups.size());
    for (const Band &band : m_layout.bands) {
        CompiledBand cb = compile(band);
        switch (band.kind) {
        case BandKind::PageHeader:
            m_pageHeaders.push_back(std::move(cb));
            break;
        case BandKind::ReportHeader:
            m_reportHeaders.push_back(std::move(cb));
            break;
        case BandKind::ColumnHeader:
            m_columnHeaders.push_back(std::move(cb));
            break;
        case BandKind::Detail:
            m_details.push_back(std::move(cb));
            break;
        case BandKind::ReportFooter:
            m_reportFooters.push_back(std::move(cb));
            break;
        case BandKind::PageFooter:
            m_pageFooters.push_back(std::move(cb));
            break;
        case BandKind::GroupHeader:
        case BandKind::GroupFooter:
            if (band.group < 0 || band.group >= int(m_layout.groups.size())) {
                qWarning("Report: band of unknown group %d", band.group);
                break;
            }
            (band.kind == BandKind::GroupHeader ? m_groupHeaders
                                                : m_groupFooters)[size_t(band.group)]
                .push_back(std::move(cb));
            break;
        }
    }
    for (const Group &g : m_layout.groups) {
        m_groupKeyFields.push_back(m_main ? m_main->fieldIndex(g.keyField) : -1);
        CompiledCell outline;
        outline.pieces = compileText(g.outlineText, {});
        m_groupOutlines.push_back(std::move(outline));
    }
    // Sized only now, because compiling the bands and outline titles above can still add sums.
    m_reportSums.assign(m_sums.size(), 0.0);
    m_pageSums.assign(m_sums.size(), 0.0);
    m_groupSums.assign(m_layout.groups.size(), std::vector<double>(m_sums.size(), 0.0));

    // The height comes from the template, which works because finishPage does not let a page
    // footer grow. The body's limit is then the same on each page.
    for (const CompiledBand &b : m_pageFooters)
        m_pageFooterHeight += b.band->height;
    m_bodyBottom = m_layout.page.paper.height() - m_layout.page.bottom - m_pageFooterHeight;

    // Makes the first row current before the first page starts, so that headers can show its
    // fields. With -1 those fields are empty.
    m_row = m_main && m_main->rowCount() > 0 ? 0 : -1;
    startPage();
    printBands(m_reportHeaders, Scope::Report);
    printBands(m_columnHeaders, Scope::Report);
    if (m_layout.crossTab)
        printCrossTab();
    else
        printDetail();
    // A cancelled run leaves out the closing bands but still finishes its page, so the footer and
    // the open vertical edges are drawn.
    if (!m_cancelled)
        printBands(m_reportFooters, Scope::Report);
    finishPage();

    // The count is known only now that the last page exists. Each marked item gets a new text,
    // while its place, font and flags stay as they were.
    const QString count = QString::number(m_doc.pages.size());
    for (const auto &[page, text] : m_totalPageTexts) {
        TextItem &item = m_doc.pages[size_t(page)].texts[size_t(text)];
        m_doc.setText(item, item.text().toString().replace(kTotalPagesMark, count));
    }
    // A last call reports all rows as done. Its answer is ignored, as there is nothing left to
    // stop.
    if (m_progress && !m_cancelled) {
        const int rows = m_main ? m_main->rowCount() : 0;
        m_progress(rows, rows, int(m_doc.pages.size()));
    }
    if (cancelled)
        *cancelled = m_cancelled;
    // m_doc is a member, so without the explicit move the whole document would be copied.
    return std::move(m_doc);
}

} // namespace

// A fresh engine for each call keeps one run's state out of the next. cancelled may be null.
PreparedDocument Report::prepare(const ProgressHandler &progress, bool *cancelled) const
{
    Engine engine(*this, progress);
    return engine.run(cancelled);
}

} // namespace lumbara::printing
