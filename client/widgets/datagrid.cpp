/*
 * Shows a dataset as a table, keeps the highlighted row and the dataset's current row together,
 * and draws a two-level header above and a line of totals below. A click travels from the
 * selection model through moveDataset() to the dataset; a move made elsewhere comes back through
 * followDataset(), and m_syncing keeps the two from calling each other in a circle. setDataset()
 * makes a new model and selection model, wires them up and announces the change last, so that the
 * footer can attach to the new model. Column widths come from fitColumns(), and the footer then
 * widens columns whose figures need more room.
 */
#include "widgets/datagrid.h"

#include "data/dberror.h"
#include "widgets/theme.h"

#include <QHeaderView>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace lumbara {

namespace {

// Column titles "Group|Title" share one band: the group is written once over the neighbouring
// columns of the same group, each column's own title below it. Titles without a group fill
// the header's whole height.
class BandedHeader : public QHeaderView
{
public:
    explicit BandedHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    { }

    // One grouped title is enough to double the height for all columns, because the header has a
    // single height. Hidden columns are counted too.
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        if (banded())
            s.setHeight(s.height() * 2);
        return s;
    }

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(logical);
        const QString whole = title(logical);
        const qsizetype bar = whole.indexOf(u'|');
        if (bar >= 0) {
            // Wide enough for its own title; the group spans the neighbours.
            const QFontMetrics fm(font());
            // The base class measured the whole "Group|Title", so that text's width is taken off
            // and the title's own is put back: a hint of 100 with 90 for the whole text and 40 for
            // the title gives 50.
            s.setWidth(s.width() - fm.horizontalAdvance(whole)
                       + fm.horizontalAdvance(whole.mid(bar + 1)));
        }
        return s;
    }

    // A column without a group is painted as one full-height cell. Otherwise the upper half shows
    // this column's slice of the group cell and the lower half its own title.
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        const QString whole = title(logical);
        const qsizetype bar = whole.indexOf(u'|');
        if (bar < 0) {
            cell(painter, rect, whole);
            return;
        }
        const QString group = whole.left(bar);
        const int half = rect.height() / 2;
        const QRect top(rect.left(), rect.top(), rect.width(), half);
        // The search for neighbours goes by visual position, so a band follows columns that were
        // moved. groupOf() gives a hidden column no group, so such a column ends the band.
        int first = visualIndex(logical), last = first;
        while (first > 0 && groupOf(logicalIndex(first - 1)) == group)
            --first;
        while (last + 1 < count() && groupOf(logicalIndex(last + 1)) == group)
            ++last;
        const int left = sectionViewportPosition(logicalIndex(first));
        const int right
            = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
        // Each column paints its share of the group's cell, so the text reads as one.
        painter->save();
        // The group cell is as wide as the whole band, so without the clip each column would paint
        // over its neighbours. The clip is lifted again before the lower cell is drawn.
        painter->setClipRect(top);
        cell(painter, QRect(left, rect.top(), right - left, half), group);
        painter->restore();
        // The lower cell takes what the halving left over: a height of 61 splits into 30 and 31.
        cell(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half),
             whole.mid(bar + 1));
    }

private:
    QString title(int logical) const
    {
        return model() ? model()->headerData(logical, orientation()).toString() : QString();
    }
    QString groupOf(int logical) const
    {
        if (isSectionHidden(logical))
            return QString();
        const QString whole = title(logical);
        const qsizetype bar = whole.indexOf(u'|');
        return bar < 0 ? QString() : whole.left(bar);
    }
    bool banded() const
    {
        for (int c = 0; c < count(); ++c)
            if (title(c).contains(u'|'))
                return true;
        return false;
    }
    void cell(QPainter *painter, const QRect &rect, const QString &text) const
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        // Every cell is drawn as a middle section, whatever its place, so the pieces of a band
        // look alike.
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    // The header is replaced first because the settings below go to whichever header is installed.
    // A plain QHeaderView does not react to clicks until told to, unlike the one QTableView makes
    // for itself.
    setHorizontalHeader(new BandedHeader(this));
    horizontalHeader()->setSectionsClickable(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, theme::GridAlternateRow);
    setPalette(pal);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The first click of the pair has already tried to move the dataset. If that move was
        // refused, the dataset stands on another row and no signal goes out, so a handler does not
        // open the wrong record.
        if (index.isValid() && m_dataset && m_dataset->currentRow() == index.row())
            emit rowActivated(index.row());
    });
}

