/*
 * Reads the first worksheet of an Excel file and hands the cells of a chosen range of columns to a
 * callback, one non-empty row at a time. The first bytes of the file choose between FreeXL for
 * .xls and libzip with a streaming XML reader for .xlsx; both paths end in the same WorkbookCell
 * values. Failures come back as a text for the user, and an empty text means success. A failure
 * can come after some rows were delivered, so a caller that wants all or nothing must hold the
 * rows until the result is known.
 */
#include "people/workbookreader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <limits>
#include <memory>

namespace lumbara {

const QString kWorkbookStopped = QStringLiteral("Pembacaan File Excel Dibatalkan");

namespace {

const QString kNotWorkbook = QStringLiteral("File Bukan File Excel Yang Dapat Dibaca");
const QString kCannotOpen = QStringLiteral("File Tidak Dapat Dibuka");
const QString kLocked = QStringLiteral("File Excel Terkunci Dengan Kata Sandi");
const QString kNoSheet = QStringLiteral("File Excel Tidak Memiliki Lembar Kerja");

// The shift turns bytes into whole megabytes, rounding down: 67108864 becomes 64.
QString tooBig(const QString &what, qint64 limit)
{
    return QStringLiteral("File Excel Terlalu Besar: %1 melebihi %2 MB").arg(what).arg(limit >> 20);
}

// Rows beyond this are no worksheet a spreadsheet program makes.
constexpr int kMaxRows = 1048576;
// The small parts (workbook, relations, styles) are read whole, up to this.
constexpr qint64 kSmallPartBytes = qint64(16) << 20;
// How often (in rows) the progress is told.
constexpr int kProgressRows = 256;

// ---- .xls ------------------------------------------------------------------------------------

QDate dateFromIsoText(const char *text)
{
    // FreeXL gives dates as "YYYY-MM-DD" and date-times as "YYYY-MM-DD HH:MM:SS".
    return QDate::fromString(QString::fromUtf8(text).left(10), Qt::ISODate);
}

// Cell types without a case of their own fall to the default and leave the cell as constructed,
// which the row loop counts as empty.
WorkbookCell xlsCell(const void *handle, unsigned int r, unsigned short c)
{
    WorkbookCell cell;
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) {
        cell.kind = WorkbookCell::Error;
        cell.text = QStringLiteral("?");
        return cell;
    }
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = WorkbookCell::Number;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = WorkbookCell::Number;
        cell.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = WorkbookCell::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        cell.kind = WorkbookCell::Date;
        cell.date = dateFromIsoText(value.value.text_value);
        // A date that cannot be parsed is turned into an error cell that keeps the original text,
        // so it is not lost as an empty value.
        if (!cell.date.isValid()) {
            cell.kind = WorkbookCell::Error;
            cell.text = QString::fromUtf8(value.value.text_value);
        }
        break;
    case FREEXL_CELL_TIME:
        // A time of day alone is no date.
        cell.kind = WorkbookCell::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    default:
        break;
    }
    return cell;
}

