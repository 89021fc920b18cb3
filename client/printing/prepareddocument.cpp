/*
 * Holds a laid-out report in memory and converts it to and from a compact file. Saving writes the
 * fields in a fixed order to a raw stream, compresses that and puts a magic number and version in
 * front; loading mirrors the order, so a field added on one side must be added on the other and
 * the version raised. The characters of the texts live in a block store that copies of a document
 * share, and the items hold pointers into it. Texts and images refer to shared tables by index,
 * and loading checks those indexes before it hands a document out.
 */
#include "printing/prepareddocument.h"

#include "widgets/fonts.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace lumbara::printing {

namespace {

// QDataStream writes big-endian by default, so a file starts with the bytes 4c 4d 52 50. Together
// with the two version bytes the header is six bytes long, a length that fromBytes relies on.
constexpr quint32 kMagic = 0x4c4d5250; // "LMRP"
// fromBytes accepts exactly this number, so a change to the stream layout means raising it; older
// files are then refused instead of being misread.
constexpr quint16 kVersion = 1;

// pointSize is a float, and the stream's floating point precision decides whether it takes four or
// eight bytes. Writer and reader must therefore use the same precision when they come here.
QDataStream &operator<<(QDataStream &s, const FontSpec &f)
{
    return s << f.family << f.pointSize << f.bold << f.italic << f.underline;
}
QDataStream &operator>>(QDataStream &s, FontSpec &f)
{
    return s >> f.family >> f.pointSize >> f.bold >> f.italic >> f.underline;
}

// Writes the count as 32 bits and then leaves each item to the callback, which captures the stream
// itself. That is what lets a page nest the vectors of its own items.
template<typename T, typename Write>
void writeVector(QDataStream &s, const std::vector<T> &v, Write write)
{
    s << quint32(v.size());
    for (const T &item : v)
        write(item);
}

// Reads the count, sizes the vector and fills it in place. After a false return the vector may be
// partly filled, so the caller has to drop the whole result.
template<typename T, typename Read> bool readVector(QDataStream &s, std::vector<T> &v, Read read)
{
    quint32 n = 0;
    s >> n;
    // A damaged file must not make us reserve gigabytes.
    if (s.status() != QDataStream::Ok || n > 50'000'000)
        return false;
    v.resize(n);
    for (T &item : v) {
        read(item);
        // Checking after each item ends a truncated file at its first short read rather than
        // looping through the rest of a large count.
        if (s.status() != QDataStream::Ok)
            return false;
    }
    return true;
}

// Fixed notation with one decimal keeps the listing stable: 12.34 gives 12.3 and 5 gives 5.0.
QString mm(float v)
{
    return QString::number(double(v), 'f', 1);
}

// Builds one horizontal letter, one vertical letter and optional suffixes: AlignRight,
// AlignVCenter and WordWrap together (0x0019) give Rmw. Left and top are zero values, so they come
// out of the default branches.
QString alignCode(quint16 flags)
{
    QString code;
    switch (flags & HorizontalMask) {
    case AlignRight:
        code += QLatin1Char('R');
        break;
    case AlignHCenter:
        code += QLatin1Char('C');
        break;
    default:
        code += QLatin1Char('L');
    }
    switch (flags & VerticalMask) {
    case AlignBottom:
        code += QLatin1Char('b');
        break;
    case AlignVCenter:
        code += QLatin1Char('m');
        break;
    default:
        code += QLatin1Char('t');
    }
    if (flags & WordWrap)
        code += QLatin1Char('w');
    if (flags & Repeated)
        code += QLatin1Char('r');
    return code;
}

// Characters per block of the text store: about 40 pages of a dense list.
constexpr qsizetype kTextBlock = 16 * 1024;

} // namespace

