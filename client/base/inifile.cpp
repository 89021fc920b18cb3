#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace lumbara {

namespace {

// A file's failure names the file: a workstation may read more than one.
QString fileError(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString &machineFile()
{
    static QString file = QStringLiteral("/etc/lumbara/config.ini");
    return file;
}

// One line of the file: its bytes without the line end, and the line end it had ("\r\n",
// "\n" or nothing for a last line without one).
struct Line
{
    QByteArray text;
    QByteArray eol;
};

// lines, and the UTF-8 byte order mark the file began with, if any.
bool readLines(const QString &path, QList<Line> *lines, QString *error, QByteArray *bom = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = fileError(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    lines->clear();
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', from);
        Line l;
        if (lf < 0) {
            l.text = bytes.mid(from);
            from = bytes.size();
        } else {
            l.text = bytes.mid(from, lf - from);
            l.eol = "\n";
            from = lf + 1;
        }
        if (l.text.endsWith('\r')) {
            l.text.chop(1);
            l.eol.prepend('\r');
        }
        lines->append(l);
    }
    // A UTF-8 byte order mark is not part of the first line's text.
    if (!lines->isEmpty() && lines->first().text.startsWith("\xEF\xBB\xBF")) {
        (*lines)[0].text.remove(0, 3);
        if (bom)
            *bom = "\xEF\xBB\xBF";
    }
    return true;
}

// Files are written by hand on Windows as well: a line that is not UTF-8 is read as Latin-1.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// The key of a "key=value" line, or empty for comments and other lines.
QString keyOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u';') || t.startsWith(u'#'))
        return {};
    const int eq = line.indexOf(u'=');
    return eq <= 0 ? QString() : line.left(eq).trimmed();
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

} // namespace

bool readIniValue(const QString &path, const QString &section, const QString &key, QString *value,
                  QString *error)
{
    QList<Line> lines;
    if (!readLines(path, &lines, error))
        return false;
    bool inSection = false;
    for (const Line &l : std::as_const(lines)) {
        const QString line = decode(l.text);
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && keyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            *value = line.mid(line.indexOf(u'=') + 1).trimmed();
            return true;
        }
    }
    return true;
}

bool writeIniValue(const QString &path, const QString &section, const QString &key,
                   const QString &value, QString *error)
{
    // A line break would end the line early and let the rest become keys or sections of
    // their own.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
        *error = QStringLiteral("Nilai untuk %1 tidak boleh memuat baris baru")
                     .arg(QStringLiteral("config.ini"));
        return false;
    }
    const bool exists = QFile::exists(path);
    QList<Line> lines;
    QByteArray bytes; // the byte order mark, then the lines
    if (exists && !readLines(path, &lines, error, &bytes))
        return false;
#ifdef Q_OS_WIN
    QByteArray eol = "\r\n";
#else
    QByteArray eol = "\n";
#endif
    // New lines take the file's own line end.
    for (const Line &l : std::as_const(lines))
        if (!l.eol.isEmpty()) {
            eol = l.eol;
            break;
        }

    const QByteArray entry = (key + u'=' + value).toUtf8();
    int sectionAt = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString line = decode(lines[i].text);
        QString name;
        if (isSection(line, &name)) {
            if (sectionAt >= 0)
                break; // the section ended without the key
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            lines[i].text = entry; // only this line's bytes change
            done = true;
        } else if (!line.trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        QList<Line> added;
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
                added << Line {QByteArray(), eol};
            added << Line {(u'[' + section + u']').toUtf8(), eol};
            insertAt = int(lines.size());
        }
        added << Line {entry, eol};
        // The line before the new ones may have been the last, without a line end.
        if (insertAt > 0 && lines[insertAt - 1].eol.isEmpty())
            lines[insertAt - 1].eol = eol;
        for (int i = 0; i < added.size(); ++i)
            lines.insert(insertAt + i, added[i]);
    }

    for (const Line &l : std::as_const(lines))
        bytes += l.text + l.eol;

    if (!exists) {
        // Created with owner-only rights from the first byte: the file sits beside the
        // database password.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(bytes) != bytes.size()) {
            *error = fileError(path, f.errorString());
            return false;
        }
        return true;
    }
    // An existing file is replaced whole, every other byte as it was; QSaveFile keeps its
    // permissions.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = fileError(path, f.errorString());
        return false;
    }
    return true;
}

QString machineSettingsFile()
{
    return machineFile();
}

void setMachineSettingsFile(const QString &path)
{
    machineFile() = path;
}

QString userSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("lumbara/config.ini"));
}

SettingsFiles settingsFiles(const QString &exeFolder)
{
    const QString beside = QDir(exeFolder).filePath(QStringLiteral("config/config.ini"));
    const bool installed = !QFileInfo::exists(beside)
        && (QFileInfo::exists(machineFile()) || !QFileInfo(exeFolder).isWritable());
    if (!installed)
        return {{beside}, beside};
    const QString user = userSettingsFile();
    return {{machineFile(), user}, user};
}

bool SettingsFiles::anyExists() const
{
    for (const QString &f : read)
        if (QFileInfo::exists(f))
            return true;
    return false;
}

bool readSetting(const SettingsFiles &files, const QString &section, const QString &key,
                 QString *value, QString *error)
{
    value->clear();
    for (const QString &f : files.read) {
        if (!QFileInfo::exists(f))
            continue;
        QString v;
        if (!readIniValue(f, section, key, &v, error))
            return false;
        if (!v.isEmpty())
            *value = v;
    }
    return true;
}

} // namespace lumbara
