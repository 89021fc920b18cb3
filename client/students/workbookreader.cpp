/*
 * Reads the first worksheet of an Excel file into a sparse map of typed cells, keyed by row from 1
 * and column from 0. readFirstWorksheet looks at the leading bytes and hands the file to the .xls
 * reader, which works through FreeXL, or to the .xlsx reader, which unpacks the zip parts and
 * parses their XML. Both fill the same structure, so the caller need not know the format. A
 * reading that is given up carries a message in its failure field; a single bad cell is only
 * marked as an error.
 */
#include "students/workbookreader.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace lumbara {

namespace {

// Messages for the failure field. It is set only where a reading is given up, so a reader that
// runs to its end leaves it untouched.
const QString kNotWorkbook = QStringLiteral("File Bukan File Excel Yang Dapat Dibaca");
const QString kCannotOpen = QStringLiteral("File Tidak Dapat Dibuka");
const QString kLocked = QStringLiteral("File Excel Terkunci Dengan Kata Sandi");
const QString kNoSheet = QStringLiteral("File Excel Tidak Memiliki Lembar Kerja");

// Cells beyond this are not a student list: a sheet claiming more is refused, not read.
constexpr int kMaxRows = 1048576;

// ---- .xls ------------------------------------------------------------------------------------

QDate dateFromIsoText(const char *text)
{
    // FreeXL gives dates as "YYYY-MM-DD" and date-times as "YYYY-MM-DD HH:MM:SS".
    return QDate::fromString(QString::fromUtf8(text).left(10), Qt::ISODate);
}

// Opens the file, rules out locked and empty workbooks, selects sheet 0 and then walks its whole
// rectangle of rows and columns. The order matters: FreeXL takes dimensions and cell values from
// the sheet that was selected last.
WorkbookReading readXls(const QString &path)
{
    WorkbookReading result;
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        // A failed open can still hand back a handle, which has to be closed here because the
        // closer below does not exist yet.
        if (handle)
            freexl_close(handle);
        result.failure = kNotWorkbook;
        return result;
    }
    // From here on each return closes the workbook through this object.
    const std::unique_ptr<const void, int (*)(const void *)> closer(handle, freexl_close);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        result.failure = kLocked;
        return result;
    }
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        result.failure = kNoSheet;
        return result;
    }
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK) {
        result.failure = kNotWorkbook;
        return result;
    }
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        result.sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The size is checked before the loop, so a sheet claiming too many rows is refused without a
    // cell being read.
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK || rows > kMaxRows) {
        result.failure = kNotWorkbook;
        return result;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) {
                // A cell that cannot be read is stored as an error with "?" as its text, so that
                // it does not pass for an empty one.
                WorkbookCell cell;
                cell.kind = WorkbookCell::Error;
                cell.text = QStringLiteral("?");
                result.sheet.rows[int(r) + 1][c] = cell;
                continue;
            }
            WorkbookCell cell;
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
                // Text that gives no valid date keeps its wording in an error cell, so it can
                // still be shown.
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
            // Empty cells land here, and the continue goes on with the next column without storing
            // anything. A row with no stored cell therefore has no entry in the map.
            default:
                continue;
            }
            result.sheet.rows[int(r) + 1][c] = cell;
        }
    }
    return result;
}

// ---- .xlsx -----------------------------------------------------------------------------------

class ZipArchive
{
public:
    // The error code is not passed on: a failed open leaves m_zip null, and isOpen must be asked
    // before the other methods are used.
    explicit ZipArchive(const QString &path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    ~ZipArchive()
    {
        // The archive is only read, so it is closed by discarding, which writes nothing back.
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }
    // The part's bytes; false when it is missing or cannot be read.
    bool read(const QString &name, QByteArray *bytes) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
        if (index < 0)
            return false;
        zip_stat_t st;
        zip_stat_init(&st);
        // The buffer is sized from the archive's own figure, so the size must be known and may be
        // at most 1 GiB (1 << 30 bytes).
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || st.size > (zip_uint64_t(1) << 30))
            return false;
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return false;
        bytes->resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(file, bytes->data(), st.size);
        zip_fclose(file);
        // A short read counts as failure, although bytes has by then been resized and may be
        // partly filled.
        return got == zip_int64_t(st.size);
    }