// Copies the text and returns a view of the copy. When m_blocks grows it moves the pointers and
// not the arrays behind them, so views handed out earlier stay valid.
QStringView TextStore::keep(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return {};
    char16_t *at = nullptr;
    // The limit is 4096 characters. A shorter text that does not fit in the open block leaves at
    // most 4095 characters of it unused; sending long texts there too would waste more.
    if (n > kTextBlock / 4) {
        // A long text gets a block of its own; the open block stays open.
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(n)));
        m_bytes += qint64(n) * 2;
        at = m_blocks.back().get();
    } else {
        // A text must lie in one piece, so it is not split over two blocks. With 16000 of the
        // 16384 characters used, a text of 400 opens a new block and the last 384 stay unused.
        if (!m_open || kTextBlock - m_used < n) {
            m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(kTextBlock)));
            // Counts the full block, 32768 bytes, as soon as it is allocated: the total is memory
            // held, not text stored.
            m_bytes += qint64(kTextBlock) * 2;
            m_open = m_blocks.back().get();
            m_used = 0;
        }
        at = m_open + m_used;
        m_used += n;
    }
    std::copy(text.utf16(), text.utf16() + n, at);
    return QStringView(at, n);
}

// The item gets a pointer and a length, so it must not outlive the store. Giving an item a new
// text leaves the old characters in the store until the store itself is released.
void PreparedDocument::setText(TextItem &item, QStringView text)
{
    if (!m_texts) // a document moved from and written again
        m_texts = std::make_shared<TextStore>();
    const QStringView kept = m_texts->keep(text);
    item.chars = kept.utf16();
    item.size = quint32(kept.size());
}

QFont FontSpec::toFont() const
{
    // The file keeps the family the report named; what draws it is the face installed for it.
    QFont f(drawingFamily(family));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// The text store and the image lookup are left out. Texts are compared by their characters, so two
// documents with separate stores can be equal.
bool PreparedDocument::operator==(const PreparedDocument &o) const
{
    return title == o.title && marginLeft == o.marginLeft && marginTop == o.marginTop
        && marginRight == o.marginRight && marginBottom == o.marginBottom && fonts == o.fonts
        && images == o.images && pages == o.pages && outline == o.outline;
}

// Returns the index of an equal font or appends a new one. Existing entries keep their place, so
// indexes already stored in text items stay right.
int PreparedDocument::fontIndex(const FontSpec &font)
{
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font)
            return int(i);
    }
    fonts.push_back(font);
    return int(fonts.size() - 1);
}

// Looks the image up by content, so equal bytes held in different buffers share one entry.
int PreparedDocument::imageIndex(const QByteArray &bytes)
{
    // The images vector is public and loading fills it directly, so the lookup can lag behind. A
    // difference in count triggers the rebuild; replacing an entry in place would go unnoticed.
    if (m_imageLookup.size() != qsizetype(images.size())) {
        m_imageLookup.clear();
        for (size_t i = 0; i < images.size(); ++i)
            m_imageLookup.insert(images[i], int(i));
    }
    auto it = m_imageLookup.constFind(bytes);
    if (it != m_imageLookup.constEnd())
        return it.value();
    images.push_back(bytes);
    m_imageLookup.insert(bytes, int(images.size() - 1));
    return int(images.size() - 1);
}

QByteArray PreparedDocument::toBytes() const
{
    QByteArray raw;
    {
        QDataStream s(&raw, QIODevice::WriteOnly);
        // Fixes how Qt encodes strings and byte arrays, whatever Qt release is running. It must
        // match the version set in fromBytes.
        s.setVersion(QDataStream::Qt_6_0);
        // Positions are floats in memory, so four bytes lose nothing; the stream's default would
        // spend eight on each.
        s.setFloatingPointPrecision(QDataStream::SinglePrecision);
        s << title << marginLeft << marginTop << marginRight << marginBottom;
        writeVector(s, fonts, [&](const FontSpec &f) { s << f; });
        writeVector(s, images, [&](const QByteArray &b) { s << b; });
        writeVector(s, pages, [&](const PreparedPage &p) {
            s << p.width << p.height;
            writeVector(s, p.fills,
                        [&](const FillItem &f) { s << f.x << f.y << f.w << f.h << f.color; });
            writeVector(s, p.images, [&](const ImageItem &i) {
                s << i.x << i.y << i.w << i.h << i.image << i.flags;
            });
            writeVector(s, p.texts, [&](const TextItem &t) {
                s << t.x << t.y << t.w << t.h << t.text().toString() << t.font << t.flags;
                // The number is written as a double whatever the float precision.
                if (t.flags & HasNumber) {
                    // A float holds about seven digits: 123456789.01 would come back as 123456792.
                    // The precision has to be set back afterwards because the next item starts
                    // with floats again.
                    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
                    s << t.number;
                    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
                }
            });
            writeVector(s, p.lines, [&](const LineItem &l) {
                s << l.x1 << l.y1 << l.x2 << l.y2 << l.width << l.color;
            });
        });
        writeVector(s, outline, [&](const OutlineEntry &e) {
            // The casts pin level and page to 32 bits in the file, matching the two locals that
            // read them.
            s << e.title << qint32(e.level) << qint32(e.page) << e.y;
        });
    }
    QByteArray out;
    QDataStream head(&out, QIODevice::WriteOnly);
    // The header stays outside the compression, so a foreign file or another version is recognised
    // before anything is unpacked.
    head << kMagic << kVersion;
    out.append(qCompress(raw));
    return out;
}

