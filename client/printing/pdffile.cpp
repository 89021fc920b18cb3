/*
 * Lays a PDF out as numbered objects in one buffer, then closes it with the cross-reference table
 * that locates them. A number is reserved first and its object written later in one unbroken run,
 * where begin notes the offset that finish turns into a table entry. writeImage stores a picture
 * as one or two such streams and returns the number to refer to.
 */
#include "printing/pdffile.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace lumbara::printing::pdf {

bool PdfFile::open(QString *error)
{
    // A folder where only the file itself may be written (a shared folder, say) is
    // written in place.
    m_file.setDirectWriteFallback(true);
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

// The filter is named only if the data really was deflated. Data that is already encoded comes
// with compress false and its own /Filter in dict, as writeImage does for JPEG.
void PdfFile::stream(int object, const QByteArray &data, const QByteArray &dict, bool compress)
{
    const QByteArray packed = compress ? deflate(data) : QByteArray();
    // Even empty input deflates to a few bytes of zlib framing, so an empty result means that
    // deflate failed and the plain data is written instead.
    const bool deflated = compress && !packed.isEmpty();
    const QByteArray &body = deflated ? packed : data;
    QByteArray &out = begin(object);
    out += "<< /Length ";
    appendInt(out, body.size());
    if (deflated)
        out += " /Filter /FlateDecode";
    if (!dict.isEmpty()) {
        out += ' ';
        out += dict;
    }
    out += " >>\nstream\n";
    out += body;
    out += "\nendstream";
    end();
}

bool PdfFile::finish(int catalog, int info, QString *error)
{
    // startxref needs the position of the word xref itself, so it is taken before anything is
    // appended: bytes already flushed plus those still buffered.
    const qint64 xref = m_written + m_buffer.size();
    m_buffer += "xref\n0 ";
    appendInt(m_buffer, qint64(m_offsets.size()));
    m_buffer += "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        // Entries have a fixed width of 20 bytes so that readers can index them: offset 1234
        // becomes "0000001234 00000 n " and a newline. A number reserved but never begun still
        // holds -1 and is listed as free.
        const QByteArray offset = QByteArray::number(std::max<qint64>(0, m_offsets[i]));
        m_buffer += QByteArray(10 - offset.size(), '0') + offset;
        m_buffer += m_offsets[i] < 0 ? " 00000 f \n" : " 00000 n \n";
    }
    m_buffer += "trailer\n<< /Size ";
    appendInt(m_buffer, qint64(m_offsets.size()));
    m_buffer += " /Root ";
    appendInt(m_buffer, catalog);
    m_buffer += " 0 R /Info ";
    appendInt(m_buffer, info);
    m_buffer += " 0 R >>\nstartxref\n";
    appendInt(m_buffer, xref);
    m_buffer += "\n%%EOF\n";
    flush();
    if (m_ok && m_file.commit())
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

int writeImage(PdfFile &pdf, const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xd8")) {
        // The frame header gives size and colour components.
        qsizetype at = 2;
        // Walks the marker segments after the two-byte start marker. A JPEG without a usable
        // frame, or with four components such as CMYK, leaves the loop and is decoded by QImage
        // below.
        while (at + 9 < bytes.size() && uchar(bytes[at]) == 0xff) {
            const uchar marker = uchar(bytes[at + 1]);
            const int length = u16(bytes, at + 2);
            // C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
            // coding).
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
                && marker != 0xcc;
            if (frame) {
                const int height = u16(bytes, at + 5), width = u16(bytes, at + 7);
                const int components = uchar(bytes[at + 9]);
                if (width <= 0 || height <= 0 || (components != 1 && components != 3))
                    break;
                const int object = pdf.reserve();
                QByteArray dict("/Type /XObject /Subtype /Image /Width ");
                appendInt(dict, width);
                dict += " /Height ";
                appendInt(dict, height);
                dict += components == 1 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB";
                dict += " /BitsPerComponent 8 /Filter /DCTDecode";
                pdf.stream(object, bytes, dict, false);
                return object;
            }
            if (length < 2)
                break;
            // The length counts its own two bytes but not the marker: length 16 moves on by 18.
            at += 2 + length;
        }
    }
    QImage img = QImage::fromData(bytes);
    if (img.isNull())
        return 0;
    int mask = 0;
    if (img.hasAlphaChannel()) {
        const QImage alpha = img.convertToFormat(QImage::Format_Alpha8);
        QByteArray pixels;
        pixels.reserve(qsizetype(alpha.width()) * alpha.height());
        for (int y = 0; y < alpha.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        mask = pdf.reserve();
        QByteArray dict("/Type /XObject /Subtype /Image /Width ");
        appendInt(dict, alpha.width());
        dict += " /Height ";
        appendInt(dict, alpha.height());
        dict += " /ColorSpace /DeviceGray /BitsPerComponent 8";
        pdf.stream(mask, pixels, dict);
        // Colour as it shows over white paper where the mask is not honoured.
        QImage flat(img.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, img);
        img = flat;
    } else {
        img = img.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray pixels;
    pixels.reserve(qsizetype(img.width()) * img.height() * 3);
    // QImage pads scan lines to four bytes while PDF wants packed rows, so only the pixels are
    // copied: at width 5, 15 of 16 bytes.
    for (int y = 0; y < img.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 3);
    const int object = pdf.reserve();
    QByteArray dict("/Type /XObject /Subtype /Image /Width ");
    appendInt(dict, img.width());
    dict += " /Height ";
    appendInt(dict, img.height());
    dict += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (mask) {
        dict += " /SMask ";
        appendInt(dict, mask);
        dict += " 0 R";
    }
    pdf.stream(object, pixels, dict);
    return object;
}

} // namespace lumbara::printing::pdf
