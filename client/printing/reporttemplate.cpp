/*
 * Builds a report's layout in memory: the helpers append cells, pictures, lines, bands, groups and
 * sums, and several return a reference so the caller can go on styling the new item. A group's
 * bands carry the index that addGroup returned, so the group is added first. RowView is the read
 * side, through which a sum's function gets the fields of a row.
 */
#include "printing/reporttemplate.h"

#include "printing/reportdata.h"
#include "printing/reportformat.h"

namespace lumbara::printing {

PageSetup PageSetup::a4Portrait(double margin)
{
    return {QSizeF(210, 297), margin, margin, margin, margin};
}

PageSetup PageSetup::a4Landscape(double margin)
{
    return {QSizeF(297, 210), margin, margin, margin, margin};
}

PageSetup PageSetup::receipt95x140(double margin)
{
    return {QSizeF(95, 140), margin, margin, margin, margin};
}

PageSetup PageSetup::folio330x210(double margin)
{
    return {QSizeF(330, 210), margin, margin, margin, margin};
}

// Sets format and alignment together; a later format() or center() in the chain overrides its
// half.
Cell &Cell::money()
{
    displayFormat = kMoneyFormat;
    hAlign = Align::Right;
    return *this;
}

// The reference stays valid while more cells are added, since appending to a deque moves no
// elements.
Cell &Band::text(double x, double y, double w, double h, const QString &text)
{
    Cell c;
    c.rect = QRectF(x, y, w, h);
    c.text = text;
    cells.push_back(std::move(c));
    return cells.back();
}

// Pictures sit in a vector, so use the reference before adding the next one to this band.
ImageCell &Band::image(double x, double y, double w, double h, const QStringList &fields)
{
    images.push_back({QRectF(x, y, w, h), fields, {}, true});
    return images.back();
}

ImageCell &Band::image(double x, double y, double w, double h, const QByteArray &data)
{
    images.push_back({QRectF(x, y, w, h), {}, data, true});
    return images.back();
}

void Band::line(double x1, double y1, double x2, double y2, float width)
{
    lines.push_back({QPointF(x1, y1), QPointF(x2, y2), width});
}

QVariant RowView::value(const QString &field) const
{
    if (!m_source)
        return {};
    auto it = m_cache->find(field);
    // The index is cached even when negative, so an absent field is looked up once. The cache is
    // keyed by name alone and must serve a single source.
    if (it == m_cache->end())
        it = m_cache->insert(field, m_source->fieldIndex(field));
    return it.value() < 0 ? QVariant() : m_source->value(m_row, it.value());
}

Band &ReportTemplate::addBand(BandKind kind, double height)
{
    bands.emplace_back(kind, height);
    return bands.back();
}

int ReportTemplate::addGroup(const QString &keyField, bool startNewPage, const QString &outlineText)
{
    groups.push_back({keyField, startNewPage, outlineText});
    return int(groups.size() - 1);
}

Band &ReportTemplate::addGroupHeader(int group, double height)
{
    bands.emplace_back(BandKind::GroupHeader, height, group);
    return bands.back();
}

Band &ReportTemplate::addGroupFooter(int group, double height)
{
    bands.emplace_back(BandKind::GroupFooter, height, group);
    return bands.back();
}

void ReportTemplate::addSum(const QString &name, std::function<double(const RowView &)> value)
{
    sums.push_back({name, std::move(value)});
}

} // namespace lumbara::printing