DataGrid::DataGrid(Dataset *dataset, const QVector<ColumnSpec> &columns, QWidget *parent)
    : DataGrid(parent)
{
    setDataset(dataset, columns);
}

void DataGrid::setDataset(Dataset *dataset, const QVector<ColumnSpec> &columns)
{
    // Without this the previous dataset, if it still lives, would go on moving the selection of a
    // grid that no longer shows it.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    // The old model is deleted only after setModel() has put the new one in place, so the view
    // does not point at a deleted model.
    auto *old = m_model;
    m_dataset = dataset;
    m_model = new DatasetModel(dataset, columns, this);
    setModel(m_model);
    delete old;
    // A width of 0 leaves the column at the header's default size.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(c, columns[c].width);

    // setModel() created a new selection model, so this connection has to be made again for each
    // dataset. Selection changes that followDataset() makes itself are ignored through m_syncing.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && current.isValid())
                    moveDataset(current.row());
            });
    connect(dataset, &Dataset::currentRowChanged, this, &DataGrid::followDataset);
    // After a reset the model has been rebuilt first (it connected earlier).
    connect(dataset, &Dataset::reset, this, [this] { followDataset(m_dataset->currentRow()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::fitColumns);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::fitColumns);
    followDataset(dataset->currentRow());
    fitColumns();
    // Sent last, when model, selection and widths are in place. The footer connects to the model
    // on this signal, after fitColumns() was connected, so on later model changes its widening
    // runs after the fitting and is not undone by it.
    emit datasetChanged();
}

int DataGrid::selectedRow() const
{
    if (!selectionModel() || !m_model)
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Unlike moveDataset(), this does not wrap the move in guarded(), so an error from posting a
// pending row reaches the caller and stops its action. The position is compared again at the end
// instead of taking the move for granted.
bool DataGrid::moveToSelectedRow()
{
    const int row = selectedRow();
    if (row < 0 || !m_dataset || row >= m_dataset->recordCount())
        return false;
    if (row != m_dataset->currentRow())
        m_dataset->setCurrentRow(row);
    return m_dataset->currentRow() == row;
}

// Turning fitting off leaves widths and resize modes as they are; it only stops later adjustments.
void DataGrid::setFitColumnsToContents(bool fit)
{
    m_fitColumns = fit;
    fitColumns();
}

void DataGrid::setStretchField(const QString &field)
{
    m_stretchField = field;
    fitColumns();
}

void DataGrid::fitColumns()
{
    if (!m_fitColumns || !m_model)
        return;
    // The last column takes the rest unless a column with the stretch field is found, so an
    // unknown field name changes nothing.
    int stretch = m_model->columnCount() - 1;
    if (!m_stretchField.isEmpty())
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (m_model->column(c).field == m_stretchField)
                stretch = c;
    // Only one column may take up the spare width. With five columns and the stretch field in
    // column 2, column 2 gets Stretch, the others stay Interactive and the last is no longer
    // stretched.
    horizontalHeader()->setStretchLastSection(stretch == m_model->columnCount() - 1);
    for (int c = 0; c < m_model->columnCount(); ++c)
        horizontalHeader()->setSectionResizeMode(
            c,
            c == stretch && stretch != m_model->columnCount() - 1 ? QHeaderView::Stretch
                                                                  : QHeaderView::Interactive);
    // Widths from the header and the first rows only (about two screens): measuring every row
    // of a list of thousands costs more than reading it from the server. Text columns are
    // measured by their text, as the item delegate lays it out (the focus frame's margin on
    // both sides, and the grid line), without building a style option per cell.
    const QFontMetrics metrics(font());
    // The table of widths is filled once and again only when the font changes, since this method
    // runs on every change of the model's data.
    if (!m_charWidthsFilled || m_widthFont != font()) {
        m_charWidthsFilled = true;
        m_widthFont = font();
        const QFontMetricsF exact(m_widthFont);
        for (int ch = 0; ch < 256; ++ch)
            m_charWidths[size_t(ch)] = exact.horizontalAdvance(QChar(ch));
    }
    // Latin-1 text is measured by adding up its characters' exact advances, with a little to
    // spare for rounding (kerning only narrows it, so the column is never too narrow); other
    // text is laid out.
    auto textWidth = [&](const QString &text) {
        qreal sum = 0;
        for (const QChar ch : text) {
            if (ch.unicode() > 0xff)
                return metrics.horizontalAdvance(text);
            sum += m_charWidths[ch.unicode()];
        }
        // A sum of 50.5 becomes 51.51, is rounded up to 52 and ends as 54.
        return int(std::ceil(sum * 1.02)) + 2;
    };
    // With a focus margin of 2 and the grid lines shown this is 2 * (2 + 1) + 1 = 7.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
        + (showGrid() ? 1 : 0);
    const int rows = std::min(m_model->rowCount(), FitRows);
    // Gives Qt the same row limit for the check columns, which it measures itself below because a
    // tick box has no text to add up.
    horizontalHeader()->setResizeContentsPrecision(FitRows);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c == stretch)
            continue;
        if (m_model->column(c).format == DisplayFormat::Check) {
            resizeColumnToContents(c);
            continue;
        }
        // The header's own hint is the lower bound, so a column of short values still shows its
        // title.
        int width = horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            width = std::max(width,
                             textWidth(m_model->data(m_model->index(r, c)).toString()) + margin);
        if (columnWidth(c) != width)
            setColumnWidth(c, width);
    }
}

