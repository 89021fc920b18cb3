/*
 * Turns a prepared document, whose texts stand at millimetre positions, into RTF text and into an
 * Excel sheet. Both exports start from flowRows, which gathers texts with nearly the same top edge
 * into rows. RTF keeps the pages apart and places texts with tab stops, while the sheet drops
 * repeated texts and lays the rows of all pages over one common set of columns. Flow rows point
 * into the document, so it must stay alive and unchanged until the export is done. The sheet's
 * columns have to be known before a row is written, and its pictures follow the rows because they
 * are placed by them.
 */
#include "printing/reportexport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace lumbara::printing {

// The rows hold pointers to the document's own texts, so they are valid only as long as the
// document is neither changed nor destroyed.
std::vector<FlowRow> flowRows(const PreparedDocument &doc, bool skipRepeated)
{
    std::vector<FlowRow> rows;
    for (int p = 0; p < doc.pageCount(); ++p) {
        std::vector<const TextItem *> texts;
        for (const TextItem &t : doc.pages[size_t(p)].texts) {
            if (!(skipRepeated && (t.flags & Repeated)))
                texts.push_back(&t);
        }
        // Sorting by top edge first brings the texts of one row next to each other, so the loop
        // below needs to look only at the last row. The sort is stable: texts at the same spot
        // keep their document order.
        std::stable_sort(texts.begin(), texts.end(), [](const TextItem *a, const TextItem *b) {
            return std::tie(a->y, a->x) < std::tie(b->y, b->x);
        });
        // A row keeps the top edge of its first text and later texts are measured against that, so
        // small differences cannot add up. Tops of 10.0, 10.2 and 10.4 give a row at 10.0 with two
        // texts and a new row at 10.4.
        for (const TextItem *t : texts) {
            // Texts of one band line share their top edge; a little tolerance absorbs
            // rounding.
            if (rows.empty() || rows.back().page != p || std::fabs(rows.back().y - t->y) > 0.3f)
                rows.push_back({p, t->y, 0, {}});
            rows.back().texts.push_back(t);
            rows.back().height = std::max(rows.back().height, t->h);
        }
        // The first sort put y before x, so within the tolerance a text slightly higher but
        // further right may come first: (y 10.0, x 50) stands before (y 10.1, x 20). Each row of
        // this page is sorted again by x alone. The walk runs backwards from the newest row and
        // stops at the previous page.
        for (size_t i = rows.size(); i-- > 0 && rows[i].page == p;) {
            std::sort(rows[i].texts.begin(), rows[i].texts.end(),
                      [](const TextItem *a, const TextItem *b) { return a->x < b->x; });
        }
    }
    return rows;
}

namespace {

// RTF measures in twips, 1440 to the inch: 210 mm gives 11905.5 and rounds to 11906.
int twips(double mm)
{
    return int(std::lround(mm * 1440 / 25.4));
}

void appendRtfText(QByteArray &out, QStringView text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Signed 16-bit per the RTF rules, with "?" for readers without Unicode.
            out += "\\u" + QByteArray::number(short(u)) + '?';
        }
    }
}

} // namespace

