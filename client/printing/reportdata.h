#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace lumbara {
class Dataset;
}

namespace lumbara::printing {

// Rows of named fields that a report reads. Field names are matched without regard to case,
// as the database hands them over in lower case and templates may spell them otherwise.
class ReportDataSource
{
public:
    virtual ~ReportDataSource();
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // -1 when the source has no such field.
    int fieldIndex(const QString &name) const;
};

// An in-memory table: what tests and small windows feed a report with.
class TableSource : public ReportDataSource
{
public:
    TableSource() = default;
    explicit TableSource(QStringList fields, std::vector<QVariantList> rows = {});

    void addRow(QVariantList row) { m_rows.push_back(std::move(row)); }

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

// Reads the rows of a window's Dataset as they are when the report is prepared. The dataset
// must outlive the report's preparation; its current row is left alone.
class DatasetSource : public ReportDataSource
{
public:
    explicit DatasetSource(const Dataset &dataset)
        : m_dataset(dataset)
    { }

    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant value(int row, int field) const override;

private:
    const Dataset &m_dataset;
};

} // namespace lumbara::printing
