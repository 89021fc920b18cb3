#pragma once

#include <QByteArray>
#include <QString>

namespace lumbara {

// A picture file as it is kept (logos, photos): a JPEG file byte for byte, another picture
// converted to JPEG. Empty when the file cannot be read as a picture.
QByteArray jpegFromFile(const QString &fileName);

} // namespace lumbara