QString readXls(const QString &path, const SheetWindow &window, const SheetRowSink &sink,
                const ReadProgress &progress, const WorkbookLimits &limits)
{
    // FreeXL holds the whole file while it is read.
    if (QFileInfo(path).size() > limits.sheetBytes)
        return tooBig(QStringLiteral("file"), limits.sheetBytes);
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        // FreeXL can set the handle even when opening fails, and it still has to be closed then.
        // The closer below takes over only after a successful open.
        if (handle)
            freexl_close(handle);
        return kNotWorkbook;
    }
    // From here on each return closes the workbook through this owner.
    const std::unique_ptr<const void, int (*)(const void *)> closer(handle, freexl_close);
    unsigned int info = 0;
    // Asked before any sheet is touched, so a password-protected file gets its own message instead
    // of the general one.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        return kLocked;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return kNoSheet;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return kNotWorkbook;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK || rows > kMaxRows)
        return kNotWorkbook;
    // One vector is refilled for each row. Its index counts from the window's first column, not
    // from column A.
    QVector<WorkbookCell> cells(window.columnCount);
    // The window counts rows from 1 and FreeXL from 0: firstRow 5 starts at r = 4, and the sink is
    // told 5 again. A firstRow of 0 or less starts at the top.
    for (unsigned int r = unsigned(qMax(window.firstRow, 1) - 1); r < rows; ++r) {
        // The callback is asked at rows 0, 256, 512 and so on; a false answer stops the reading.
        if (progress && r % kProgressRows == 0 && !progress(r, rows))
            return kWorkbookStopped;
        bool any = false;
        for (int i = 0; i < window.columnCount; ++i) {
            const int c = window.firstColumn + i;
            // Columns of the window beyond the sheet's width are filled as empty instead of being
            // asked of FreeXL, so the sink gets columnCount cells whatever the sheet's width.
            cells[i] = c < columns ? xlsCell(handle, r, (unsigned short)c) : WorkbookCell();
            any = any || cells[i].kind != WorkbookCell::Empty;
        }
        // Blank rows are not reported, so the row numbers the sink sees can jump.
        if (any && !sink(int(r) + 1, cells))
            return kWorkbookStopped;
    }
    return {};
}

// ---- .xlsx -----------------------------------------------------------------------------------

class ZipArchive
{
public:
    explicit ZipArchive(const QString &path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    ~ZipArchive()
    {
        // Discarding closes the archive without writing anything back, which fits one opened for
        // reading only.
        if (m_zip)
            zip_discard(m_zip);
    }
    // A copy would hold the same archive handle, and the second destructor would discard it again.
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    zip_t *handle() const { return m_zip; }
    // The part's index, or -1 when it is missing.
    zip_int64_t find(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0);
    }
    // The size the archive gives for the part unpacked; -1 when it gives none.
    qint64 declaredSize(zip_int64_t index) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return -1;
        // A size too large for qint64 counts as not given. The -1 passes the callers' early size
        // checks, and the limit is then enforced by ZipPartDevice while unpacking.
        return st.size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? -1 : qint64(st.size);
    }
    // A small part whole; false when it is missing, cannot be read or is larger than it may be.
    bool read(const QString &name, QByteArray *bytes) const;

private:
    zip_t *m_zip = nullptr;
};

// A part of the archive as a device, unpacked as it is read: it refuses to give more than
// `limit` bytes (whatever the archive declared), so a part that unpacks to far more than the
// file suggests costs no more than the limit.
class ZipPartDevice : public QIODevice
{
public:
    ZipPartDevice(const ZipArchive &zip, zip_int64_t index, qint64 limit)
        : m_limit(limit)
    {
        m_file = zip_fopen_index(zip.handle(), zip_uint64_t(index), 0);
        // The device is opened only if the part could be, so isOpen() tells the caller whether
        // there is anything to read.
        if (m_file)
            open(QIODevice::ReadOnly);
    }
    ~ZipPartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    // Being sequential, the device offers no seeking and no size; its readers go on until the data
    // ends.
    bool isSequential() const override { return true; }
    bool overLimit() const { return m_overLimit; }
    bool failed() const { return m_failed; }
    qint64 unpacked() const { return m_read; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_file || m_overLimit || m_failed)
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        // Bytes are counted after unpacking and before they are handed on. With a limit of 100 and
        // pieces of 64, the first piece is given out; the second brings the count to 128 and is
        // refused. Both flags stay set, so later reads fail too.
        m_read += got;
        if (m_read > m_limit) {
            m_overLimit = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file = nullptr;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_overLimit = false;
    bool m_failed = false;
};

bool ZipArchive::read(const QString &name, QByteArray *bytes) const
{
    const zip_int64_t index = find(name);
    if (index < 0)
        return false;
    ZipPartDevice part(*this, index, kSmallPartBytes);
    if (!part.isOpen())
        return false;
    *bytes = part.readAll();
    // readAll returns whatever it got before a failure and does not report one, so the flags have
    // to be asked. On false, the bytes may hold a truncated part.
    return !part.overLimit() && !part.failed();
}

// Text of the <t> elements inside the current element (a shared string, an inline string),
// leaving out the phonetic runs; the reader ends on the element's end.
QString collectText(QXmlStreamReader &xml)
{
    QString text;
    // The name of the element the reader stands on ("si" or "is") is kept to recognise its end.
    // Text inside is joined across several <t>, since a string with mixed formatting is split into
    // runs.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Phonetic guides carry <t> elements of their own; while the depth is above 0 they are
            // passed over, or the reading aid would be mixed into the text.
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

bool isDateFormatCode(QString code)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    // Quoted text, bracketed parts, escaped characters and the padding marks go first, since
    // letters in them are no date fields: 0" days" would otherwise count as a date because of its
    // d. This must come before the cut at ";", because a quoted text may contain one.
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.|_.|\*.)"));
    code.remove(quoted);
    // Only the first section (positive numbers) decides.
    code = code.section(u';', 0, 0);
    for (const QChar c : code) {
        switch (c.toLower().unicode()) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 's':
            return true;
        default:
            break;
        }
    }
    return false;
}

