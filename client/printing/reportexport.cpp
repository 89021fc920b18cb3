#include "printing/reportexport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace lumbara::printing {

std::vector<FlowRow> flowRows(const PreparedDocument &doc, bool skipRepeated)
{
    std::vector<FlowRow> rows;
    for (int p = 0; p < doc.pageCount(); ++p) {
        std::vector<const TextItem *> texts;
        for (const TextItem &t : doc.pages[size_t(p)].texts) {
            if (!(skipRepeated && (t.flags & Repeated)))
                texts.push_back(&t);
        }
        std::stable_sort(texts.begin(), texts.end(), [](const TextItem *a, const TextItem *b) {
            return std::tie(a->y, a->x) < std::tie(b->y, b->x);
        });
        for (const TextItem *t : texts) {
            // Texts of one band line share their top edge; a little tolerance absorbs
            // rounding.
            if (rows.empty() || rows.back().page != p || std::fabs(rows.back().y - t->y) > 0.3f)
                rows.push_back({p, t->y, 0, {}});
            rows.back().texts.push_back(t);
            rows.back().height = std::max(rows.back().height, t->h);
        }
        for (size_t i = rows.size(); i-- > 0 && rows[i].page == p;) {
            std::sort(rows[i].texts.begin(), rows[i].texts.end(),
                      [](const TextItem *a, const TextItem *b) { return a->x < b->x; });
        }
    }
    return rows;
}

namespace {

int twips(double mm)
{
    return int(std::lround(mm * 1440 / 25.4));
}

void appendRtfText(QByteArray &out, const QString &text)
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
    QStringList families;
    for (const FontSpec &f : doc.fonts) {
        if (!families.contains(f.family))
            families << f.family;
    }
    if (families.isEmpty())
        families << QStringLiteral("Arial");
    for (int i = 0; i < families.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fswiss ";
        appendRtfText(out, families[i]);
        out += ";}";
    }
    out += "}\n";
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
        if (row.page != page) {
            out += "\\page\n";
            page = row.page;
            previousBottom = doc.marginTop;
        }
        out += "\\pard\\plain";
        const float gap = row.y - previousBottom;
        if (gap > 0.3f)
            out += "\\sb" + QByteArray::number(twips(gap));
        previousBottom = row.y + row.height;
        // Tab stops: one per text, where its alignment anchors it.
        QByteArray tabs, body;
        int lastStop = 0;
        for (const TextItem *t : row.texts) {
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
            body += "{\\f" + QByteArray::number(std::max(0, int(families.indexOf(f.family))))
                + "\\fs" + QByteArray::number(int(std::lround(f.pointSize * 2)));
            if (f.bold)
                body += "\\b";
            if (f.italic)
                body += "\\i";
            if (f.underline)
                body += "\\ul";
            body += ' ';
            appendRtfText(body, t->text);
            body += '}';
        }
        out += tabs + ' ' + body + "\\par\n";
    }
    out += "}\n";
    return out;
}