QByteArray toRtf(const PreparedDocument &doc)
{
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    // Each family is listed once, whatever its sizes and styles, and its position in this list is
    // the number that \f uses both in the font table and in the texts.
    QStringList families;
    for (const FontSpec &f : doc.fonts) {
        if (!families.contains(f.family))
            families << f.family;
    }
    // The header names font 0 as the default with \deff0, so the table needs at least one entry
    // even for a document without fonts.
    if (families.isEmpty())
        families << QStringLiteral("Arial");
    for (int i = 0; i < families.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fswiss ";
        appendRtfText(out, families[i]);
        out += ";}";
    }
    out += "}\n";
    // RTF gets one paper size for the whole document, taken from the first page; a document
    // without pages is written as A4.
    const float width = doc.pages.empty() ? 210 : doc.pages.front().width;
    const float height = doc.pages.empty() ? 297 : doc.pages.front().height;
    out += "\\paperw" + QByteArray::number(twips(width)) + "\\paperh"
        + QByteArray::number(twips(height)) + "\\margl" + QByteArray::number(twips(doc.marginLeft))
        + "\\margr" + QByteArray::number(twips(doc.marginRight)) + "\\margt"
        + QByteArray::number(twips(doc.marginTop)) + "\\margb"
        + QByteArray::number(twips(doc.marginBottom));
    if (width > height)
        out += "\\landscape";
    out += "\n";

    const auto rows = flowRows(doc, false);
    int page = 0;
    float previousBottom = doc.marginTop;
    for (const FlowRow &row : rows) {
        // After a page break the gap above the first row is measured from the top margin again,
        // not from the last row of the page before.
        if (row.page != page) {
            out += "\\page\n";
            page = row.page;
            previousBottom = doc.marginTop;
        }
        // Clears the tab stops and spacing of the previous paragraph, which RTF would otherwise
        // carry over into this row.
        out += "\\pard\\plain";
        // Empty space between rows becomes spacing before the paragraph: a row at 55 mm after one
        // that ended at 50 mm gets 283 twips. Rows that touch or overlap get none.
        const float gap = row.y - previousBottom;
        if (gap > 0.3f)
            out += "\\sb" + QByteArray::number(twips(gap));
        previousBottom = row.y + row.height;
        // Tab stops: one per text, where its alignment anchors it.
        QByteArray tabs, body;
        // Tab stops must rise from left to right. A text whose stop would not lie beyond the last
        // one gets no stop and follows the previous text after a space.
        int lastStop = 0;
        for (const TextItem *t : row.texts) {
            // Texts are anchored half a millimetre inside their box, relative to the left margin.
            // With x 30, width 40 and margin 10 the left stop is at 20.5 mm, the right one at 59.5
            // mm and the centre at 40 mm.
            const double left = t->x - doc.marginLeft + 0.5;
            const double right = t->x + t->w - doc.marginLeft - 0.5;
            int stop;
            QByteArray kind;
            switch (t->hAlign()) {
            case AlignRight:
                stop = twips(right);
                kind = "\\tqr";
                break;
            case AlignHCenter:
                stop = twips((left + right) / 2);
                kind = "\\tqc";
                break;
            // An RTF tab stop is left-aligned unless told otherwise, so `kind` stays empty here.
            default:
                stop = twips(left);
            }
            if (stop > lastStop) {
                tabs += kind + "\\tx" + QByteArray::number(stop);
                body += "\\tab ";
                lastStop = stop;
            } else if (!body.isEmpty()) {
                body += ' ';
            }
            const FontSpec &f = doc.fonts[t->font];
            // \fs counts half points, so 9.5 pt is written as 19. The braces around each text keep
            // its font and style from reaching the next one.
            body += "{\\f" + QByteArray::number(std::max(0, int(families.indexOf(f.family))))
                + "\\fs" + QByteArray::number(int(std::lround(f.pointSize * 2)));
            if (f.bold)
                body += "\\b";
            if (f.italic)
                body += "\\i";
            if (f.underline)
                body += "\\ul";
            body += ' ';
            appendRtfText(body, t->text());
            body += '}';
        }
        // The space ends the last control word, so that it is not taken for text and does not run
        // into the body.
        out += tabs + ' ' + body + "\\par\n";
    }
    out += "}\n";
    return out;
}

bool exportRtf(const PreparedDocument &doc, const QString &path, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toRtf(doc)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

// Owns the libxlsxwriter workbook. The destructor closes it when the export leaves early; after
// close() the pointer is null, so it is not closed a second time.
class Workbook
{
public:
    explicit Workbook(const QString &path)
        : m_book(workbook_new(path.toLocal8Bit().constData()))
    { }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    // Closing is what writes the file and frees the workbook, with its sheets and formats. Nothing
    // obtained from the book may be used afterwards.
    lxw_error close()
    {
        lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }

private:
    lxw_workbook *m_book;
};

} // namespace

namespace {

// Columns of the sheet, left edges in mm, with the right edge of the last.
struct SheetColumns
{
    // Must be in ascending order, as of() searches it by halves and end() takes the next start as
    // a column's right edge.
    std::vector<float> starts;
    float right = 0;

