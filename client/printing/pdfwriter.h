#pragma once

#include "printing/prepareddocument.h"

#include <QString>

namespace lumbara::printing {

// Our own PDF writer for prepared documents. It writes the page contents directly (text at
// points, lines in batches, fills and images) and embeds each font once, with only the
// glyphs the document uses, so the text stays searchable and copyable. Qt's PDF engine
// does the same job several times slower: it goes through the paint engine per item,
// grows a page buffer for every page and subsets fonts through a general path.
enum class PdfResult {
    Written,
    // A font has no TrueType outlines (a CFF/PostScript font, say): nothing was written and
    // the caller should draw the document through QPainter instead.
    Unsupported,
    Failed,
};

PdfResult writePdf(const PreparedDocument &doc, const QString &path, QString *error = nullptr);

} // namespace lumbara::printing
