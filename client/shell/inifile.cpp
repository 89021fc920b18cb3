/*
 * Reads and changes single keys in section-based text files, treating a file as a list of lines.
 * Both public functions load it through readLines() and rely on isSection() and keyOf(), so they
 * agree on what a heading and a key are. A read takes the first match; a write replaces that line,
 * adds one to the section or appends a new section, and then stores the whole text.
 */
#include "shell/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace lumbara {

namespace {

bool readLines(const QString &path, QStringList *lines, QString *error, bool *crlf = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    if (crlf)
        *crlf = text.contains(QStringLiteral("\r\n"));
    *lines = text.split(u'\n');
    for (QString &l : *lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // A final line break leaves an empty piece after the split: "a=1\n" gives "a=1" and "". It is
    // dropped because writeIniValue() ends the text with a break of its own, which would otherwise
    // add a blank line at each write.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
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
    // A line without "=" or starting with it has no key and yields empty.
    const int eq = line.indexOf(u'=');
    return eq <= 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

bool readIniValue(const QString &path, const QString &section, const QString &key, QString *value,
                  QString *error)
{
    QStringList lines;
    if (!readLines(path, &lines, error))
        return false;
    bool inSection = false;
    for (const QString &line : std::as_const(lines)) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The value starts after the first "=", so "k=a=b" gives "a=b".
        if (inSection && keyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            *value = line.mid(line.indexOf(u'=') + 1).trimmed();
            return true;
        }
    }
    // A missing key counts as success and leaves *value untouched, so a default the caller put
    // there survives.
    return true;
}

bool writeIniValue(const QString &path, const QString &section, const QString &key,
                   const QString &value, QString *error)
{
    const bool exists = QFile::exists(path);
    QStringList lines;
#ifdef Q_OS_WIN
    bool crlf = true;
#else
    bool crlf = false;
#endif
    // An existing file keeps its own line ends.
    if (exists && !readLines(path, &lines, error, &crlf))
        return false;

    const QString entry = key + u'=' + value;
    int sectionAt = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            // Only the first section of this name is searched. An entry added there is also the
            // first one readIniValue() meets.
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
        if (keyOf(lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // Follows the last line with text, so a new key goes above the blank lines that end a
            // section. With [a] at 0, x=1 at 1, a blank at 2 and [b] at 3, it is inserted at 2.
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << u'[' + section + u']' << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QByteArray bytes = (lines.join(eol) + eol).toUtf8();

    if (!exists) {
        // Created with owner-only rights from the first byte: the file sits beside the
        // database password.
        QFile f(path);
        // NewOnly makes the open fail if the file has appeared since the exists() test, so it is
        // not overwritten.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(bytes) != bytes.size()) {
            *error = f.errorString();
            return false;
        }
        return true;
    }
    // An existing file is replaced whole; QSaveFile keeps its permissions.
    QSaveFile f(path);
    // The bytes go to a temporary file that replaces the old one at commit(); a failure before
    // that leaves the old content in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace lumbara