// These ids have a fixed meaning and need no format code in the file. Some of them show a time
// only; sheetCell sorts out values that give no date.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

// "B12" -> column 1, row 12; false when it is not a cell reference.
bool parseReference(QStringView ref, int *column, int *row)
{
    int c = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters count in base 26 without a zero: "AB12" gives 1 * 26 + 2 = 28, so column 27
        // counted from 0, and row 12.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    // Letters alone or digits alone are no reference. The outputs are written only after both
    // halves are accepted, so a refusal leaves the caller's values untouched.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1)
        return false;
    *column = c - 1;
    *row = r;
    return true;
}

QString partPath(const QString &target)
{
    // Targets are relative to xl/ unless they start at the package's root.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    // Each step removes one "/../" with the folder before it: "xl/../data/a.xml" becomes
    // "data/a.xml". Without a slash before that folder, lastIndexOf gives -1 and the removal
    // starts at the beginning of the path. Archive names must match exactly, so the dots cannot
    // stay in.
    while (path.contains(QLatin1String("/../"))) {
        const qsizetype up = path.indexOf(QLatin1String("/../"));
        const qsizetype start = path.lastIndexOf(u'/', up - 1);
        path.remove(start + 1, up + 4 - start - 1);
    }
    return path;
}

// The cell styles (by index) whose number format shows a date, and those that show at least
// so many digits ("0000000000": a number kept with its leading zeros).
struct CellStyles
{
    QSet<int> dates;
    QHash<int, int> digits;
};

// The digits a number format shows at least: its zeros when it is made of zeros only.
int zeroDigits(QString code)
{
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.|_.|\*.)"));
    code.remove(quoted);
    code = code.section(u';', 0, 0).trimmed();
    // A single "0" is an ordinary whole number and asks for no padding. "00000" gives 5, while
    // "0.00" gives 0 because of the point.
    if (code.size() < 2)
        return 0;
    for (const QChar c : code)
        if (c != u'0')
            return 0;
    return int(code.size());
}

