#pragma once

#include "printing/reporttemplate.h"

#include <QString>

#include <vector>

namespace lumbara::attendance {

// One printed column of an attendance sheet: its heading under an optional group heading
// that spans the following columns of the same group ("Jam" over "Masuk" and "Keluar").
struct SheetColumn
{
    QString group;
    QString heading;
    QString field; // empty: the running line number
    double width; // mm
    bool centred = false;
};

// The attendance sheets under the letterhead: the title centred, bold and underlined once,
// the two-row framed headings on every page and one framed line per teacher.
void addAttendanceSheet(printing::ReportTemplate &layout, const QString &title,
                        const std::vector<SheetColumn> &columns);

} // namespace lumbara::attendance