    // A left edge up to a millimetre short of a column start counts as that column. With starts at
    // 10, 40 and 80, x = 39.2 falls in column 1 and x = 39.0 in column 0; anything left of the
    // first column falls in column 0.
    int of(float x) const
    {
        auto it = std::upper_bound(starts.begin(), starts.end(), x + 0.999f);
        return std::max(0, int(it - starts.begin()) - 1);
    }
    float end(int c) const { return size_t(c) + 1 < starts.size() ? starts[size_t(c) + 1] : right; }
    int count() const { return int(starts.size()); }
};

// Edges closer than 1 mm are one edge.
std::vector<float> joinEdges(std::vector<int> tenths)
{
    // Takes tenths of a millimetre and returns millimetres. Each edge is compared with the last
    // one kept, not with its neighbour: 100, 106 and 112 give 10.0 and 11.2, as 10.6 is dropped.
    std::sort(tenths.begin(), tenths.end());
    std::vector<float> edges;
    for (int x : tenths) {
        const float mm = x / 10.0f;
        if (edges.empty() || mm - edges.back() >= 1.0f)
            edges.push_back(mm);
    }
    return edges;
}

// The table's columns come from the cells of the detail band: their left and right edges.
// Headings, letterhead and signature are laid over those columns, so that their own edges
// never split the table. A report without detail cells falls back to the left edges that
// start texts on at least two rows.
SheetColumns sheetColumns(const PreparedDocument &doc, const std::vector<FlowRow> &rows)
{
    SheetColumns columns;
    const float pageLeft = doc.marginLeft;
    const float pageRight = doc.pages.empty() ? 205 : doc.pages.front().width - doc.marginRight;
    std::vector<int> tableEdges;
    std::vector<int> cellStarts;
    float tableLeft = 1e9f, tableRight = -1e9f;
    for (const FlowRow &r : rows) {
        for (const TextItem *t : r.texts) {
            if (!(t->flags & TableCell))
                continue;
            // Whole tenths of a millimetre make edges equal that differ only by rounding in the
            // floats.
            tableEdges.push_back(int(std::lround(t->x * 10)));
            tableEdges.push_back(int(std::lround((t->x + t->w) * 10)));
            cellStarts.push_back(int(std::lround(t->x * 10)));
            tableLeft = std::min(tableLeft, t->x);
            tableRight = std::max(tableRight, t->x + t->w);
        }
    }
    if (!tableEdges.empty()) {
        const std::vector<float> edges = joinEdges(tableEdges);
        const std::vector<float> starts = joinEdges(cellStarts);
        // Cells at 10-40 and 41.5-80 give the edges 10, 40, 41.5 and 80. The piece from 40 to 41.5
        // is under 2 mm and no cell starts in it, so the columns start at 10 and 41.5 and the
        // first one takes in the gap. The last edge starts no column; it becomes the right end.
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            // A sliver between two cells that no cell starts in is no column of its own.
            const bool startsCell = std::any_of(starts.begin(), starts.end(), [&](float x) {
                return x >= edges[i] - 0.999f && x < edges[i + 1] - 0.999f;
            });
            if (startsCell || edges[i + 1] - edges[i] >= 2.0f || columns.starts.empty())
                columns.starts.push_back(edges[i]);
        }
        columns.right = edges.back();
        // Texts beside the table (a signature block wider than a narrow list) get a column
        // of their own rather than squeezing into the table's last one.
        bool beyondLeft = false, beyondRight = false;
        // Only texts that lie wholly beside the table count here; one that reaches over its edge
        // is laid over the table's columns.
        for (const FlowRow &r : rows) {
            for (const TextItem *t : r.texts) {
                beyondLeft = beyondLeft || t->x + t->w <= tableLeft + 0.999f;
                beyondRight = beyondRight || t->x >= tableRight - 0.999f;
            }
        }
        // Extra columns go in front of the first start or after the last, which keeps the starts
        // in order. A table less than 1 mm from the margin gets none on that side.
        if (beyondLeft && tableLeft - pageLeft >= 1.0f)
            columns.starts.insert(columns.starts.begin(), pageLeft);
        if (beyondRight && pageRight - tableRight >= 1.0f) {
            columns.starts.push_back(tableRight);
            columns.right = pageRight;
        }
        return columns;
    }

