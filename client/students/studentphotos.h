#pragma once

#include <QByteArray>
#include <QString>

namespace lumbara {

// The two photos of a student live as JPEG files beside the client, in the folder of the
// foundation's first school: <client>/<school>/photo/<card code>.jpg for the student and
// <client>/<school>/photoOrtu/<card code>.jpg for the parent. The database keeps no reference
// to them; the card code is the link.
enum class PhotoKind { Siswa, Ortu };

// The folder named after the lowest-keyed real school (row 0 stands for no school), as a
// single folder name: characters that a file name cannot hold or that would lead elsewhere
// ("/", "\", "..") are replaced. Reads the database.
QString photoSchoolFolder();

// Whether a card code can name a photo file: not empty, no path separator, no control
// character, not "." or "..".
bool isPhotoSafeCardCode(const QString &barcode);

// The file of a student's photo, or an empty string when the card code cannot name one.
QString photoFile(const QString &clientFolder, const QString &schoolFolder, PhotoKind kind,
                  const QString &barcode);

// Writes a photo over its file (through a temporary file, so a failed write leaves the old
// photo), creating the folders; false on failure.
bool writePhoto(const QString &file, const QByteArray &jpeg);

} // namespace lumbara
