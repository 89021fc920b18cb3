/*
 * Turns a list of SheetColumn into the title block, the two-row headings and the detail line of an
 * attendance sheet. One pass over the columns places a heading and its detail cell at the same x,
 * which keeps the two bands aligned.
 */
#include "attendance/attendancereport.h"

namespace lumbara::attendance {

using namespace printing;

void addAttendanceSheet(ReportTemplate &layout, const QString &title, const QStringList &about,
                        const std::vector<SheetColumn> &columns)
{
    const double width = layout.printableWidth();
    constexpr double kRow = 5;
    // The title ends at 9 mm and each line below it takes 5 mm: two lines end at 19 in a band of
    // 11 + 10 = 21 mm, which leaves 2 mm under them.
    Band &head = layout.addBand(BandKind::ReportHeader, 11 + kRow * about.size());
    head.text(0, 2, width, 7, title).center().bold().underline().size(12);
    for (qsizetype i = 0; i < about.size(); ++i)
        head.text(0, 9 + kRow * i, width, kRow, about[i]).center().size(9);

    Band &headings = layout.addBand(BandKind::ColumnHeader, 2 * kRow);
    Band &line = layout.addBand(BandKind::Detail, kRow);
    double x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const SheetColumn &c = columns[i];
        if (c.group.isEmpty()) {
            headings.text(x, 0, c.width, 2 * kRow, c.heading)
                .center()
                .middle()
                .bold()
                .size(8)
                .framed();
        } else {
            // The group heading once, over this column and the next ones of the group.
            if (i == 0 || columns[i - 1].group != c.group) {
                // Only neighbouring columns count towards a span: Masuk and Keluar at 15 mm each
                // give a "Jam" cell of 30 mm. A group that came back after another column would
                // get a second heading cell.
                double span = 0;
                for (size_t j = i; j < columns.size() && columns[j].group == c.group; ++j)
                    span += columns[j].width;
                headings.text(x, 0, span, kRow, c.group).center().middle().bold().size(8).framed();
            }
            headings.text(x, kRow, c.width, kRow, c.heading)
                .center()
                .middle()
                .bold()
                .size(7)
                .framed();
        }
        Cell &cell = line.text(x, 0, c.width, kRow,
                               c.field.isEmpty() ? QStringLiteral("[Line#]")
                                                 : QStringLiteral("[%1]").arg(c.field))
                         .middle()
                         .size(c.group.isEmpty() ? 8 : 7)
                         .framed();
        if (c.centred || c.field.isEmpty())
            cell.center();
        x += c.width;
    }
}

} // namespace lumbara::attendance
