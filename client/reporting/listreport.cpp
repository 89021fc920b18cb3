/*
 * Lays out a plain list as bands of a template. Column widths are added up from left to right into
 * an x position, and headings, row cells and footer cells are placed by the same walk, so they
 * line up. addListTable creates a report footer only when a column is summed; addBalanceLine
 * extends that footer, so it runs afterwards and with the same columns.
 */
#include "reporting/listreport.h"

namespace lumbara::reporting {

using namespace printing;

void addListTable(ReportTemplate &layout, const QString &title,
                  const std::vector<ListColumn> &columns, const QStringList &subtitleLines)
{
    const double width = layout.printableWidth();
    constexpr double kLine = 5;
    // Two subtitle lines give 10 + 5 * 2 = 20 mm, with the lines at 10 and 15.
    Band &head = layout.addBand(BandKind::ReportHeader, 10 + kLine * subtitleLines.size());
    head.text(0, 2, width, 6, title).center().bold().size(12);
    for (int i = 0; i < subtitleLines.size(); ++i)
        head.text(0, 10 + kLine * i, width, kLine, subtitleLines.at(i)).size(9);

    Band &headings = layout.addBand(BandKind::ColumnHeader, 6);
    // The reference to the heading band survives this call because bands is a deque.
    Band &line = layout.addBand(BandKind::Detail, kLine);
    double x = 0;
    // Right edge of the columns before the first summed one; it stays -1 when the first column is
    // itself summed, and then no label is drawn. Widths 10, 60, 30 (summed) and 25 give 70: the
    // label spans 0 to 70, the sum starts at 70 and the last column gets an empty framed cell at
    // 100.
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
        if (c.suppressed)
            cell.suppressRepeats();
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

void addBalanceLine(ReportTemplate &layout, const std::vector<ListColumn> &columns,
                    const QString &debitField, const QString &creditField)
{
    Band *footer = nullptr;
    // The last report footer found is the one extended, so call this before a further report
    // footer band is added.
    for (Band &band : layout.bands)
        if (band.kind == BandKind::ReportFooter)
            footer = &band;
    if (!footer)
        return;
    const QString name = QStringLiteral("saldo");
    // The field names are captured by value because the stored function outlives this call.
    layout.addSum(name, [debitField, creditField](const RowView &row) {
        return row.value(debitField).toDouble() - row.value(creditField).toDouble();
    });
    double x = 0;
    double first = -1;
    double end = 0;
    // Widths 10, 60, 30 (debit) and 30 (credit) give first = 70 and end = 130, so one 60 mm cell
    // spans both.
    for (const ListColumn &c : columns) {
        if (c.field == debitField || c.field == creditField) {
            if (first < 0)
                first = x;
            end = x + c.width;
        }
        x += c.width;
    }
    if (first < 0)
        return;
    // The old height is where the new line starts: after addListTable that is 6, and the footer
    // becomes 12.
    const double top = footer->height;
    footer->height += 6;
    if (first > 0)
        footer->text(0, top, first, 6, QStringLiteral("Saldo : "))
            .right()
            .middle()
            .bold()
            .size(8)
            .framed();
    footer->text(first, top, end - first, 6, QStringLiteral("[%1]").arg(name))
        .money()
        .middle()
        .bold()
        .size(8)
        .framed();
    if (end < x)
        footer->text(end, top, x - end, 6, QString()).framed();
}

} // namespace lumbara::reporting
