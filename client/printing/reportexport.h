#pragma once

#include "printing/prepareddocument.h"

#include <QString>

#include <vector>

namespace lumbara::printing {

// A line of text items that share their top edge, left to right.
struct FlowRow
{
    int page = 0;
    float y = 0;
    float height = 0;
    std::vector<const TextItem *> texts;
};

// The report's texts as rows in reading order. With skipRepeated, what a page repeats
// (page header after the first page, repeated column heads, page footers) is left out.
std::vector<FlowRow> flowRows(const PreparedDocument &doc, bool skipRepeated);

// The pages' text as RTF: one paragraph per row, cells placed with tab stops, a page break
// between pages.
bool exportRtf(const PreparedDocument &doc, const QString &path, QString *error = nullptr);
QByteArray toRtf(const PreparedDocument &doc);

// An Excel workbook: the report's rows and columns as cells, numbers as numbers. Written as
// .xlsx rather than the old binary .xls, as that is what Excel and LibreOffice open today.
bool exportXlsx(const PreparedDocument &doc, const QString &path, QString *error = nullptr);

} // namespace lumbara::printing