    std::map<int, int> rowsStartingAt; // left edge in 0.1 mm -> rows
    for (const FlowRow &r : rows) {
        // Two texts of one row may start at the same edge; removing duplicates makes the row count
        // once for it.
        std::vector<int> seen;
        for (const TextItem *t : r.texts)
            seen.push_back(int(std::lround(t->x * 10)));
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (int x : seen)
            ++rowsStartingAt[x];
    }
    for (const auto &[x, count] : rowsStartingAt) {
        const float mm = x / 10.0f;
        // With fewer than three rows an edge can hardly repeat, so every left edge may start a
        // column then.
        if ((count >= 2 || rows.size() < 3)
            && (columns.starts.empty() || mm - columns.starts.back() >= 1.0f))
            columns.starts.push_back(mm);
    }
    // At least one column must exist, since writeSheetRow reads the start of column 0 even for a
    // text that matched none. If no edge repeats, the leftmost one is taken, or the page margin
    // when there are no texts.
    if (columns.starts.empty())
        columns.starts.push_back(rowsStartingAt.empty() ? pageLeft
                                                        : rowsStartingAt.begin()->first / 10.0f);
    // Keeps the last column at least 1 mm wide, even when it starts at or beyond the right margin.
    columns.right = std::max(pageRight, columns.starts.back() + 1.0f);
    return columns;
}

// The frame lines of one page, to find which edges of a sheet cell are drawn.
class PageEdges
{
public:
    explicit PageEdges(const PreparedPage &page)
    {
        // Lines are sorted by direction and their ends put in order, so that a line drawn from
        // right to left matches as well. A slanting line frames no cell and is passed over.
        for (const LineItem &l : page.lines) {
            if (l.y1 == l.y2)
                m_horizontal.push_back({l.y1, std::min(l.x1, l.x2), std::max(l.x1, l.x2)});
            else if (l.x1 == l.x2)
                m_vertical.push_back({l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2)});
        }
    }
    bool horizontal(float y, float x1, float x2) const { return covered(m_horizontal, y, x1, x2); }
    bool vertical(float x, float y1, float y2) const { return covered(m_vertical, x, y1, y2); }

private:
    struct Edge
    {
        float at, from, to;
    };
    static bool covered(const std::vector<Edge> &edges, float at, float from, float to)
    {
        // One line has to run along the whole side, give or take 0.3 mm at its ends and 0.15 mm
        // across. A line at y 50.1 from 10.2 to 80 covers the side at y 50 from 10 to 80.
        return std::any_of(edges.begin(), edges.end(), [&](const Edge &e) {
            return std::fabs(e.at - at) < 0.15f && e.from <= from + 0.3f && e.to >= to - 0.3f;
        });
    }
    std::vector<Edge> m_horizontal, m_vertical;
};

// One bit per side, so that any mix of borders fits in a single number and can be part of the key
// in CellFormats.
enum Border : quint8 { BorderTop = 1, BorderBottom = 2, BorderLeft = 4, BorderRight = 8 };

// The cell formats of a workbook, one per font, alignment, kind of number and borders.
class CellFormats
{
public:
    CellFormats(const PreparedDocument &doc, lxw_workbook *book)
        : m_doc(doc)
        , m_book(book)
    { }