bool exportRtf(const PreparedDocument &doc, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toRtf(doc)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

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

bool exportXlsx(const PreparedDocument &doc, const QString &path, QString *error)
{
    Workbook book(path);
    if (!book.get()) {
        if (error)
            *error = QStringLiteral("File Excel tidak dapat dibuat");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), nullptr);
    const auto rows = flowRows(doc, true);

    // Columns: the left edges of cells that start on at least two rows (table columns do; a
    // page number or a signature does not), joined when closer than 1 mm.
    std::map<int, int> rowsStartingAt; // left edge in 0.1 mm -> rows
    for (const FlowRow &r : rows) {
        std::vector<int> seen;
        for (const TextItem *t : r.texts)
            seen.push_back(int(std::lround(t->x * 10)));
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (int x : seen)
            ++rowsStartingAt[x];
    }
    std::vector<float> columns;
    for (const auto &[x, count] : rowsStartingAt) {
        const float mm = x / 10.0f;
        if ((count >= 2 || rows.size() < 3) && (columns.empty() || mm - columns.back() >= 1.0f))
            columns.push_back(mm);
    }
    if (columns.empty())
        columns.push_back(rowsStartingAt.empty() ? 0.0f : rowsStartingAt.begin()->first / 10.0f);
    auto columnOf = [&](float x) {
        auto it = std::upper_bound(columns.begin(), columns.end(), x + 0.999f);
        return std::max(0, int(it - columns.begin()) - 1);
    };
    const float pageRight = doc.pages.empty() ? 205 : doc.pages.front().width - doc.marginRight;
    for (size_t c = 0; c < columns.size(); ++c) {
        const float next = c + 1 < columns.size() ? columns[c + 1] : pageRight;
        // Excel measures columns in widths of "0" of the default font, about 1.9 mm.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::max(1.0, double(next - columns[c]) / 1.9), nullptr);
    }

    std::map<std::tuple<int, quint16>, lxw_format *> formats;
    auto formatFor = [&](const TextItem &t) {
        const quint16 keyFlags
            = t.flags & (HorizontalMask | WordWrap | HasNumber | MoneyNumber | GroupedNumber);
        auto &slot = formats[{t.font, keyFlags}];
        if (slot)
            return slot;
        lxw_format *f = workbook_add_format(book.get());
        const FontSpec &fontSpec = doc.fonts[t.font];
        const QByteArray family = fontSpec.family.toUtf8();
        format_set_font_name(f, family.constData());
        format_set_font_size(f, fontSpec.pointSize);
        if (fontSpec.bold)
            format_set_bold(f);
        if (fontSpec.italic)
            format_set_italic(f);
        if (fontSpec.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        switch (t.hAlign()) {
        case AlignRight:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        case AlignHCenter:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        default:
            format_set_align(f, LXW_ALIGN_LEFT);
        }
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (t.flags & WordWrap)
            format_set_text_wrap(f);
        if (t.flags & MoneyNumber)
            format_set_num_format(f, "\"Rp\"#,##0;\"Rp\"-#,##0");
        else if (t.flags & GroupedNumber)
            format_set_num_format(f, "#,##0");
        slot = f;
        return f;
    };

    lxw_row_t sheetRow = 0;
    std::vector<lxw_row_t> rowOfFlow;
    for (const FlowRow &r : rows) {
        rowOfFlow.push_back(sheetRow);
        worksheet_set_row(sheet, sheetRow, std::max(12.0, r.height * 72.0 / 25.4), nullptr);
        for (size_t i = 0; i < r.texts.size(); ++i) {
            const TextItem &t = *r.texts[i];
            const lxw_col_t col = lxw_col_t(columnOf(t.x));
            lxw_format *fmt = formatFor(t);
            // A centred or right-aligned text wider than its column (a heading) spans the
            // columns up to the next text of the row.
            int lastCol = columnOf(t.x + t.w - 1.0f);
            if (i + 1 < r.texts.size())
                lastCol = std::min(lastCol, columnOf(r.texts[i + 1]->x) - 1);
            const QByteArray text = t.text.toUtf8();
            if (t.hAlign() != AlignLeft && lastCol > int(col) && !(t.flags & HasNumber)) {
                worksheet_merge_range(sheet, sheetRow, col, sheetRow, lxw_col_t(lastCol),
                                      text.constData(), fmt);
            } else if (t.flags & HasNumber) {
                worksheet_write_number(sheet, sheetRow, col, t.number, fmt);
            } else {
                worksheet_write_string(sheet, sheetRow, col, text.constData(), fmt);
            }
        }
        ++sheetRow;
    }

    // Pictures of the first page (the letterhead logo) go where they stood.
    if (!doc.pages.empty()) {
        for (const ImageItem &img : doc.pages.front().images) {
            if (img.image >= doc.images.size())
                continue;
            const QByteArray &bytes = doc.images[img.image];
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            const QSize px = QImageReader(&buffer).size();
            if (!px.isValid() || px.width() <= 0 || px.height() <= 0)
                continue;
            lxw_row_t row = 0;
            for (size_t i = 0; i < rows.size() && rows[i].page == 0; ++i) {
                if (rows[i].y <= img.y + 0.5f)
                    row = rowOfFlow[i];
            }
            lxw_image_options options {};
            options.x_scale = (img.w / 25.4 * 96) / px.width();
            options.y_scale = (img.h / 25.4 * 96) / px.height();
            options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
            worksheet_insert_image_buffer_opt(
                sheet, row, lxw_col_t(columnOf(img.x)),
                reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
                &options);
        }
    }

    const lxw_error e = book.close();
    if (e != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    return true;
}

} // namespace lumbara::printing
