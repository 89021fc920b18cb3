#pragma once

#include "printing/report.h"
#include "reporting/listreport.h"

#include <vector>

namespace lumbara {

class Dataset;
class WindowContext;

// The printed books: A4 portrait, 5 mm margins, the letterhead on every page, the heading
// underlined once, one framed line per row of `rows`, the total line and, with `balance`, the
// "Saldo : " line (debet less kredit).
printing::Report cashbookReport(WindowContext &context, Dataset &rows, const QString &title,
                                const QString &heading,
                                const std::vector<reporting::ListColumn> &columns, bool balance);

} // namespace lumbara
