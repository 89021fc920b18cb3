#pragma once

#include "data/dataset.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QPointer>
#include <QVector>

namespace lumbara {

enum class DisplayFormat {
    Text, // as stored
    Money, // the workstation's currency without decimals ("Rp1.200.000")
    Number, // grouped integer ("1.200.000")
    Date, // "05 Maret 2015"
    ShortDate, // "05-03-2015"
    Check, // boolean shown as a check box
};

struct ColumnSpec
{
    QString field;
    QString title;
    DisplayFormat format = DisplayFormat::Text;
    bool editable = false;
    bool suppressRepeated = false; // blank when equal to the row above
    Qt::Alignment alignment = {}; // default: numbers right, text left
    int width = 0; // preferred width in pixels, 0 = automatic
};

// Formats one value the way grids and edits show it.
QString formatValue(const QVariant &value, DisplayFormat format, const QLocale &locale = QLocale());

// A table model over a dataset. Rows are the dataset's rows, columns the specs (or every
// field when no column is given). Editing a cell writes the value into the dataset's row and
// posts it at once for check columns; other columns stay in the dataset's edit buffer.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);
    DatasetModel(Dataset *dataset, const QVector<ColumnSpec> &columns, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    void setColumns(const QVector<ColumnSpec> &columns);
    const QVector<ColumnSpec> &columns() const { return m_columns; }
    const ColumnSpec &column(int c) const { return m_columns.at(c); }
    int columnOf(const QString &field) const;

    // Sum of a column over all rows (footer sums).
    double columnSum(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A check column whose change is stored by the window (through a server function) rather
    // than by posting the dataset: toggling only emits checkToggled.
    void setChecksStoredByWindow(bool byWindow) { m_checksStoredByWindow = byWindow; }

signals:
    // A check column was toggled by the user (after the dataset moved to that row).
    void checkToggled(int row, const QString &field, bool checked);

private:
    bool m_checksStoredByWindow = false;
    void defaultColumns();
    int fieldOf(int column) const;

    QPointer<Dataset> m_dataset;
    QVector<ColumnSpec> m_columns;
    QVector<int> m_fieldIdx;
    bool m_autoColumns = false;
    QLocale m_locale;
};

} // namespace lumbara
