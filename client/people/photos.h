#pragma once

#include <QByteArray>
#include <QString>

namespace lumbara {

// Photos of people: a student's own and his parent's, and a teacher's, as JPEG bytes in the
// database (tphoto), one of each kind per person, so every workstation and every backup sees
// them.
enum class PhotoKind { Siswa, Ortu, Guru };

// The photo, or nothing when the person has none.
QByteArray readPhoto(PhotoKind kind, qint64 owner);
// Puts the photo in place of the one the person had, in the caller's transaction; an error when
// the database refuses it (too large, no such person).
void storePhoto(PhotoKind kind, qint64 owner, const QByteArray &jpeg);

// Whether a card code is fit to be one: not empty, no path separator, no control character,
// not "." or "..".
bool isValidCardCode(const QString &barcode);

// Photos a workstation kept as files beside its client before they lived in the database:
// <client>/<first school>/photo, photoOrtu and photoGuru, <card code>.jpg. Each file whose card
// code names one student (or teacher) of the foundation who has no photo of that kind yet is
// brought in; then the folder is renamed "<folder>.dipindahkan", so this happens once, and
// what could not come in stays there. What was done, for the user: how many came in and which
// files stayed (empty when there was nothing to do).
QString bringPhotoFilesIn(const QString &clientFolder);

} // namespace lumbara
