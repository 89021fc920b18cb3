/*
 * Gives a report one way to read rows of named fields, from an in-memory table or a live dataset;
 * a field is looked up by name once and then read by its index.
 */
#include "printing/reportdata.h"

#include "data/dataset.h"

namespace lumbara::printing {

ReportDataSource::~ReportDataSource() = default;

int ReportDataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TableSource::TableSource(QStringList fields, std::vector<QVariantList> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{ }

QVariant TableSource::value(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const QVariantList &r = m_rows[size_t(row)];
    // The index is checked against the row itself, since a row may hold fewer values than there
    // are field names.
    return field >= 0 && field < r.size() ? r[field] : QVariant();
}

int DatasetSource::rowCount() const
{
    return m_dataset.recordCount();
}

QStringList DatasetSource::fieldNames() const
{
    return m_dataset.fieldNames();
}

QVariant DatasetSource::value(int row, int field) const
{
    return m_dataset.valueAt(row, field);
}

} // namespace lumbara::printing
