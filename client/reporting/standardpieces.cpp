/*
 * Places a letterhead and a signature block at fixed millimetre offsets in a band, with text
 * pieces that name fields of one-row sources; letterheadRow and userRow build such sources from
 * plain values. Each block has a form that draws into a given band from `top` down, and one that
 * adds a band of its own and calls the first.
 */
#include "reporting/standardpieces.h"

namespace lumbara::reporting {

using namespace printing;

void addLetterhead(Band &band, double width, const QString &source, double top)
{
    const QString s = source + QLatin1Char('.');
    // The picture ends at top + 22, 1.5 mm above the first rule, and 3 mm short of the texts at x
    // = 25.
    band.image(0, top + 1, 22, 21,
               QStringList {s + QStringLiteral("logo"), s + QStringLiteral("logoyayasan")});
    const double x = 25;
    const double w = width - x;
    band.text(x, top + 1, w, 7, QStringLiteral("[%1namayayasan]").arg(s)).bold().size(14);
    band.text(x, top + 8, w, 6, QStringLiteral("[%1sekolah]").arg(s)).size(11);
    // One arg() call fills both places: source kop gives [kop.alamat] [kop.telp].
    band.text(x, top + 14, w, 5, QStringLiteral("[%1alamat] [%1telp]").arg(s)).size(9);
    band.line(0, top + 23.5, width, top + 23.5, 0.6f);
    band.line(0, top + 24.5, width, top + 24.5, 0.2f);
    // Grows the band but never shrinks it, so a band already taller keeps its height.
    band.height = std::max(band.height, top + kLetterheadHeight);
}

Band &addLetterhead(ReportTemplate &layout, const QString &source)
{
    Band &band = layout.addBand(BandKind::PageHeader, kLetterheadHeight);
    addLetterhead(band, layout.printableWidth(), source);
    return band;
}

void addSignatureBlock(Band &band, double width, double top, const QString &letterheadSource,
                       const QString &userSource)
{
    const double blockWidth = 60;
    band.text(0, top + 4, width, 5,
              QStringLiteral("[%1.kota], [Date|dd mmmm yyyy]").arg(letterheadSource))
        .right()
        .size(9);
    // With a width of 200 the block starts at x = 140. This line ends at top + 14 and the name
    // starts at top + 24, which leaves 10 mm empty between them.
    band.text(width - blockWidth, top + 9, blockWidth, 5, QStringLiteral("Petugas "))
        .center()
        .size(9);
    band.text(width - blockWidth, top + 24, blockWidth, 5,
              QStringLiteral("[%1.nama]").arg(userSource))
        .center()
        .size(9);
    band.height = std::max(band.height, top + kSignatureHeight);
}

Band &addSignatureBlock(ReportTemplate &layout, const QString &letterheadSource,
                        const QString &userSource)
{
    Band &band = layout.addBand(BandKind::ReportFooter, kSignatureHeight);
    addSignatureBlock(band, layout.printableWidth(), 0, letterheadSource, userSource);
    return band;
}

std::shared_ptr<TableSource> letterheadRow(const QString &foundation, const QString &school,
                                           const QString &address, const QString &phone,
                                           const QString &city, const QByteArray &logo)
{
    // Values pair with the field names by position, so change both lists together. An empty logo
    // is stored as a null value rather than as empty bytes.
    return std::make_shared<TableSource>(
        QStringList {QStringLiteral("namayayasan"), QStringLiteral("sekolah"),
                     QStringLiteral("alamat"), QStringLiteral("telp"), QStringLiteral("kota"),
                     QStringLiteral("logo")},
        std::vector<QVariantList> {
            {foundation, school, address, phone, city, logo.isEmpty() ? QVariant() : logo}});
}

std::shared_ptr<TableSource> userRow(const QString &name)
{
    return std::make_shared<TableSource>(QStringList {QStringLiteral("nama")},
                                         std::vector<QVariantList> {{name}});
}

} // namespace lumbara::reporting
