#include "reporting/listreport.h"

namespace lumbara::reporting {

using namespace printing;

void addListTable(ReportTemplate &layout, const QString &title,
                  const std::vector<ListColumn> &columns, const QStringList &subtitleLines)
{
    const double width = layout.printableWidth();
    constexpr double kLine = 5;
    Band &head = layout.addBand(BandKind::ReportHeader, 10 + kLine * subtitleLines.size());
    head.text(0, 2, width, 6, title).center().bold().size(12);
    for (int i = 0; i < subtitleLines.size(); ++i)
        head.text(0, 10 + kLine * i, width, kLine, subtitleLines.at(i)).size(9);

    Band &headings = layout.addBand(BandKind::ColumnHeader, 6);
    Band &line = layout.addBand(BandKind::Detail, kLine);
    double x = 0;
    double totalLabelEnd = -1;
    bool anySum = false;
    for (const ListColumn &c : columns) {
        headings.text(x, 0, c.width, 6, c.heading).center().middle().bold().size(8).framed();
        Cell &cell = line.text(x, 0, c.width, kLine,
                               c.field.isEmpty() ? QStringLiteral("[Line#]")
                                                 : QStringLiteral("[%1]").arg(c.field))
                         .size(8)
                         .framed();
        switch (c.kind) {
        case ListColumn::Text:
            if (c.field.isEmpty())
                cell.center();
            break;
        case ListColumn::Wrapped:
            cell.wrapped();
            break;
        case ListColumn::Centred:
            cell.center();
            break;
        case ListColumn::Money:
            cell.money();
            break;
        }
        if (c.summed)
            anySum = true;
        else if (!anySum)
            totalLabelEnd = x + c.width;
        x += c.width;
    }
    if (!anySum)
        return;
    // "Total : " across the columns before the first sum, then each sum under its column.
    Band &total = layout.addBand(BandKind::ReportFooter, 6);
    if (totalLabelEnd > 0)
        total.text(0, 0, totalLabelEnd, 6, QStringLiteral("Total : "))
            .right()
            .middle()
            .bold()
            .size(8)
            .framed();
    x = 0;
    for (const ListColumn &c : columns) {
        if (c.summed)
            total.text(x, 0, c.width, 6, QStringLiteral("[SUM(%1)]").arg(c.field))
                .money()
                .middle()
                .bold()
                .size(8)
                .framed();
        else if (x >= totalLabelEnd)
            total.text(x, 0, c.width, 6, QString()).framed();
        x += c.width;
    }
}

} // namespace lumbara::reporting