// Checks the magic, the version, the decompression, the structure and then the references. The
// first failure sets the error, if one is wanted, and returns nothing, so no half-read document
// gets out.
std::optional<PreparedDocument> PreparedDocument::fromBytes(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<PreparedDocument> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QDataStream head(bytes);
    quint32 magic = 0;
    quint16 version = 0;
    // Input that is too short leaves zero in the value that could not be read, and zero matches
    // neither constant. An empty file is therefore refused as not being a report.
    head >> magic >> version;
    if (magic != kMagic)
        return fail(QStringLiteral("Bukan file laporan"));
    if (version != kVersion)
        return fail(QStringLiteral("Versi file laporan tidak dikenal"));
    // Skips four bytes of magic and two of version. qUncompress returns an empty array for data it
    // cannot unpack.
    const QByteArray raw = qUncompress(bytes.mid(6));
    if (raw.isEmpty())
        return fail(QStringLiteral("File laporan rusak"));

    PreparedDocument d;
    QDataStream s(raw);
    s.setVersion(QDataStream::Qt_6_0);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    s >> d.title >> d.marginLeft >> d.marginTop >> d.marginRight >> d.marginBottom;
    bool ok
        = readVector(s, d.fonts, [&](FontSpec &f) { s >> f; })
        && readVector(s, d.images, [&](QByteArray &b) { s >> b; })
        && readVector(
              s, d.pages,
              [&](PreparedPage &p) {
                  s >> p.width >> p.height;
                  bool inner
                      = readVector(s, p.fills,
                                   [&](FillItem &f) { s >> f.x >> f.y >> f.w >> f.h >> f.color; })
                      && readVector(s, p.images,
                                    [&](ImageItem &i) {
                                        s >> i.x >> i.y >> i.w >> i.h >> i.image >> i.flags;
                                    })
                      && readVector(
                            s, p.texts,
                            [&](TextItem &t) {
                                QString text;
                                s >> t.x >> t.y >> t.w >> t.h >> text >> t.font >> t.flags;
                                // The characters go into the store of d. Returning d moves the
                                // shared pointer to that store, so the item's pointer stays valid.
                                d.setText(t, text);
                                if (t.flags & HasNumber) {
                                    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
                                    s >> t.number;
                                    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
                                }
                            })
                      && readVector(s, p.lines, [&](LineItem &l) {
                             s >> l.x1 >> l.y1 >> l.x2 >> l.y2 >> l.width >> l.color;
                         });
                  // The outer readVector judges a page by the stream's status alone. A refused
                  // count leaves the stream Ok, so the failure has to be recorded here or reading
                  // would go on at the wrong place.
                  if (!inner)
                      s.setStatus(QDataStream::ReadCorruptData);
              })
        && readVector(s, d.outline, [&](OutlineEntry &e) {
               qint32 level = 0, page = 0;
               s >> e.title >> level >> page >> e.y;
               e.level = level;
               e.page = page;
           });
    if (!ok)
        return fail(QStringLiteral("File laporan rusak"));
    // References must point inside the document, or drawing it would read past the tables.
    for (const PreparedPage &p : d.pages) {
        for (const TextItem &t : p.texts)
            if (t.font >= d.fonts.size())
                return fail(QStringLiteral("File laporan rusak"));
        for (const ImageItem &i : p.images)
            if (i.image >= d.images.size())
                return fail(QStringLiteral("File laporan rusak"));
    }
    return d;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failure part way
// leaves an earlier file at this path as it was.
bool PreparedDocument::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toBytes()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<PreparedDocument> PreparedDocument::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromBytes(file.readAll(), error);
}