private:
    zip_t *m_zip = nullptr;
};

// Text of the <t> elements inside the current element (a shared string, an inline string),
// leaving out the phonetic runs; the reader ends on the element's end.
QString collectText(QXmlStreamReader &xml)
{
    QString text;
    // The name is copied because the reader's view of it does not outlive the next readNext. Text
    // split into runs is joined: runs holding "Ah" and "mad" give "Ahmad".
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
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

// Decides whether a number format shows a date or time by looking for the letters d, m, y, h or s.
// "dd/mm/yyyy" is settled by its first letter, while "#,##0.00" has none of them.
bool isDateFormatCode(QString code)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    // Quoted text, bracketed parts, escaped characters and the padding and fill marks are removed
    // first, as their letters are not date codes. Without this the d in "[Red]0.00" would turn an
    // amount into a date.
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

// Consulted only for format numbers that the styles part does not define itself. The ranges
// include both ends, so 14 and 22 are dates and 23 is not.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

// The cell styles (by index) whose number format shows a date.
QSet<int> dateStyles(const QByteArray &stylesXml)
{
    // One pass is enough because the number formats stand before cellXfs in the styles part, so
    // custom is filled by the time the cell styles look them up.
    QSet<int> dates;
    QHash<int, bool> custom;
    QXmlStreamReader xml(stylesXml);
    bool inCellXfs = false;
    int xfIndex = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                const auto a = xml.attributes();
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                // Other lists in the part also hold xf elements. Only those inside cellXfs are
                // counted, since a cell's style number is an index into that list.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A format defined in the file wins over the built-in meaning of the same number.
                if (custom.contains(id) ? custom.value(id) : isBuiltInDateFormat(id))
                    dates.insert(xfIndex);
                ++xfIndex;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return dates;
}

// "B12" -> column 1, row 12; false when it is not a cell reference.
bool parseReference(QStringView ref, int *column, int *row)
{
    // Letters are read as a base 26 number whose digits run from 1 to 26. "AA10" gives 1, then 1 *
    // 26 + 1 = 27, so column 26 and row 10. The outputs are written only once the whole reference
    // has proved valid.
    int c = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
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
    // Each round removes one folder together with the "../" after it.
    // "xl/../xl/worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; with no earlier slash,
    // start is -1 and the cut begins at the first character.
    while (path.contains(QLatin1String("/../"))) {
        const qsizetype up = path.indexOf(QLatin1String("/../"));
        const qsizetype start = path.lastIndexOf(u'/', up - 1);
        path.remove(start + 1, up + 4 - start - 1);
    }
    return path;
}

// Follows the package from part to part: the workbook names the first sheet by a relationship id,
// the relationships give that sheet's path, and the shared strings and styles are loaded before
// the cells that refer to them by index.
WorkbookReading readXlsx(const QString &path)
{
    WorkbookReading result;
    ZipArchive zip(path);
    QByteArray workbookXml;
    if (!zip.isOpen() || !zip.read(QStringLiteral("xl/workbook.xml"), &workbookXml)) {
        result.failure = kNotWorkbook;
        return result;
    }

    // The first sheet of the workbook and whether its dates count from 1904.
    bool from1904 = false;
    QString sheetRel;
    {
        QXmlStreamReader xml(workbookXml);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                from1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && sheetRel.isEmpty()) {
                // Only the local name of the attribute is compared, so the relationship id is
                // found whatever its namespace prefix; sheetId is a different name and does not
                // match.
                const auto a = xml.attributes();
                result.sheet.name = a.value(QLatin1String("name")).toString();
                for (const auto &attr : a)
                    if (attr.name() == QLatin1String("id"))
                        sheetRel = attr.value().toString();
            }
        }
        if (xml.hasError()) {
            result.failure = kNotWorkbook;
            return result;
        }
    }
    if (sheetRel.isEmpty()) {
        result.failure = kNoSheet;
        return result;
    }
    QString sheetPath;
    QByteArray rels;
    if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
                && xml.attributes().value(QLatin1String("Id")) == sheetRel)
                sheetPath = partPath(xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    QByteArray sheetXml;
    if (sheetPath.isEmpty() || !zip.read(sheetPath, &sheetXml)) {
        result.failure = kNotWorkbook;
        return result;
    }

    // Entries are added in file order, empty ones too, because cells refer to them by position.
    // The part may be absent; a cell that then points into it becomes an error cell.
    QVector<QString> shared;
    QByteArray sharedXml;
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), &sharedXml)) {
        QXmlStreamReader xml(sharedXml);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << collectText(xml);
        }
    }
    QSet<int> dateStyle;
    QByteArray stylesXml;
    if (zip.read(QStringLiteral("xl/styles.xml"), &stylesXml))
        dateStyle = dateStyles(stylesXml);

    QXmlStreamReader xml(sheetXml);
    // Row and cell references are optional in the XML, so the position is also counted. These
    // start values make a first row without a number row 1 and its first cell column 0.
    int row = 0;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = -1;
            if (row < 1 || row > kMaxRows) {
                result.failure = kNotWorkbook;
                return result;
            }
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto a = xml.attributes();
        int r = row;
        int c = column + 1;
        const QStringView ref = a.value(QLatin1String("r"));
        // A given reference overrides the counted position, and counting goes on from it: after
        // D5, a cell without a reference is taken as column E.
        if (!ref.isEmpty() && !parseReference(ref, &c, &r)) {
            result.failure = kNotWorkbook;
            return result;
        }
        column = c;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString raw;
        bool hasValue = false;
        QString inlineText;
        // Consumes everything up to the end of the cell. Formula text is passed over, so a formula
        // cell yields the value stored with it.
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
        // A cell that has formatting but no value is treated as empty and gets no entry.
        if (!hasValue)
            continue;
        WorkbookCell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            // The value of a shared string cell is an index into the table, not the text. An index
            // out of range keeps its raw form in an error cell.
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
            bool ok = false;
            const double n = raw.trimmed().toDouble(&ok);
            if (!ok) {
                cell.kind = WorkbookCell::Error;
                cell.text = raw;
            } else if (dateStyle.contains(style) && dateFromSerial(n, from1904).isValid()) {
                // The XML stores dates as plain numbers, and only the cell's style tells them
                // apart. A date-styled number outside the serial range, such as the time 0.5,
                // stays a number.
                cell.kind = WorkbookCell::Date;
                cell.date = dateFromSerial(n, from1904);
            } else {
                cell.kind = WorkbookCell::Number;
                cell.number = n;
            }
        }
        result.sheet.rows[r][c] = cell;
    }
    if (xml.hasError()) {
        result.failure = kNotWorkbook;
        // Rows read before the XML broke off are dropped, so that part of a list is not taken for
        // the whole.
        result.sheet.rows.clear();
    }
    return result;
}

} // namespace

