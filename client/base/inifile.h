#pragma once

#include <QString>
#include <QStringList>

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

// Where a workstation's settings are. A program run from a folder that holds
// config/config.ini (a build, or a copy set up beside the programs) reads and writes that
// file. An installed one (no such file, and the machine's file present or the program's folder
// not writable) reads the machine's file (/etc/lumbara/config.ini, the technician's: the
// server and the gate login), then the user's own (~/.config/lumbara/config.ini) over it, and
// writes the user's.
struct SettingsFiles
{
    QStringList read; // in order: a key in a later file wins
    QString write;
    bool anyExists() const;
};
SettingsFiles settingsFiles(const QString &exeFolder);
QString machineSettingsFile();
// For tests: the machine's file, which a developer's machine may hold for real.
void setMachineSettingsFile(const QString &path);
QString userSettingsFile();
// A key over the files that exist (empty when none has it); false, the file named in *error,
// when one cannot be read.
bool readSetting(const SettingsFiles &files, const QString &section, const QString &key,
                 QString *value, QString *error);

} // namespace lumbara
