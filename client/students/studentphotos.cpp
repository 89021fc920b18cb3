/*
 * Works out where a student's photo lies and writes it there. The folder name and the card code go
 * through the same test for forbidden characters, but the name is repaired while the code is
 * refused, because an altered code would no longer lead back to its student.
 */
#include "students/studentphotos.h"

#include "data/statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumbara {

namespace {

bool badFileChar(QChar c)
{
    return c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u':' || c == u'*'
        || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

} // namespace

QString photoSchoolFolder()
{
    QString name = scalar(QStringLiteral("select sekolah from tmsekolah where kode<>0 "
                                         "order by kode limit 1"))
                       .toString()
                       .trimmed();
    for (QChar &c : name)
        if (badFileChar(c))
            c = u'_';
    // Dots pass badFileChar, so the two directory names are caught here, as is the empty name left
    // when no school row matches.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("sekolah");
    return name;
}

bool isPhotoSafeCardCode(const QString &barcode)
{
    if (barcode.isEmpty() || barcode == QLatin1String(".") || barcode == QLatin1String(".."))
        return false;
    for (const QChar c : barcode)
        if (badFileChar(c))
            return false;
    return true;
}

QString photoFile(const QString &clientFolder, const QString &schoolFolder, PhotoKind kind,
                  const QString &barcode)
{
    if (!isPhotoSafeCardCode(barcode))
        return {};
    return QDir(clientFolder)
        .filePath(
            schoolFolder
            + (kind == PhotoKind::Siswa ? QStringLiteral("/photo/") : QStringLiteral("/photoOrtu/"))
            + barcode + QStringLiteral(".jpg"));
}

bool writePhoto(const QString &file, const QByteArray &jpeg)
{
    if (file.isEmpty() || jpeg.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(jpeg);
    // The result of write needs no check of its own: after a write error commit returns false and
    // the old file stays.
    return out.commit();
}

} // namespace lumbara
