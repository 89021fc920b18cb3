#pragma once

#include "data/datasetmodel.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

namespace lumbara {

// The grid of every list window: a table over a dataset with the record number in the row
// header, every other row shaded (#DBDBDB), 30 px rows, whole-row selection and no editing
// in the cells (check columns excepted). Selecting a row moves the dataset's current row and
// a move of the current row elsewhere moves the selection.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 30;
    static const QColor AlternateShade;

    explicit DataGrid(QWidget *parent = nullptr);
    DataGrid(Dataset *dataset, const QVector<ColumnSpec> &columns = {}, QWidget *parent = nullptr);

    // Binds the grid to a dataset; the grid owns the model it makes.
    void setDataset(Dataset *dataset, const QVector<ColumnSpec> &columns = {});
    Dataset *dataset() const { return m_dataset; }
    DatasetModel *datasetModel() const { return m_model; }

signals:
    // A double click on a row (the dataset stands on that row already).
    void rowActivated(int row);

private:
    void followDataset(int row);
    void moveDataset(int row);

    QPointer<Dataset> m_dataset;
    DatasetModel *m_model = nullptr;
    bool m_syncing = false;
};

// The footer row under a grid: sums of chosen columns (in the column's format) and fixed
// texts, each under its column, following the grid's column widths and scrolling.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid, QWidget *parent = nullptr);

    void setSumField(const QString &field);
    void setText(const QString &field, const QString &text);
    // The text shown under a column of the grid (by field).
    QString text(const QString &field) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString textFor(int column) const;

    QPointer<DataGrid> m_grid;
    QStringList m_sumFields;
    QHash<QString, QString> m_texts;
};

} // namespace lumbara
