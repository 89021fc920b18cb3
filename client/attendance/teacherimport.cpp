#include "attendance/teacherimport.h"

#include "data/statements.h"
#include "data/unitofwork.h"
#include "students/workbookreader.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <iterator>

namespace lumbara {

namespace {

struct MappedColumn
{
    QVariant StagedTeacher::*member;
    const char *title;
    int maxLength; // 0: any
};
const MappedColumn kColumns[] = {
    {&StagedTeacher::nip, "NIP/ID Guru", 75},    {&StagedTeacher::nuptk, "NUPTK", 75},
    {&StagedTeacher::nama, "Nama", 150},         {&StagedTeacher::tmp_lahir, "Tmp Lahir", 100},
    {&StagedTeacher::tgl_lahir, "Tgl Lahir", 0}, {&StagedTeacher::alamat, "Alamat", 0},
};
constexpr int kFirstColumn = 1; // B
constexpr int kDateColumn = 4; // F, counted from B

QString numberText(double n)
{
    // Staff numbers typed as numbers: no ".0", no exponent.
    if (std::floor(n) == n && std::fabs(n) < 1e15)
        return QString::number(qint64(n));
    return QString::number(n, 'g', 15);
}

// A date typed as text: day first as written in Indonesia, or ISO, or with the month's name.
QDate dateFromText(const QString &text)
{
    static const char *const formats[]
        = {"d/M/yyyy", "d-M-yyyy", "d.M.yyyy", "yyyy-M-d", "yyyy/M/d"};
    for (const char *f : formats) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    for (const char *f : {"d MMMM yyyy", "d MMM yyyy"}) {
        const QDate d = indonesian.toDate(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

TeacherWorkbook readTeacherWorkbook(const QString &path)
{
    TeacherWorkbook result;
    const WorkbookReading reading = readFirstWorksheet(path);
    if (!reading.ok()) {
        result.failure = reading.failure;
        return result;
    }
    const Worksheet &sheet = reading.sheet;
    for (auto row = sheet.rows.lowerBound(kFirstTeacherRow); row != sheet.rows.cend(); ++row) {
        StagedTeacher teacher;
        teacher.baris = row.key();
        bool any = false;
        QStringList rowProblems;
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            const MappedColumn &mapped = kColumns[i];
            const WorkbookCell cell = row.value().value(kFirstColumn + i);
            const QString where
                = QStringLiteral("Baris %1 Kolom %2 (%3)")
                      .arg(row.key())
                      .arg(columnLetters(kFirstColumn + i), QString::fromUtf8(mapped.title));
            QString text;
            switch (cell.kind) {
            case WorkbookCell::Empty:
                continue;
            case WorkbookCell::Error:
                rowProblems << where + QStringLiteral(": sel berisi kesalahan ") + cell.text;
                any = true;
                continue;
            case WorkbookCell::Text:
                text = cell.text.trimmed();
                break;
            case WorkbookCell::Number:
                if (i == kDateColumn) {
                    const QDate d = dateFromSerial(cell.number);
                    if (d.isValid()) {
                        teacher.tgl_lahir = d;
                        any = true;
                        continue;
                    }
                }
                text = numberText(cell.number);
                break;
            case WorkbookCell::Date:
                if (i == kDateColumn) {
                    teacher.tgl_lahir = cell.date;
                    any = true;
                    continue;
                }
                text = cell.date.toString(QStringLiteral("dd-MM-yyyy"));
                break;
            }
            if (text.isEmpty() || text == QLatin1String("Null"))
                continue;
            any = true;
            if (i == kDateColumn) {
                const QDate d = dateFromText(text);
                if (d.isValid())
                    teacher.tgl_lahir = d;
                else
                    teacher.tgl_lahir_teks = text;
                continue;
            }
            if (mapped.maxLength > 0 && text.size() > mapped.maxLength) {
                rowProblems << where
                        + QStringLiteral(": lebih dari %1 huruf").arg(mapped.maxLength);
                continue;
            }
            teacher.*(mapped.member) = text;
        }
        if (!any)
            continue;
        if (rowProblems.isEmpty())
            result.rows << teacher;
        else
            result.problems << rowProblems;
    }
    return result;
}

void stageTeachers(const QVector<StagedTeacher> &rows, const QSqlDatabase &db)
{
    if (rows.isEmpty())
        return;
    // A statement per batch keeps a large workbook to a few round trips.
    constexpr int kBatch = 200;
    const QVariant noText(QMetaType(QMetaType::QString));
    const QVariant noDate(QMetaType(QMetaType::QDate));
    auto orNull = [](const QVariant &v, const QVariant &null) { return v.isNull() ? null : v; };
    runInTransaction(
        [&] {
            for (qsizetype start = 0; start < rows.size(); start += kBatch) {
                QStringList tuples;
                Params params;
                const qsizetype end = qMin(rows.size(), start + kBatch);
                for (qsizetype i = start; i < end; ++i) {
                    const StagedTeacher &t = rows.at(i);
                    const QVariant values[] = {t.baris,
                                               orNull(t.nip, noText),
                                               orNull(t.nuptk, noText),
                                               orNull(t.nama, noText),
                                               orNull(t.tmp_lahir, noText),
                                               orNull(t.tgl_lahir, noDate),
                                               orNull(t.tgl_lahir_teks, noText),
                                               orNull(t.alamat, noText)};
                    QStringList holders;
                    for (int v = 0; v < int(std::size(values)); ++v) {
                        const QString name = QStringLiteral("p%1_%2").arg(i).arg(v);
                        holders << u':' + name;
                        params.insert(name, values[v]);
                    }
                    tuples << u'(' + holders.join(u',') + u')';
                }
                execSql(QStringLiteral("insert into timportguru (baris, nip, nuptk, nama, "
                                       "tmp_lahir, tgl_lahir, tgl_lahir_teks, alamat) values ")
                            + tuples.join(u','),
                        params, db);
            }
        },
        {}, db);
}

} // namespace lumbara