    // The format of a cell showing `t` (none: an empty framed cell) with those borders.
    lxw_format *of(const TextItem *t, quint8 borders)
    {
        // Font -1 stands for a cell without text, so its format cannot be mixed up with that of a
        // real font.
        const int font = t ? t->font : -1;
        // The key holds just the flags that make() looks at or that tell kinds of number apart.
        // Texts that differ in other flags share one format.
        const quint16 keyFlags = t
            ? t->flags & (HorizontalMask | WordWrap | HasNumber | MoneyNumber | GroupedNumber)
            : 0;
        // Looking up a new key adds an empty slot, and make() fills it on this first use.
        auto &slot = m_formats[{font, keyFlags, borders}];
        if (!slot)
            slot = make(t, borders);
        return slot;
    }

private:
    // The workbook owns the formats and frees them when it is closed, so none is deleted here.
    lxw_format *make(const TextItem *t, quint8 borders)
    {
        lxw_format *f = workbook_add_format(m_book);
        // Text sits in the middle of its row, as it does in the cells on paper.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (borders & BorderTop)
            format_set_top(f, LXW_BORDER_THIN);
        if (borders & BorderBottom)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (borders & BorderLeft)
            format_set_left(f, LXW_BORDER_THIN);
        if (borders & BorderRight)
            format_set_right(f, LXW_BORDER_THIN);
        if (!t)
            return f;
        const FontSpec &fontSpec = m_doc.fonts[t->font];
        const QByteArray family = fontSpec.family.toUtf8();
        format_set_font_name(f, family.constData());
        format_set_font_size(f, fontSpec.pointSize);
        if (fontSpec.bold)
            format_set_bold(f);
        if (fontSpec.italic)
            format_set_italic(f);
        if (fontSpec.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        switch (t->hAlign()) {
        case AlignRight:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        case AlignHCenter:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        default:
            format_set_align(f, LXW_ALIGN_LEFT);
        }
        if (t->flags & WordWrap)
            format_set_text_wrap(f);
        // Money is asked first and so wins if both flags are set. The second half of its pattern
        // puts the minus after the currency: -5000 shows as Rp-5,000, with the separators of the
        // reader's own Excel.
        if (t->flags & MoneyNumber)
            format_set_num_format(f, "\"Rp\"#,##0;\"Rp\"-#,##0");
        else if (t->flags & GroupedNumber)
            format_set_num_format(f, "#,##0");
        return f;
    }

    const PreparedDocument &m_doc;
    lxw_workbook *m_book;
    std::map<std::tuple<int, quint16, quint8>, lxw_format *> m_formats;
};

// One row of the document's flow as a row of the sheet: each text takes the columns its box
// covers, up to the next text of the row (texts that fall in one column share its cell), a
// number stays a number, and the lines drawn round the cells become their borders.
void writeSheetRow(lxw_worksheet *sheet, lxw_row_t sheetRow, const FlowRow &r,
                   const SheetColumns &columns, const PageEdges &edges, CellFormats &formats)
{
    // Excel wants the row height in points: 5 mm become 14.2. Lower rows are raised to 12 points.
    worksheet_set_row(sheet, sheetRow, std::max(12.0, r.height * 72.0 / 25.4), nullptr);
    const float top = r.y, bottom = r.y + r.height;
    // Looks at the outer sides of a run of columns, so a merged cell gets the frame round the
    // whole of it.
    auto bordersOf = [&](int first, int last) {
        const float left = columns.starts[size_t(first)], right = columns.end(last);
        quint8 b = 0;
        if (edges.horizontal(top, left, right))
            b |= BorderTop;
        if (edges.horizontal(bottom, left, right))
            b |= BorderBottom;
        if (edges.vertical(left, top, bottom))
            b |= BorderLeft;
        if (edges.vertical(right, top, bottom))
            b |= BorderRight;
        return b;
    };

    struct Placed
    {
        int first, last;
        std::vector<const TextItem *> texts;
    };
    std::vector<Placed> placed;
    for (const TextItem *t : r.texts) {
        // The row's texts come sorted by x, so those that share a first column follow each other
        // and comparing with the last placed one is enough.
        const int first = columns.of(t->x);
        if (!placed.empty() && placed.back().first == first) {
            placed.back().texts.push_back(t);
            placed.back().last = std::max(placed.back().last, columns.of(t->x + t->w - 1.0f));
            continue;
        }
        // The right edge is pulled in by 1 mm before its column is looked up. With columns at 10
        // and 40, a text ending at 40 is looked up at 39 and stays in column 0; at 40 it would
        // claim the next column too.
        placed.push_back({first, std::max(first, columns.of(t->x + t->w - 1.0f)), {t}});
    }
    std::vector<bool> used(size_t(columns.count()), false);
    for (size_t i = 0; i < placed.size(); ++i) {
        Placed &p = placed[i];
        // A text wider than its column gives way where the next text starts, so merged ranges in a
        // row never overlap.
        if (i + 1 < placed.size())
            p.last = std::min(p.last, placed[i + 1].first - 1);
        p.last = std::max(p.last, p.first);
        const TextItem *t = p.texts.front();
        lxw_format *fmt = formats.of(t, bordersOf(p.first, p.last));
        const lxw_col_t col = lxw_col_t(p.first);
        for (int c = p.first; c <= p.last; ++c)
            used[size_t(c)] = true;
        // Only a number alone in its cell is written as a number. Where several texts share a cell
        // they are joined into one string, in the format of the first.
        if (p.texts.size() == 1 && (t->flags & HasNumber)) {
            // The merge writes its own content into the first cell, so it has to come before the
            // number that replaces it.
            if (p.last > p.first)
                worksheet_merge_range(sheet, sheetRow, col, sheetRow, lxw_col_t(p.last), "", fmt);
            worksheet_write_number(sheet, sheetRow, col, t->number, fmt);
            continue;
        }
        QString joined;
        for (const TextItem *part : p.texts) {
            if (!joined.isEmpty())
                joined += QLatin1Char(' ');
            joined += part->text();
        }
        const QByteArray text = joined.toUtf8();
        if (p.last > p.first)
            worksheet_merge_range(sheet, sheetRow, col, sheetRow, lxw_col_t(p.last),
                                  text.constData(), fmt);
        else
            worksheet_write_string(sheet, sheetRow, col, text.constData(), fmt);
    }
    // Framed cells left empty (a repeated value not printed) keep their borders.
    for (int c = 0; c < columns.count(); ++c) {
        if (used[size_t(c)])
            continue;
        // Columns with neither text nor lines are not written at all.
        if (const quint8 b = bordersOf(c, c))
            worksheet_write_blank(sheet, sheetRow, lxw_col_t(c), formats.of(nullptr, b));
    }
}

// The pictures of the first page (the letterhead logo), where they stood: at the sheet row
// of the flow row they start in.
void placeFirstPageImages(lxw_worksheet *sheet, const PreparedDocument &doc,
                          const std::vector<FlowRow> &rows, const std::vector<lxw_row_t> &rowOfFlow,
                          const SheetColumns &columns)
{
    if (doc.pages.empty())
        return;
    for (const ImageItem &img : doc.pages.front().images) {
        if (img.image >= doc.images.size())
            continue;
        const QByteArray &bytes = doc.images[img.image];
        // QBuffer needs a byte array it may change, while the document is const.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        // Asks for the size without decoding the picture. Data that yields no usable size is
        // skipped, which also keeps the scale below from dividing by zero.
        const QSize px = QImageReader(&buffer).size();
        if (!px.isValid() || px.width() <= 0 || px.height() <= 0)
            continue;
        lxw_row_t row = 0;
        // Rows come in page order, so the search ends with page 0. The last row that starts no
        // more than 0.5 mm below the picture's top wins; a picture above all rows goes to sheet
        // row 0.
        for (size_t i = 0; i < rows.size() && rows[i].page == 0; ++i) {
            if (rows[i].y <= img.y + 0.5f)
                row = rowOfFlow[i];
        }
        lxw_image_options options {};
        // The scale compares the box at 96 dots per inch with the pixels of the picture: 40 mm are
        // 151 dots, so a picture 300 pixels wide is scaled by 0.504.
        options.x_scale = (img.w / 25.4 * 96) / px.width();
        options.y_scale = (img.h / 25.4 * 96) / px.height();
        options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        worksheet_insert_image_buffer_opt(
            sheet, row, lxw_col_t(columns.of(img.x)),
            reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
            &options);
    }
}

} // namespace