QDate dateFromSerial(double serial, bool from1904)
{
    // Finiteness is tested first because text such as "nan" can parse as a double. The upper bound
    // makes 2958465, which is 31 December 9999, the last day accepted, and also keeps the
    // conversion to an integer in range.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return {};
    // The fraction is the time of day and is dropped: 45292.75 gives day 45292, which is 1 January
    // 2024 when counting from 1900.
    const qint64 days = qint64(std::floor(serial));
    if (from1904)
        return QDate(1904, 1, 1).addDays(days);
    // Day 60 is the 29 February 1900 that never was; days after it are one off.
    if (days == 60)
        return {};
    // Two bases bridge the missing day: 59 gives 28 February 1900 and 61 gives 1 March 1900.
    return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

QString columnLetters(int column)
{
    QString letters;
    // There is no zero digit, hence the c - 1 in both places. Column 27 starts with c = 28, which
    // gives B, then c = 1, which gives A, so the result is "AB". A negative column gives an empty
    // string.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

WorkbookReading readFirstWorksheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WorkbookReading result;
        result.failure = kCannotOpen;
        return result;
    }
    // The content decides, not the file's extension. A file too short for either signature matches
    // neither and ends as not a workbook. It is closed before a reader opens it again by path.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(path);
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path);
    WorkbookReading result;
    result.failure = kNotWorkbook;
    return result;
}

} // namespace lumbara
