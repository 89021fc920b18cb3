#pragma once

#include <QString>

namespace lumbara {

// Windows private-profile files as the client and the updater share them: "[section]" lines,
// then "key=value" lines; section and key names match without regard to case. Writing one key
// replaces the bytes of that one line (or adds it), so every other byte of the file stays as
// it was, whatever its encoding. A line that is not UTF-8 is read as Latin-1.
//
// Both return false and set *error when the file cannot be read or written. Reading a key of
// a missing file is an error; callers test for the file first where that is expected.
bool readIniValue(const QString &path, const QString &section, const QString &key, QString *value,
                  QString *error);
// A file that does not exist yet is created readable and writable by its owner only. A
// section, key or value holding a line break (CR or LF) is refused.
bool writeIniValue(const QString &path, const QString &section, const QString &key,
                   const QString &value, QString *error);

} // namespace lumbara