bool exportXlsx(const PreparedDocument &doc, const QString &path, QString *error)
{
    Workbook book(path);
    if (!book.get()) {
        if (error)
            *error = QStringLiteral("File Excel tidak dapat dibuat");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), nullptr);
    // Repeated headings and footers are left out, so that the pages join into one continuous
    // table.
    const std::vector<FlowRow> rows = flowRows(doc, true);
    const SheetColumns columns = sheetColumns(doc, rows);
    for (int c = 0; c < columns.count(); ++c) {
        // Excel measures columns in widths of "0" of the default font, about 1.9 mm.
        worksheet_set_column(
            sheet, lxw_col_t(c), lxw_col_t(c),
            std::max(1.0, double(columns.end(c) - columns.starts[size_t(c)]) / 1.9), nullptr);
    }

    CellFormats formats(doc, book.get());
    // A page's frame lines are collected when its first row is written and then kept for its other
    // rows.
    std::vector<std::unique_ptr<PageEdges>> pageEdges(doc.pages.size());
    std::vector<lxw_row_t> rowOfFlow;
    for (const FlowRow &r : rows) {
        const lxw_row_t sheetRow = lxw_row_t(rowOfFlow.size());
        rowOfFlow.push_back(sheetRow);
        auto &edges = pageEdges[size_t(r.page)];
        if (!edges)
            edges = std::make_unique<PageEdges>(doc.pages[size_t(r.page)]);
        writeSheetRow(sheet, sheetRow, r, columns, *edges, formats);
    }
    placeFirstPageImages(sheet, doc, rows, rowOfFlow, columns);

    // Closed by hand rather than by the destructor, because an error in writing the file shows up
    // only in this result.
    const lxw_error e = book.close();
    if (e != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    return true;
}

} // namespace lumbara::printing