CellStyles cellStyles(const QByteArray &stylesXml)
{
    CellStyles styles;
    QHash<int, bool> customDate;
    QHash<int, int> customDigits;
    QXmlStreamReader xml(stylesXml);
    // Other lists in the styles part hold xf elements too, but a cell's style number counts those
    // inside cellXfs, so the others must not move the index.
    bool inCellXfs = false;
    int xfIndex = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                const auto a = xml.attributes();
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                const QString code = a.value(QLatin1String("formatCode")).toString();
                customDate.insert(id, isDateFormatCode(code));
                customDigits.insert(id, zeroDigits(code));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A format code written in the file wins over the built-in meaning of its id. The
                // custom formats stand before cellXfs in the styles part, so the lookup tables are
                // complete by now.
                if (customDate.contains(id) ? customDate.value(id) : isBuiltInDateFormat(id))
                    styles.dates.insert(xfIndex);
                if (const int digits = customDigits.value(id); digits > 0)
                    styles.digits.insert(xfIndex, digits);
                // Counted for each xf, with or without an entry above; skipping one would shift
                // the styles of the cells that follow.
                ++xfIndex;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// The value of one <c> element, read up to its end.
WorkbookCell sheetCell(QXmlStreamReader &xml, const QString &type, int style,
                       const QVector<QString> &shared, const CellStyles &styles, bool from1904)
{
    QString raw;
    bool hasValue = false;
    QString inlineText;
    // The loop ends on the cell's own end tag, which leaves the reader ready for the next cell. A
    // formula's <f> is passed over, and the stored result in <v> is what counts.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            raw = xml.readElementText();
            hasValue = true;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
            inlineText = collectText(xml);
            hasValue = true;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            break;
        }
    }
    WorkbookCell cell;
    // A cell that has formatting but no value ends here as an empty one.
    if (!hasValue)
        return cell;
    if (type == QLatin1String("s")) {
        bool ok = false;
        // The value of such a cell is a position in the shared strings, not text. A position
        // outside the list makes an error cell.
        const int index = raw.toInt(&ok);
        if (ok && index >= 0 && index < shared.size()) {
            cell.kind = WorkbookCell::Text;
            cell.text = shared.at(index);
        } else {
            cell.kind = WorkbookCell::Error;
            cell.text = raw;
        }
    } else if (type == QLatin1String("inlineStr")) {
        cell.kind = WorkbookCell::Text;
        cell.text = inlineText;
    } else if (type == QLatin1String("str")) {
        cell.kind = WorkbookCell::Text;
        cell.text = raw;
    } else if (type == QLatin1String("e")) {
        cell.kind = WorkbookCell::Error;
        cell.text = raw;
    } else if (type == QLatin1String("b")) {
        cell.kind = WorkbookCell::Number;
        cell.number = raw.trimmed() == QLatin1String("1") ? 1 : 0;
    } else if (type == QLatin1String("d")) {
        cell.kind = WorkbookCell::Date;
        cell.date = QDate::fromString(raw.left(10), Qt::ISODate);
        if (!cell.date.isValid()) {
            cell.kind = WorkbookCell::Error;
            cell.text = raw;
        }
    } else {
        // Reached for plain numbers, whether the type is left out or written as "n".
        bool ok = false;
        const double n = raw.trimmed().toDouble(&ok);
        if (!ok) {
            cell.kind = WorkbookCell::Error;
            // Serial 44927 in a date style gives 1 January 2023. A pure time such as 0.5 has no
            // valid date, so it stays a number even in a date style.
            cell.text = raw;
        } else if (styles.dates.contains(style) && dateFromSerial(n, from1904).isValid()) {
            cell.kind = WorkbookCell::Date;
            cell.date = dateFromSerial(n, from1904);
        } else {
            cell.kind = WorkbookCell::Number;
            cell.number = n;
            cell.digits = styles.digits.value(style);
        }
    }
    return cell;
}

