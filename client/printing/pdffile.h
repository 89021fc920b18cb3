#pragma once

// The object writer: a PDF file's numbered objects and streams, its cross-reference table and
// trailer, written through a buffer into a file that appears only when it is whole.

#include "printing/pdfbytes.h"

#include <QSaveFile>

#include <vector>

namespace lumbara::printing::pdf {

class PdfFile
{
public:
    explicit PdfFile(const QString &path)
        : m_file(path)
    {
        m_offsets.push_back(0);
    }

    bool open(QString *error);

    int reserve()
    {
        m_offsets.push_back(-1);
        return int(m_offsets.size()) - 1;
    }

    QByteArray &begin(int object)
    {
        m_offsets[size_t(object)] = m_written + m_buffer.size();
        appendInt(m_buffer, object);
        m_buffer += " 0 obj\n";
        return m_buffer;
    }

    void end()
    {
        m_buffer += "\nendobj\n";
        if (m_buffer.size() > (1 << 20))
            flush();
    }

    void object(int object, const QByteArray &body)
    {
        begin(object) += body;
        end();
    }

    // A stream object; `dict` is the dictionary's entries besides /Length and /Filter.
    void stream(int object, const QByteArray &data, const QByteArray &dict = {},
                bool compress = true);

    QByteArray &raw() { return m_buffer; }

    bool finish(int catalog, int info, QString *error);

    void cancel() { m_file.cancelWriting(); }

private:
    void flush()
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    bool m_ok = true;
};

// The pixels of an image as PDF image objects: JPEG goes in as it is, anything else as
// deflated RGB with its alpha as a soft mask. Returns 0 when the bytes are no image.
int writeImage(PdfFile &pdf, const QByteArray &bytes);

} // namespace lumbara::printing::pdf
