#pragma once

#include "printing/reporttemplate.h"

#include <QString>
#include <QStringList>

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
// under it the lines saying what the sheet is for (its day or month, a legend of its codes),
// the two-row framed headings on every page and one framed line per teacher.
void addAttendanceSheet(printing::ReportTemplate &layout, const QString &title,
                        const QStringList &about, const std::vector<SheetColumn> &columns);

} // namespace lumbara::attendance
