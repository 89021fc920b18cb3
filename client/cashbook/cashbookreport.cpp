/*
 * Builds a book's layout from the shared letterhead and list pieces, then attaches the rows and
 * letterhead data to it.
 */
#include "cashbook/cashbookreport.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "reporting/standardpieces.h"

namespace lumbara {

using namespace printing;

Report cashbookReport(WindowContext &context, Dataset &rows, const QString &title,
                      const QString &heading, const std::vector<reporting::ListColumn> &columns,
                      bool balance)
{
    ReportTemplate layout;
    layout.title = title;
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    reporting::addListTable(layout, heading, columns);
    // Has to follow the calls that add the bands. Only the first cell of a report header is
    // underlined, and a header without cells is skipped because front() needs at least one.
    for (Band &band : layout.bands)
        if (band.kind == BandKind::ReportHeader && !band.cells.empty())
            band.cells.front().underline();
    if (balance)
        reporting::addBalanceLine(layout, columns, QStringLiteral("debet"),
                                  QStringLiteral("kredit"));
    Report report(std::move(layout));
    report.setDataset({}, rows);
    report.setDataset(QStringLiteral("kop"), context.reportLetterhead());
    return report;
}

} // namespace lumbara