// Where the workbook's first sheet is and whether its dates count from 1904; an error text,
// empty when found.
QString findFirstSheet(ZipArchive &zip, QString *sheetPath, bool *from1904)
{
    QByteArray workbookXml;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbookXml))
        return kNotWorkbook;
    QString sheetRel;
    QXmlStreamReader xml(workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView v = xml.attributes().value(QLatin1String("date1904"));
            *from1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && sheetRel.isEmpty()) {
            // name() leaves out the namespace prefix, so "r:id" matches here and "sheetId" does
            // not. The value is a relationship id, which the relations part below turns into a
            // path.
            for (const auto &attr : xml.attributes())
                if (attr.name() == QLatin1String("id"))
                    sheetRel = attr.value().toString();
        }
    }
    if (xml.hasError())
        return kNotWorkbook;
    if (sheetRel.isEmpty())
        return kNoSheet;
    QByteArray rels;
    if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)) {
        QXmlStreamReader relsXml(rels);
        while (!relsXml.atEnd()) {
            relsXml.readNext();
            if (relsXml.isStartElement() && relsXml.name() == QLatin1String("Relationship")
                && relsXml.attributes().value(QLatin1String("Id")) == sheetRel)
                *sheetPath
                    = partPath(relsXml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    // The path is tested for being empty, so the caller has to pass it in empty.
    return sheetPath->isEmpty() ? kNotWorkbook : QString();
}

// The workbook's shared strings, unpacked under their bound; an error text, empty when read.
QString readSharedStrings(ZipArchive &zip, const WorkbookLimits &limits, QVector<QString> *shared)
{
    const zip_int64_t index = zip.find(QStringLiteral("xl/sharedStrings.xml"));
    // A workbook without any shared text may lack this part, which is no failure.
    if (index < 0)
        return {};
    if (zip.declaredSize(index) > limits.sharedBytes)
        return tooBig(QStringLiteral("daftar teks"), limits.sharedBytes);
    ZipPartDevice part(zip, index, limits.sharedBytes);
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            *shared << collectText(xml);
    }
    // Asked before the XML error: a part cut off at the limit also breaks the XML, and the user
    // should read that it is too big.
    if (part.overLimit())
        return tooBig(QStringLiteral("daftar teks"), limits.sharedBytes);
    return xml.hasError() ? kNotWorkbook : QString();
}

// What the cells of a sheet need to become values.
struct SheetValues
{
    QVector<QString> shared;
    CellStyles styles;
    bool from1904 = false;
};

// The sheet's rows, unpacked piece by piece and handed to the sink one by one with the cells of
// the window's columns.
QString streamSheetRows(ZipArchive &zip, zip_int64_t sheetIndex, const SheetValues &values,
                        const SheetWindow &window, const SheetRowSink &sink,
                        const ReadProgress &progress, const WorkbookLimits &limits)
{
    const qint64 sheetSize = zip.declaredSize(sheetIndex);
    ZipPartDevice part(zip, sheetIndex, limits.sheetBytes);
    if (!part.isOpen())
        return kNotWorkbook;
    QXmlStreamReader xml(&part);
    const int lastColumn = window.firstColumn + window.columnCount - 1;
    QVector<WorkbookCell> cells(window.columnCount);
    // Row and cell references are optional in the file, so the last position is remembered and
    // counted on from when one is missing.
    int row = 0;
    int column = -1;
    bool any = false;
    int rowsRead = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // The row is handed over at its end tag, once its cells are known. Values the file lacks
        // are empty cells.
        if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            if (any && !sink(row, cells))
                return kWorkbookStopped;
            // The larger of the declared size and the bytes unpacked so far serves as the total,
            // so the progress never passes its end even if the archive gave no size or too small a
            // one.
            if (progress && ++rowsRead % kProgressRows == 0
                && !progress(part.unpacked(), qMax(sheetSize, part.unpacked())))
                return kWorkbookStopped;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = -1;
            if (row < 1 || row > kMaxRows)
                return kNotWorkbook;
            // Here any still speaks of the previous row, so the vector is cleared only if that row
            // put something in it. Without clearing, old values would show up in columns the new
            // row leaves out.
            if (any)
                cells.fill(WorkbookCell());
            any = false;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto a = xml.attributes();
        int r = row;
        int c = column + 1;
        const QStringView ref = a.value(QLatin1String("r"));
        if (!ref.isEmpty() && !parseReference(ref, &c, &r))
            return kNotWorkbook;
        // Remembered before the window is checked, so that cells outside it still move the
        // position for a following cell without a reference.
        column = c;
        if (row < window.firstRow || c < window.firstColumn || c > lastColumn) {
            // Skipping moves past the cell's children without working out a value, which spares
            // the work for columns nobody asked for.
            xml.skipCurrentElement();
            continue;
        }
        const WorkbookCell cell = sheetCell(xml, a.value(QLatin1String("t")).toString(),
                                            a.value(QLatin1String("s")).toInt(), values.shared,
                                            values.styles, values.from1904);
        if (cell.kind != WorkbookCell::Empty) {
            // With firstColumn 2, a cell in column 3 goes to index 1. The range check above keeps
            // the index inside the vector.
            cells[c - window.firstColumn] = cell;
            any = true;
        }
    }
    if (part.overLimit())
        return tooBig(QStringLiteral("lembar kerja"), limits.sheetBytes);
    return xml.hasError() ? kNotWorkbook : QString();
}

