/*
 * A row number of the combo is used directly as a row number of m_list, which holds because the
 * model is laid over that list. A user's choice goes from activated to choose(), which moves the
 * list's current row, writes the key into the bound field if there is one, and then emits chosen.
 * In the other direction, changes of the bound dataset run showBoundKey(), which only moves the
 * shown entry.
 */
#include "widgets/lookupcombo.h"

#include "data/dberror.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace lumbara {

LookupCombo::LookupCombo(QWidget *parent)
    : QComboBox(parent)
{
    // The width follows the 12 characters set below, not the longest entry, so a long name in the
    // list does not widen the window.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::activated, this, &LookupCombo::choose);
}

LookupCombo::LookupCombo(Dataset *list, const QString &displayField, QWidget *parent)
    : LookupCombo(parent)
{
    setList(list, displayField);
}

void LookupCombo::setList(Dataset *list, const QString &displayField, const QString &keyField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    auto *old = m_model;
    m_list = list;
    m_keyField = keyField;
    m_model = new DatasetModel(list, {{displayField, displayField}}, this);
    setModel(m_model);
    setModelColumn(0);
    delete old;
    // The model has reset itself by the time this runs (it connected first).
    connect(list, &Dataset::reset, this, [this] {
        if (m_data)
            showBoundKey();
        else
            setCurrentIndex(-1);
    });
    // setModel() selects the first entry by itself, so the bound key's entry, or none, has to be
    // set again here.
    if (m_data)
        showBoundKey();
    else
        setCurrentIndex(-1);
}

void LookupCombo::bindKey(Dataset *data, const QString &dataField)
{
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    m_data = data;
    m_dataField = dataField;
    connect(data, &Dataset::currentRowChanged, this, &LookupCombo::showBoundKey);
    connect(data, &Dataset::rowChanged, this, &LookupCombo::showBoundKey);
    connect(data, &Dataset::reset, this, &LookupCombo::showBoundKey);
    showBoundKey();
}

void LookupCombo::showBoundKey()
{
    if (!m_data || !m_list)
        return;
    const QVariant key = m_data->value(m_dataField);
    int found = -1;
    // A null key shows no entry. Otherwise the first match wins: for list keys 10, 20, 20 and a
    // field of 20 the row is 1.
    if (key.isValid() && !key.isNull()) {
        for (int r = 0; r < m_list->recordCount(); ++r) {
            if (m_list->valueAt(r, m_keyField) == key) {
                found = r;
                break;
            }
        }
    }
    // setCurrentIndex() does not emit activated, so showing a key does not run choose() and write
    // it back.
    setCurrentIndex(found);
}

QVariant LookupCombo::currentKey() const
{
    if (!m_list || currentIndex() < 0)
        return {};
    return m_list->valueAt(currentIndex(), m_keyField);
}

void LookupCombo::choose(int row)
{
    if (!m_list || row < 0 || row >= m_list->recordCount())
        return;
    const bool ok = guarded([&] {
        m_list->setCurrentRow(row);
        if (m_data)
            m_data->setValue(m_dataField, m_list->valueAt(row, m_keyField));
    });
    // A call from code finds the combo still on its old entry. With duplicate keys, showBoundKey()
    // may also have moved it to the first match while the field was written.
    if (currentIndex() != row)
        setCurrentIndex(row);
    if (ok)
        emit chosen(row);
}

void LookupCombo::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    const QString text = event->text();
    // With an interval of 400 ms, a blank 150 ms after "SMA" extends the search to "SMA "; one 600
    // ms after it goes to QComboBox and opens the list.
    const bool searching = m_searchTyped.isValid()
        && m_searchTyped.elapsed() < QApplication::keyboardInputInterval();
    if (plain && event->key() == Qt::Key_Space && searching && !isEditable()) {
        // The same search the combo box runs for a letter, with the blank added to it.
        QAbstractItemView *v = view();
        // The view's own current entry can differ from the one shown, and the search starts from
        // it.
        v->setCurrentIndex(model()->index(currentIndex(), modelColumn()));
        v->keyboardSearch(QStringLiteral(" "));
        const int row = v->currentIndex().row();
        m_searchTyped.restart();
        if (row >= 0 && row != currentIndex()) {
            setCurrentIndex(row);
            // setCurrentIndex() alone would not count as a choice; this signal is what leads to
            // choose().
            emit activated(row);
        }
        event->accept();
        return;
    }
    // A printable character starts or prolongs a search; any other key ends it, so a blank after
    // an arrow key opens the list.
    if (plain && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace())
        m_searchTyped.restart();
    else
        m_searchTyped.invalidate();
    QComboBox::keyPressEvent(event);
}

} // namespace lumbara
