/*
 * Turns a picture file into JPEG bytes, decoding it in full first so that a damaged or foreign
 * file yields nothing.
 */
#include "widgets/picturefile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace lumbara {

QByteArray jpegFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // The reader forgets the format once it has read the picture.
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // A JPEG avoids a second lossy encoding; if reopening it fails, the image already decoded is
    // encoded below.
    if (format == "jpeg" || format == "jpg") {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace lumbara
