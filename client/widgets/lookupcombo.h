#pragma once

#include "data/datasetmodel.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>

namespace lumbara {

// A drop-down over a list dataset (usually one of fmodul's shared lists). Choosing an entry
// makes it the list's current row, which is where the window's handlers read the code from.
// After the list is reopened nothing is shown until the user chooses again.
//
// Typing searches the entries by their beginning; a blank typed while a search is going on
// belongs to the search ("SMA N..."), while a blank on its own opens the list.
//
// Bound with bindKey() it is a lookup field: it shows the entry whose key equals a field of
// another dataset (the edited row) and choosing writes the entry's key into that field.
class LookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);
    LookupCombo(Dataset *list, const QString &displayField, QWidget *parent = nullptr);

    void setList(Dataset *list, const QString &displayField,
                 const QString &keyField = QStringLiteral("kode"));
    void bindKey(Dataset *data, const QString &dataField);

    Dataset *list() const { return m_list; }
    // The key of the entry shown, or an invalid value when none is.
    QVariant currentKey() const;
    // Chooses a row of the list as the user would.
    void choose(int row);

signals:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showBoundKey();

    QPointer<Dataset> m_list;
    QPointer<Dataset> m_data;
    DatasetModel *m_model = nullptr;
    QString m_keyField;
    QString m_dataField;
    // Since the last key of a search; a search goes on while this is under the keyboard
    // input interval, as the item views count it.
    QElapsedTimer m_searchTyped;
};

} // namespace lumbara