// An empty needle gives no hits, since it would otherwise match every text. A text that holds the
// needle several times gives one hit, whose indexes count from zero.
std::vector<SearchHit> PreparedDocument::find(const QString &needle) const
{
    std::vector<SearchHit> hits;
    if (needle.isEmpty())
        return hits;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto &texts = pages[p].texts;
        for (size_t t = 0; t < texts.size(); ++t) {
            if (texts[t].text().contains(needle, Qt::CaseInsensitive))
                hits.push_back({int(p), int(t)});
        }
    }
    return hits;
}

// Pages are numbered from one, as a reader counts them, while fonts and images keep the zero-based
// indexes by which the items refer to them.
QString PreparedDocument::dump(bool withLines) const
{
    QString out;
    QTextStream ts(&out);
    ts << "document \"" << title << "\" pages " << pages.size() << "\n";
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FontSpec &f = fonts[i];
        ts << "font " << i << ' ' << f.family << ' ' << f.pointSize << (f.bold ? " bold" : "")
           << (f.italic ? " italic" : "") << (f.underline ? " underline" : "") << "\n";
    }
    for (const OutlineEntry &e : outline)
        ts << "outline " << e.level << " page " << e.page + 1 << " y " << mm(e.y) << " \""
           << e.title << "\"\n";
    for (size_t p = 0; p < pages.size(); ++p) {
        const PreparedPage &page = pages[p];
        ts << "page " << p + 1 << ' ' << mm(page.width) << 'x' << mm(page.height) << "\n";
        for (const FillItem &f : page.fills)
            ts << "  fill " << mm(f.x) << ',' << mm(f.y) << ' ' << mm(f.w) << 'x' << mm(f.h) << " #"
               << QString::number(f.color, 16) << "\n";
        for (const ImageItem &i : page.images)
            ts << "  image " << i.image << ' ' << mm(i.x) << ',' << mm(i.y) << ' ' << mm(i.w) << 'x'
               << mm(i.h) << "\n";
        for (const TextItem &t : page.texts) {
            ts << "  text " << mm(t.x) << ',' << mm(t.y) << ' ' << mm(t.w) << 'x' << mm(t.h) << " f"
               << t.font << ' ' << alignCode(t.flags) << " \"" << t.text() << '"';
            // Fifteen digits hide the binary tail of a double: 0.1 + 0.2 prints as 0.3.
            if (t.flags & HasNumber)
                ts << " =" << QString::number(t.number, 'g', 15);
            ts << "\n";
        }
        if (!withLines) {
            ts << "  lines " << page.lines.size() << "\n";
            continue;
        }
        for (const LineItem &l : page.lines)
            ts << "  line " << mm(l.x1) << ',' << mm(l.y1) << ' ' << mm(l.x2) << ',' << mm(l.y2)
               << " w" << mm(l.width) << "\n";
    }
    return out;
}

// Uses capacity rather than size, to count memory held and not memory filled. Fonts and outline
// are left out, and copies that share a text store each count it in full.
qint64 PreparedDocument::approximateBytes() const
{
    qint64 bytes = 0;
    for (const QByteArray &b : images)
        bytes += b.size();
    for (const PreparedPage &p : pages) {
        bytes += sizeof(PreparedPage);
        bytes += qint64(p.fills.capacity() * sizeof(FillItem));
        bytes += qint64(p.images.capacity() * sizeof(ImageItem));
        bytes += qint64(p.lines.capacity() * sizeof(LineItem));
        bytes += qint64(p.texts.capacity() * sizeof(TextItem));
    }
    return bytes + (m_texts ? m_texts->bytes() : 0);
}

} // namespace lumbara::printing
