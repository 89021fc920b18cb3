#pragma once

#include "printing/prepareddocument.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace lumbara::printing {

class ReportDataSource;

enum class Align { Left, Right, Center };
enum class VAlign { Top, Middle, Bottom };

// Paper and margins in millimetres; the paper size is as it lies (landscape = wider).
struct PageSetup
{
    QSizeF paper {210, 297};
    double left = 5, top = 5, right = 5, bottom = 5;

    static PageSetup a4Portrait(double margin = 5);
    static PageSetup a4Landscape(double margin = 5);
    static PageSetup receipt95x140(double margin = 5);
    static PageSetup folio330x210(double margin = 5);

    double printableWidth() const { return paper.width() - left - right; }
    bool operator==(const PageSetup &) const = default;
};

struct Frame
{
    bool left = false, top = false, right = false, bottom = false;
    float width = 0.2f; // mm
    bool any() const { return left || top || right || bottom; }
};

// A text box of a band. `text` is literal text in which [name] is replaced when printed:
//   [field] or [source.field]      a field of the band's row / of a one-row source
//   [Line#] [Page#] [TotalPages#]  running line number, page number, page count
//   [Date] [Time]                  today (Report::setToday), now
//   [SUM(field)] or [name]         a sum over the detail lines (see ReportTemplate::addSum);
//                                  in a group footer over the group, in the page footer over
//                                  the page, elsewhere over the report so far
//   [other]                        a variable answered by the window
// A piece may carry its own display format: [tgl|dd-mm-yy]; otherwise the cell's applies.
// "[[" prints a literal "[".
struct Cell
{
    QRectF rect; // mm, from the band's top-left corner (the left margin)
    QString text;
    QString displayFormat;
    Align hAlign = Align::Left;
    VAlign vAlign = VAlign::Top;
    FontSpec font;
    Frame frame;
    QColor fill;
    bool wrap = false;
    bool suppressRepeated = false;

    Cell &right() { return hAlign = Align::Right, *this; }
    Cell &center() { return hAlign = Align::Center, *this; }
    Cell &middle() { return vAlign = VAlign::Middle, *this; }
    Cell &bottom() { return vAlign = VAlign::Bottom, *this; }
    Cell &bold(bool on = true) { return font.bold = on, *this; }
    Cell &italic(bool on = true) { return font.italic = on, *this; }
    Cell &underline(bool on = true) { return font.underline = on, *this; }
    Cell &size(float points) { return font.pointSize = points, *this; }
    Cell &family(const QString &name) { return font.family = name, *this; }
    Cell &withFont(const FontSpec &f) { return font = f, *this; }
    Cell &format(const QString &f) { return displayFormat = f, *this; }
    Cell &money();
    Cell &framed(float width = 0.2f) { return frame = {true, true, true, true, width}, *this; }
    Cell &sides(bool l, bool t, bool r, bool b, float width = 0.2f)
    {
        return frame = {l, t, r, b, width}, *this;
    }
    Cell &background(const QColor &c) { return fill = c, *this; }
    // Long text wraps at word boundaries and the band grows to hold it.
    Cell &wrapped() { return wrap = true, *this; }
    // Leaves the cell blank when its text equals the line above (on the same page and group).
    Cell &suppressRepeats() { return suppressRepeated = true, *this; }
};

// A picture from bytes: a fixed image, or the first non-empty of some fields (bytea logos).
struct ImageCell
{
    QRectF rect;
    QStringList fields; // "source.field" or "field"
    QByteArray data;
    bool keepAspect = true;
};

struct LineShape
{
    QPointF from, to; // mm, from the band's top-left corner
    float width = 0.2f;
};

enum class BandKind {
    PageHeader, // top of every page
    ReportHeader, // once, at the start
    ColumnHeader, // after the report header, repeated at the top of following pages
    GroupHeader, // when the group's key changes
    Detail, // once per row of the main source
    GroupFooter, // after the group's last row
    ReportFooter, // once, after the last row
    PageFooter, // bottom of every page
};

class Band
{
public:
    Band(BandKind kind, double height, int group = -1)
        : kind(kind)
        , group(group)
        , height(height)
    { }

    BandKind kind;
    int group;
    double height;
    std::deque<Cell> cells;
    std::vector<ImageCell> images;
    std::vector<LineShape> lines;

    Cell &text(double x, double y, double w, double h, const QString &text);
    ImageCell &image(double x, double y, double w, double h, const QStringList &fields);
    ImageCell &image(double x, double y, double w, double h, const QByteArray &data);
    void line(double x1, double y1, double x2, double y2, float width = 0.2f);
};

struct Group
{
    QString keyField;
    bool startNewPage = false;
    // Entry of the outline for each group, e.g. "[noinduk] [nama]"; none when empty.
    QString outlineText;
};

// A cross-table: one line per distinct combination of the row fields and one column per
// distinct value of the column field, both in the order the rows arrive. Columns that do not
// fit the page continue on following pages, with the row headings repeated.
struct CrossTab
{
    enum Aggregate { Sum, First };
    struct RowHeading
    {
        QString field;
        QString title;
        double width = 25;
        Align align = Align::Left;
        QString displayFormat;
    };

    QString source; // empty: the report's main source
    std::vector<RowHeading> rowHeadings;
    QString columnField;
    QString columnTitle;
    QString columnFormat;
    double columnWidth = 22;
    QString valueField;
    Aggregate aggregate = Sum;
    QString valueFormat;
    Align valueAlign = Align::Right;
    double rowHeight = 5;
    double headingHeight = 5;
    FontSpec font;
    FontSpec headingFont {QStringLiteral("Arial"), 8, true};
    float frameWidth = 0.2f;
};

// Read access to the current detail row for sums computed from several fields.
class RowView
{
public:
    RowView(const ReportDataSource *source, int row, QHash<QString, int> *fieldCache)
        : m_source(source)
        , m_row(row)
        , m_cache(fieldCache)
    { }
    QVariant value(const QString &field) const;
    double number(const QString &field) const { return value(field).toDouble(); }

private:
    const ReportDataSource *m_source;
    int m_row;
    QHash<QString, int> *m_cache;
};

// The layout of a report, built in code by the window that owns it.
class ReportTemplate
{
public:
    QString title;
    PageSetup page = PageSetup::a4Portrait();
    // Name of the source whose rows drive the detail band and groups ("" by default).
    QString mainSource;

    Band &addBand(BandKind kind, double height);
    // Groups nest in the order they are added; returns the group's index.
    int addGroup(const QString &keyField, bool startNewPage = false,
                 const QString &outlineText = {});
    Band &addGroupHeader(int group, double height);
    Band &addGroupFooter(int group, double height);
    void setCrossTab(const CrossTab &table) { crossTab = table; }
    // A named sum over the detail lines computed from the row, usable as [name].
    void addSum(const QString &name, std::function<double(const RowView &)> value);

    double printableWidth() const { return page.printableWidth(); }

    std::deque<Band> bands;
    std::vector<Group> groups;
    std::optional<CrossTab> crossTab;
    struct NamedSum
    {
        QString name;
        std::function<double(const RowView &)> value;
    };
    std::vector<NamedSum> sums;
};

} // namespace lumbara::printing