// Finds the first check column that can be edited; read-only ones are passed over, so Space does
// not try to change them.
int DataGrid::checkColumn() const
{
    if (!m_model)
        return -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const ColumnSpec &column = m_model->column(c);
        if (column.format == DisplayFormat::Check && column.editable)
            return c;
    }
    return -1;
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // The tick belongs to the row: Space flips it wherever the cursor stands in the row.
    if (event->key() == Qt::Key_Space
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Space with Shift, Ctrl or Alt is left to the table. So is a plain Space when there is no
        // editable check column or no highlighted row.
        const int column = checkColumn();
        const int row = selectedRow();
        if (column >= 0 && row >= 0) {
            const QModelIndex cell = m_model->index(row, column);
            const bool on = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // The change goes through the model, as a click on the box would. The event ends here,
            // so the table does not act on the same key as well.
            m_model->setData(cell, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::followDataset(int row)
{
    if (!m_model || m_syncing)
        return;
    // setCurrentIndex() below fires the selection signal at once; the flag keeps that from being
    // taken for a choice by the user and sent back to the dataset.
    m_syncing = true;
    // A dataset without a current row, such as an empty one, clears both the highlight and the
    // current cell.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // The cursor stays in its column where it can. Without a current cell the column is -1 and
        // becomes 0; column 6 in a grid of four columns becomes 3.
        const int col = qMax(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, qMin(col, m_model->columnCount() - 1));
        selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DataGrid::moveDataset(int row)
{
    // Nothing to do when the dataset is already there, which also spares a needless post of a
    // pending row.
    if (!m_dataset || row == m_dataset->currentRow())
        return;
    const bool ok = guarded([&] { m_dataset->setCurrentRow(row); });
    // The selection model is still in the middle of its own change here, so the correction waits
    // for the event loop. By then the dataset may be gone, hence the check inside.
    if (!ok) {
        // The move was refused (a pending row failed to post): put the selection back.
        QTimer::singleShot(0, this, [this] {
            if (m_dataset)
                followDataset(m_dataset->currentRow());
        });
    }
}

// The grid must not be null. The footer keeps no positions of its own but reads them from the
// header while painting, so each resize, move or scroll only has to ask for a repaint.
GridFooter::GridFooter(DataGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("gridFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    QHeaderView *h = grid->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // A grid given another dataset has another model: follow it.
    connect(grid, &DataGrid::datasetChanged, this, &GridFooter::watchModel);
    watchModel();
}

void GridFooter::watchModel()
{
    // When setDataset() has replaced the model, the old one is already deleted and this pointer
    // has become null by itself.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = m_grid ? m_grid->model() : nullptr;
    if (m_model) {
        auto repaint = [this] {
            widenForTexts();
            update();
        };
        connect(m_model, &QAbstractItemModel::modelReset, this, repaint);
        connect(m_model, &QAbstractItemModel::dataChanged, this, repaint);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, repaint);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, repaint);
    }
    update();
}

void GridFooter::setSumField(const QString &field)
{
    // Naming the same field twice, in whatever case, adds it once.
    if (!m_sumFields.contains(field, Qt::CaseInsensitive))
        m_sumFields << field;
    widenForTexts();
    update();
}

void GridFooter::setText(const QString &field, const QString &text)
{
    // Stored under the lower-case name because the lookups lower it too; a second text for a field
    // replaces the first.
    m_texts.insert(field.toLower(), text);
    widenForTexts();
    update();
}

void GridFooter::widenForTexts()
{
    // A figure is never cut: a column narrower than its footer's text is widened to it.
    if (!m_grid || !m_grid->datasetModel())
        return;
    // Measured in bold because paintEvent() draws in bold; the normal font would give too small a
    // width.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QHeaderView *h = m_grid->horizontalHeader();
    for (int c = 0; c < m_grid->datasetModel()->columnCount(); ++c) {
        // A stretched column gets its width from the header, so setting one here would have no
        // lasting effect.
        if (h->isSectionHidden(c) || h->sectionResizeMode(c) == QHeaderView::Stretch)
            continue;
        const QString t = textFor(c);
        if (t.isEmpty())
            continue;
        // The 10 px cover the 4 px that painting leaves free on each side, with 2 to spare. A text
        // of 95 needs 105: a column of 80 grows to that, one of 120 keeps its width.
        const int needed = metrics.horizontalAdvance(t) + 10;
        if (h->sectionSize(c) < needed)
            m_grid->setColumnWidth(c, needed);
    }
}

QString GridFooter::text(const QString &field) const
{
    if (!m_grid || !m_grid->datasetModel())
        return {};
    const int c = m_grid->datasetModel()->columnOf(field);
    // A field that has no column in the grid still gives back the text set for it, though nothing
    // is painted.
    return c < 0 ? m_texts.value(field.toLower()) : textFor(c);
}

QString GridFooter::textFor(int column) const
{
    const DatasetModel *m = m_grid->datasetModel();
    const ColumnSpec &colSpec = m->column(column);
    // A sum outranks a fixed text set for the same field. A column shown as plain text has no
    // number format to borrow, so its sum is written as Number.
    if (m_sumFields.contains(colSpec.field, Qt::CaseInsensitive)) {
        const DisplayFormat f
            = colSpec.format == DisplayFormat::Text ? DisplayFormat::Number : colSpec.format;
        return formatValue(m->columnSum(column), f, QLocale());
    }
    return m_texts.value(colSpec.field.toLower());
}

QSize GridFooter::sizeHint() const
{
    return {100, DataGrid::RowHeight};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), theme::GridFooterFill);
    p.setPen(theme::FrameRule);
    p.drawLine(rect().topLeft(), rect().topRight());
    if (!m_grid || !m_grid->datasetModel())
        return;
    const QHeaderView *h = m_grid->horizontalHeader();
    // Header positions start at the grid's viewport, the footer's at its own left edge. A frame of
    // 1 and a row header of 40 shift everything by 41.
    const int x0 = m_grid->frameWidth()
        + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    // Keeps a column that is scrolled partly out of view from painting under the row numbers: at
    // position -20 its cell starts at 21, but drawing begins at 41.
    p.setClipRect(QRect(x0, 0, width() - x0, height()));
    for (int c = 0; c < m_grid->datasetModel()->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString t = textFor(c);
        if (t.isEmpty())
            continue;
        const QRect cell(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
        const bool numeric
            = m_sumFields.contains(m_grid->datasetModel()->column(c).field, Qt::CaseInsensitive);
        // Sums stand at the right, fixed texts at the left.
        p.drawText(cell.adjusted(4, 0, -4, 0),
                   Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft), t);
    }
}

} // namespace lumbara
