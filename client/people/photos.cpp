/*
 * Keeps photos of people in the tphoto table and moves photo files from an older folder layout
 * into it. Reading and storing share two helpers that turn a photo kind into its jenis text and
 * its owner column, so both address the same row. The move looks up each file's owner by card
 * code, stores the photo if that person has none, and renames the folder afterwards so that a
 * later run passes it by.
 */
#include "people/photos.h"

#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace lumbara {

namespace {

// Used both for the school's folder name and for card codes, because each card code also had to
// serve as a file name.
bool badFileChar(QChar c)
{
    return c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u':' || c == u'*'
        || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

// Guru leaves the switch and is answered by the last return, so the function has a value on every
// path while the switch still names each kind.
QString kindName(PhotoKind kind)
{
    switch (kind) {
    case PhotoKind::Siswa:
        return QStringLiteral("siswa");
    case PhotoKind::Ortu:
        return QStringLiteral("ortu");
    case PhotoKind::Guru:
        break;
    }
    return QStringLiteral("guru");
}

// A student's own photo and the parent's both hang on the student's key; jenis is what tells the
// two rows apart.
QString ownerColumn(PhotoKind kind)
{
    return kind == PhotoKind::Guru ? QStringLiteral("kodeguru") : QStringLiteral("kodesiswa");
}

// The folder the files were kept in: named after the lowest-keyed real school, as one folder
// name (what a file name cannot hold replaced).
QString oldSchoolFolder()
{
    QString name = scalar(QStringLiteral("select sekolah from tmsekolah where kode<>0 "
                                         "order by kode limit 1"))
                       .toString()
                       .trimmed();
    // A school called "SMA 1/2" is looked for in the folder "SMA 1_2". The loop needs a reference,
    // since it changes the name in place.
    for (QChar &c : name)
        if (badFileChar(c))
            c = u'_';
    // An empty name, "." or ".." would make the path point at the client folder itself or its
    // parent instead of a school's folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("sekolah");
    return name;
}

} // namespace

QByteArray readPhoto(PhotoKind kind, qint64 owner)
{
    // The column is one of two constants.
    return scalar(QStringLiteral("select foto from tphoto where jenis=:jenis and %1=:owner")
                      .arg(ownerColumn(kind)),
                  {{QStringLiteral("jenis"), kindName(kind)}, {QStringLiteral("owner"), owner}})
        .toByteArray();
}

// One statement inserts or replaces, so callers need not ask first whether a photo exists. The
// conflict target relies on a unique index over jenis and the owner column. The column name is
// built into the text because a column cannot be bound as a value.
void storePhoto(PhotoKind kind, qint64 owner, const QByteArray &jpeg)
{
    const QString column = ownerColumn(kind);
    execSql(QStringLiteral("insert into tphoto (jenis, %1, foto) values (:jenis, :owner, :foto) "
                           "on conflict (jenis, %1) do update set foto=excluded.foto, "
                           "diubah=now()")
                .arg(column),
            {{QStringLiteral("jenis"), kindName(kind)},
             {QStringLiteral("owner"), owner},
             {QStringLiteral("foto"), jpeg}});
}

bool isValidCardCode(const QString &barcode)
{
    if (barcode.isEmpty() || barcode == QLatin1String(".") || barcode == QLatin1String(".."))
        return false;
    for (const QChar c : barcode)
        if (badFileChar(c))
            return false;
    return true;
}

QString bringPhotoFilesIn(const QString &clientFolder)
{
    const QDir school(QDir(clientFolder).filePath(oldSchoolFolder()));
    struct Folder
    {
        const char *name;
        PhotoKind kind;
        const char *table;
    };
    const Folder folders[] = {{"photo", PhotoKind::Siswa, "tsiswa"},
                              {"photoOrtu", PhotoKind::Ortu, "tsiswa"},
                              {"photoGuru", PhotoKind::Guru, "tguru"}};
    int brought = 0;
    QStringList stayed;
    for (const Folder &f : folders) {
        const QString path = school.filePath(QLatin1String(f.name));
        // A kind that was never used, or whose folder was renamed by an earlier run, is passed
        // over here.
        if (!QFileInfo(path).isDir())
            continue;
        const QStringList files = QDir(path).entryList({QStringLiteral("*.jpg")}, QDir::Files);
        for (const QString &name : files) {
            // Only the last suffix is cut: "12.5.jpg" gives the card code "12.5".
            const QString barcode = QFileInfo(name).completeBaseName();
            // The card code names one person of the foundation; one that names people of two
            // schools cannot say whose photo it is.
            const qint64 owner
                = scalar(QStringLiteral("select case when count(*)=1 then min(kode) end from %1 "
                                        "where kode<>0 and barcode=:barcode")
                             .arg(QLatin1String(f.table)),
                         {{QStringLiteral("barcode"), barcode}})
                      .toLongLong();
            // The file object lives for one turn of the loop, so it is closed before the folder is
            // renamed; Windows can refuse to rename a folder holding an open file.
            QFile file(QDir(path).filePath(name));
            // The query gives null unless exactly one person has the code, and null becomes 0
            // here. That is unambiguous because key 0 is excluded in the query.
            if (owner == 0 || !file.open(QIODevice::ReadOnly)) {
                stayed << QDir::toNativeSeparators(file.fileName());
                continue;
            }
            const QByteArray jpeg = file.readAll();
            if (jpeg.isEmpty() || !readPhoto(f.kind, owner).isEmpty())
                continue; // the database's own photo is the newer one
            try {
                // Each photo has its own transaction, so a refused one undoes nothing but itself
                // and the loop goes on with the next file.
                runInTransaction([&] { storePhoto(f.kind, owner, jpeg); });
                ++brought;
            } catch (const DbError &) {
                // Refused (no JPEG the database takes): it stays a file.
                stayed << QDir::toNativeSeparators(file.fileName());
            }
        }
        // Done once: what stayed is still there, in the renamed folder, and was named.
        QDir().rename(path, path + QStringLiteral(".dipindahkan"));
    }
    if (brought == 0 && stayed.isEmpty())
        return {};
    QString said = QStringLiteral("%1 Photo Dipindahkan Ke Database").arg(brought);
    if (!stayed.isEmpty())
        said += QStringLiteral("\nFile Berikut Tetap Di Folder .dipindahkan (kode kartu tidak "
                               "ditemukan atau bukan photo):\n")
            + stayed.join(u'\n');
    return said;
}

} // namespace lumbara