QString readXlsx(const QString &path, const SheetWindow &window, const SheetRowSink &sink,
                 const ReadProgress &progress, const WorkbookLimits &limits)
{
    ZipArchive zip(path);
    if (!zip.isOpen())
        return kNotWorkbook;
    // Shared strings, styles and the date system have to be known before the rows are streamed,
    // because cells refer to them by number and are turned into values on the spot.
    SheetValues values;
    QString sheetPath;
    if (const QString failure = findFirstSheet(zip, &sheetPath, &values.from1904);
        !failure.isEmpty())
        return failure;
    const zip_int64_t sheetIndex = zip.find(sheetPath);
    if (sheetIndex < 0)
        return kNotWorkbook;
    // What the archive declares is refused at once; what it hides is counted while unpacking.
    if (zip.declaredSize(sheetIndex) > limits.sheetBytes)
        return tooBig(QStringLiteral("lembar kerja"), limits.sheetBytes);
    if (const QString failure = readSharedStrings(zip, limits, &values.shared); !failure.isEmpty())
        return failure;
    QByteArray stylesXml;
    // Without a readable styles part the values still come in, but dates then arrive as plain
    // numbers.
    if (zip.read(QStringLiteral("xl/styles.xml"), &stylesXml))
        values.styles = cellStyles(stylesXml);
    return streamSheetRows(zip, sheetIndex, values, window, sink, progress, limits);
}

} // namespace

QDate dateFromSerial(double serial, bool from1904)
{
    // Serial 2958465 is 31 December 9999 in the 1900 system, the last day accepted. Infinity and
    // NaN are refused before the conversion to an integer, which would be undefined for them.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return {};
    // The fraction is the time of day and is dropped: 44927.75 is the same day as 44927.
    const qint64 days = qint64(std::floor(serial));
    // This system counts from 0, so serial 1 is 2 January 1904 and the start date needs no shift.
    if (from1904)
        return QDate(1904, 1, 1).addDays(days);
    // Day 60 is the 29 February 1900 that never was; days after it are one off.
    if (days == 60)
        return {};
    // Two start dates close the gap: 59 gives 28 February 1900 from the first, and 61 gives 1
    // March 1900 from the second.
    return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

QString columnLetters(int column)
{
    QString letters;
    // The reverse of the letter count in parseReference: column 27 starts with c = 28, which gives
    // "B", then c = 1, which gives "A", so "AB". The subtraction of 1 is there because the letters
    // have no zero.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// The content decides and not the file's suffix, so a workbook saved under the wrong extension is
// still read.
QString readFirstWorksheet(const QString &path, const SheetWindow &window, const SheetRowSink &row,
                           const ReadProgress &progress, const WorkbookLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kCannotOpen;
    const QByteArray head = file.read(8);
    // Closed before the libraries open the same path on their own.
    file.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(path, window, row, progress, limits);
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path, window, row, progress, limits);
    return kNotWorkbook;
}

} // namespace lumbara
