/*
 * Presents a Dataset to Qt's views as a table, reading each cell from the dataset when a view asks
 * for it rather than holding a copy. m_fieldIdx maps each column to a field number and is built
 * again on every dataset reset, since reopening can change the fields. Changes in the dataset
 * arrive as signals and are passed on as model notifications. Edits travel the other way:
 * setData() makes the cell's row current, writes the value there, and the dataset's signals then
 * repaint the cell.
 */
#include "data/datasetmodel.h"

#include "data/dberror.h"

#include <QDate>

namespace lumbara {

// Null gives an empty string, so a missing amount shows blank rather than as 0.
QString formatValue(const QVariant &value, DisplayFormat format, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (format) {
    case DisplayFormat::Money:
        // The null symbol makes QLocale use its own currency symbol.
        return locale.toCurrencyString(value.toDouble(), QString(), 0);
    case DisplayFormat::Number:
        return locale.toString(value.toDouble(), 'f', 0);
    case DisplayFormat::Date:
        return locale.toString(value.toDate(), QStringLiteral("dd MMMM yyyy"));
    case DisplayFormat::ShortDate:
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    // No text: the box itself is drawn from Qt::CheckStateRole.
    case DisplayFormat::Check:
        return {};
    case DisplayFormat::Text:
        break;
    }
    // Plain text columns still format two types: dates become day-month-year, and doubles are
    // rounded to whole numbers, so 1499.6 reads "1.500" in an Indonesian locale.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (value.typeId() == QMetaType::Double)
        return locale.toString(value.toDouble(), 'f', 0);
    return value.toString();
}

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : DatasetModel(dataset, {}, parent)
{ }

DatasetModel::DatasetModel(Dataset *dataset, const QVector<ColumnSpec> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    // The model reset stays open until the dataset's reset signal, which after disableControls()
    // comes only with the last enableControls().
    connect(dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::reset, this, [this] {
        // Field numbers may have changed, so the columns are mapped again before the reset ends.
        // Handing m_columns back keeps the count equal, which stops setColumns() from starting a
        // second reset inside this one.
        if (m_autoColumns)
            defaultColumns();
        else
            setColumns(m_columns);
        endResetModel();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // The signal doesn't say which field changed, so the whole row is repainted.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        // A changed value can change the blank of a suppressed cell below.
        if (row + 1 < rowCount())
            emit dataChanged(index(row + 1, 0), index(row + 1, columnCount() - 1));
    });
    connect(dataset, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    if (columns.isEmpty()) {
        // A dataset that isn't open yet has no fields and gives no columns; this flag makes the
        // reset handler fill them in once it opens.
        m_autoColumns = true;
        defaultColumns();
    } else {
        setColumns(columns);
    }
}

// Sends no reset of its own: it runs in the constructor, before a view is attached, or inside the
// dataset's reset.
void DatasetModel::defaultColumns()
{
    m_columns.clear();
    m_fieldIdx.clear();
    for (const QString &f : m_dataset->fieldNames()) {
        m_columns.push_back({f, f});
        m_fieldIdx.push_back(m_dataset->fieldIndex(f));
    }
}

// Ends automatic columns for good, so later resets keep these specs. A field the dataset doesn't
// have is mapped to -1 and its cells stay blank until a reset finds it.
void DatasetModel::setColumns(const QVector<ColumnSpec> &columns)
{
    const bool changeShape = columns.size() != m_columns.size();
    if (changeShape)
        beginResetModel();
    m_autoColumns = false;
    m_columns = columns;
    m_fieldIdx.clear();
    for (const auto &c : m_columns)
        m_fieldIdx.push_back(m_dataset ? m_dataset->fieldIndex(c.field) : -1);
    if (changeShape)
        endResetModel();
}

int DatasetModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::fieldOf(int column) const
{
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

// Reads the dataset directly, so the sum is right even while rowCount() reports 0 for disabled
// controls. Nulls count as 0.
double DatasetModel::columnSum(int column) const
{
    const int f = fieldOf(column);
    if (!m_dataset || f < 0)
        return 0;
    double total = 0;
    for (int r = 0; r < m_dataset->recordCount(); ++r)
        total += m_dataset->valueAt(r, f).toDouble();
    return total;
}

// No rows while controls are disabled, so a view can't read a buffer that is being changed without
// notice. A valid parent is a cell, and cells have no children.
int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || m_dataset->controlsDisabled())
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset)
        return {};
    const ColumnSpec &colSpec = m_columns[index.column()];
    const int f = fieldOf(index.column());
    const QVariant v = m_dataset->valueAt(index.row(), f);
    switch (role) {
    case Qt::DisplayRole: {
        if (colSpec.format == DisplayFormat::Check)
            return {};
        // Compares the stored values, not their text: A, A, B, A shows A, blank, B, A. The edit
        // role still returns the hidden value.
        if (colSpec.suppressRepeated && index.row() > 0
            && m_dataset->valueAt(index.row() - 1, f) == v)
            return QString();
        return formatValue(v, colSpec.format, m_locale);
    }
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (colSpec.format == DisplayFormat::Check)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        // An explicit alignment wins. Otherwise a double is set right even in a text column,
        // because it is shown as a number.
        if (colSpec.alignment)
            return int(colSpec.alignment);
        const bool numeric = colSpec.format == DisplayFormat::Money
            || colSpec.format == DisplayFormat::Number || v.typeId() == QMetaType::Double;
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_dataset)
        return false;
    const ColumnSpec &colSpec = m_columns[index.column()];
    if (!colSpec.editable)
        return false;
    // Making the row current can post a pending edit of another row. An error there, or in the
    // steps below, ends in the error box, and the steps after it are skipped.
    bool ok = guarded([&] {
        m_dataset->setCurrentRow(index.row());
        if (colSpec.format == DisplayFormat::Check && role == Qt::CheckStateRole) {
            const bool checked = value.toInt() == Qt::Checked;
            if (!m_checksStoredByWindow) {
                m_dataset->setValue(colSpec.field, checked);
                m_dataset->post();
            }
            // Sent after the post, so a listener finds the row already stored, and not at all when
            // the post failed.
            emit checkToggled(index.row(), colSpec.field, checked);
        } else if (role == Qt::EditRole) {
            // Stays pending in the dataset until something posts it, such as a move to another
            // row.
            m_dataset->setValue(colSpec.field, value);
        }
    });
    return ok;
}

// Titles and row numbers come from here; row numbers count from 1.
QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant(); // row numbers
    if (section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    // A banded title "Pembayaran|Besar" is drawn on two levels and read as "Pembayaran Besar".
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return QString(m_columns[section].title).replace(u'|', u' ');
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ColumnSpec &colSpec = m_columns[index.column()];
    // A check column gets the checkable flag instead of the editable one, so a click toggles the
    // box and no text editor opens.
    if (colSpec.editable)
        f |= colSpec.format == DisplayFormat::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

} // namespace lumbara
