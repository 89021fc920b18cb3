#pragma once

#include "printing/reporttemplate.h"

#include <QString>

#include <vector>

namespace lumbara::reporting {

// One column of a printed list: heading, field of the row (empty: the running line number),
// width in mm.
struct ListColumn
{
    QString heading;
    QString field;
    double width;
    enum Kind { Text, Wrapped, Centred, Money } kind = Text;
    // Money columns only: the sum under the column in the total line.
    bool summed = false;
    // Printed only where it differs from the line above.
    bool suppressed = false;
};

// The body of a list report under the letterhead: the title once (and `subtitleLines`, each a
// text with [fields], one per line under it), the framed column heads on every page, one framed
// line per row, and when a column is summed a total line "Total : " after the last row. The
// columns should fill the printable width.
void addListTable(printing::ReportTemplate &layout, const QString &title,
                  const std::vector<ListColumn> &columns, const QStringList &subtitleLines = {});

// A second footer line under the total line of addListTable: "Saldo : " with the sum of
// `debitField` less the sum of `creditField` over the lines, spanning the two (adjacent) summed
// columns.
void addBalanceLine(printing::ReportTemplate &layout, const std::vector<ListColumn> &columns,
                    const QString &debitField, const QString &creditField);

} // namespace lumbara::reporting
