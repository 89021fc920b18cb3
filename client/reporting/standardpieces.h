#pragma once

#include "printing/reportdata.h"
#include "printing/reporttemplate.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace lumbara::reporting {

// The engine knows nothing of schools: these are the school's own pieces, built from its
// primitives.
using printing::Band;
using printing::ReportTemplate;
using printing::TableSource;

// The letterhead of the list reports: the logo at the left; beside it the foundation's name
// (bold, larger), the school's name and "address  phone"; a double rule across the page.
// Fields of the one-row source `source`: namayayasan, sekolah, alamat, telp, and the
// picture from logo, or logoyayasan when the school has none.
constexpr double kLetterheadHeight = 27;
void addLetterhead(Band &band, double width, const QString &source = QStringLiteral("kop"),
                   double top = 0);
// As the page header of the template, on every page.
Band &addLetterhead(ReportTemplate &layout, const QString &source = QStringLiteral("kop"));

// The signature block after a report's last line: "<kota>, <today dd mmmm yyyy>" at the
// right, under it "Petugas " and, a few lines lower, the user's name (field nama of
// `userSource`).
constexpr double kSignatureHeight = 30;
void addSignatureBlock(Band &band, double width, double top = 0,
                       const QString &letterheadSource = QStringLiteral("kop"),
                       const QString &userSource = QStringLiteral("user"));
// As a report footer band of its own.
Band &addSignatureBlock(ReportTemplate &layout,
                        const QString &letterheadSource = QStringLiteral("kop"),
                        const QString &userSource = QStringLiteral("user"));

// One-row sources for windows (and tests) that hold the values rather than a dataset.
std::shared_ptr<TableSource> letterheadRow(const QString &foundation, const QString &school,
                                           const QString &address, const QString &phone,
                                           const QString &city, const QByteArray &logo = {});
std::shared_ptr<TableSource> userRow(const QString &name);

} // namespace lumbara::reporting
