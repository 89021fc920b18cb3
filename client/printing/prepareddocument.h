#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace lumbara::printing {

// A font as the report describes it; QFont is built only where something is drawn or measured.
struct FontSpec
{
    QString family = QStringLiteral("Arial");
    float pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec &) const = default;
    QFont toFont() const;
};

// Flags of a text item. Alignment is kept in our own bits so that the saved file does not
// depend on Qt's enum values.
enum TextFlag : quint16 {
    AlignLeft = 0x0000,
    AlignRight = 0x0001,
    AlignHCenter = 0x0002,
    HorizontalMask = 0x0003,
    AlignTop = 0x0000,
    AlignBottom = 0x0004,
    AlignVCenter = 0x0008,
    VerticalMask = 0x000c,
    WordWrap = 0x0010,
    // Printed by a band that repeats on every page (page header and footer, repeated column
    // heads): exports that flow the report as one table keep only its first appearance.
    Repeated = 0x0020,
    // The value was a number; `number` holds it so that spreadsheets get a number cell.
    HasNumber = 0x0040,
    MoneyNumber = 0x0080,
    GroupedNumber = 0x0100,
    // Printed by a detail band (or the body of a cross-table): the spreadsheet export takes
    // its columns from these.
    TableCell = 0x0200,
};

// The characters of a document's texts, kept together in large blocks that never move once
// written: a long report holds one allocation per block rather than one per text.
class TextStore
{
public:
    QStringView keep(QStringView text);
    qint64 bytes() const { return m_bytes; }

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_open = nullptr; // the block short texts are added to
    qsizetype m_used = 0; // characters written in it
    qint64 m_bytes = 0;
};

// Everything on a page is positioned in millimetres from the paper's top-left corner.
struct TextItem
{
    float x = 0, y = 0, w = 0, h = 0;
    double number = 0;
    // The characters, in the text store of the document the item belongs to.
    const char16_t *chars = nullptr;
    quint32 size = 0;
    quint16 font = 0;
    quint16 flags = 0;

    QStringView text() const { return QStringView(chars, qsizetype(size)); }
    bool operator==(const TextItem &o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h && number == o.number && font == o.font
            && flags == o.flags && text() == o.text();
    }
    int hAlign() const { return flags & HorizontalMask; }
    int vAlign() const { return flags & VerticalMask; }
};

struct LineItem
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float width = 0.2f; // mm
    quint32 color = 0xff000000;
    bool operator==(const LineItem &) const = default;
};

struct FillItem
{
    float x = 0, y = 0, w = 0, h = 0;
    quint32 color = 0xffffffff;
    bool operator==(const FillItem &) const = default;
};

struct ImageItem
{
    float x = 0, y = 0, w = 0, h = 0;
    quint32 image = 0; // index into PreparedDocument::images
    quint16 flags = 0;
    bool operator==(const ImageItem &) const = default;
};

struct PreparedPage
{
    float width = 210, height = 297;
    std::vector<FillItem> fills;
    std::vector<ImageItem> images;
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    bool operator==(const PreparedPage &) const = default;
};

struct OutlineEntry
{
    QString title;
    int level = 0;
    int page = 0;
    float y = 0;
    bool operator==(const OutlineEntry &) const = default;
};

struct SearchHit
{
    int page = 0;
    int text = 0;
    bool operator==(const SearchHit &) const = default;
};

// The result of preparing a report: what every output (screen, printer, PDF, RTF, Excel)
// draws from. It can be saved and opened again without the data it came from.
class PreparedDocument
{
public:
    QString title;
    float marginLeft = 5, marginTop = 5, marginRight = 5, marginBottom = 5;
    std::vector<FontSpec> fonts;
    std::vector<QByteArray> images; // encoded (JPEG, PNG ...), each stored once
    std::vector<PreparedPage> pages;
    std::vector<OutlineEntry> outline;

    bool operator==(const PreparedDocument &o) const;

    int pageCount() const { return int(pages.size()); }
    // Gives the item the text, kept in this document's store (copies of the document share it).
    void setText(TextItem &item, QStringView text);
    int fontIndex(const FontSpec &font);
    int imageIndex(const QByteArray &bytes);

    bool save(const QString &path, QString *error = nullptr) const;
    static std::optional<PreparedDocument> load(const QString &path, QString *error = nullptr);
    QByteArray toBytes() const;
    static std::optional<PreparedDocument> fromBytes(const QByteArray &bytes,
                                                     QString *error = nullptr);

    // Case-blind substring search over the texts, in page order.
    std::vector<SearchHit> find(const QString &needle) const;

    // A readable listing of every page, one item per line (positions to 0.1 mm); the tests
    // compare it with the expected listing. Without lines, each page only counts its lines.
    QString dump(bool withLines = true) const;

    // Approximate memory held by the pages, for the benchmark.
    qint64 approximateBytes() const;

private:
    QHash<QByteArray, int> m_imageLookup;
    std::shared_ptr<TextStore> m_texts = std::make_shared<TextStore>();
};

} // namespace lumbara::printing
