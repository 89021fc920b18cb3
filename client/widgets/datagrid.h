#pragma once

#include "data/datasetmodel.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTableView>

#include <array>

namespace lumbara {

// The grid of every list window: a table over a dataset with the record number in the row
// header, every other row shaded (theme::GridAlternateRow), 30 px rows, whole-row selection
// and no editing in the cells (check columns excepted). Selecting a row moves the dataset's
// current row and a move of the current row elsewhere moves the selection. Space ticks or
// clears the row's check column from any cell of the row.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 30;
    // How many rows setFitColumnsToContents measures.
    static constexpr int FitRows = 60;

    explicit DataGrid(QWidget *parent = nullptr);
    DataGrid(Dataset *dataset, const QVector<ColumnSpec> &columns = {}, QWidget *parent = nullptr);

    // Binds the grid to a dataset; the grid owns the model it makes.
    void setDataset(Dataset *dataset, const QVector<ColumnSpec> &columns = {});
    Dataset *dataset() const { return m_dataset; }
    DatasetModel *datasetModel() const { return m_model; }

    // The highlighted row, or -1 when the user sees none (the highlight can be cleared while
    // the dataset still stands on a row).
    int selectedRow() const;
    // What an action on "the selected row" calls first: puts the dataset on the highlighted
    // row and answers true, or answers false when no row is highlighted.
    bool moveToSelectedRow();

    // Every column but the last takes the width of its contents (the header and the first
    // FitRows rows) whenever the rows change; the last takes the rest.
    void setFitColumnsToContents(bool fit);
    // ... or the column of this field takes the rest, and the last fits its contents too (a
    // figure stays beside its description instead of across the window).
    void setStretchField(const QString &field);

signals:
    // A double click on a row (the dataset stands on that row already).
    void rowActivated(int row);
    // The grid shows another dataset (a new model).
    void datasetChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followDataset(int row);
    void moveDataset(int row);
    void fitColumns();
    int checkColumn() const;

    QPointer<Dataset> m_dataset;
    DatasetModel *m_model = nullptr;
    bool m_syncing = false;
    bool m_fitColumns = false;
    QString m_stretchField;
    // Advance widths of the Latin-1 characters in m_widthFont, for fitting columns.
    QFont m_widthFont;
    bool m_charWidthsFilled = false;
    std::array<qreal, 256> m_charWidths {};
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
    void watchModel();
    void widenForTexts();

    QPointer<DataGrid> m_grid;
    QPointer<QAbstractItemModel> m_model;
    QStringList m_sumFields;
    QHash<QString, QString> m_texts;
};

} // namespace lumbara
