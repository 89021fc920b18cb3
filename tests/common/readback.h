#pragma once

// What a window's list or a prepared document shows, read back as text for comparing.

#include "data/dataset.h"
#include "printing/prepareddocument.h"

#include <QStringList>

namespace lumbara::test {

// The texts of one page (0 the first) or of every page, in the order they were laid out.
inline QStringList pageTexts(const printing::PreparedDocument &doc, int page = -1)
{
    QStringList texts;
    for (int p = 0; p < doc.pageCount(); ++p)
        if (page < 0 || p == page)
            for (const auto &t : doc.pages[size_t(p)].texts)
                texts << t.text().toString();
    return texts;
}

// A column of a list as text, in the list's order.
inline QStringList column(const Dataset &list, const QString &field)
{
    QStringList values;
    for (int r = 0; r < list.recordCount(); ++r)
        values << list.valueAt(r, field).toString();
    return values;
}

inline QStringList column(const Dataset *list, const QString &field)
{
    return column(*list, field);
}

// The same, sorted: for lists whose order is not the point.
inline QStringList sortedColumn(const Dataset *list, const QString &field)
{
    QStringList values = column(*list, field);
    values.sort();
    return values;
}

} // namespace lumbara::test
