#pragma once

#include "data/datasetmodel.h"

#include <QComboBox>
#include <QPointer>

namespace lumbara {

// A drop-down over a list dataset (usually one of fmodul's shared lists). Choosing an entry
// makes it the list's current row, which is where the window's handlers read the code from.
// After the list is reopened nothing is shown until the user chooses again.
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

private:
    void showBoundKey();

    QPointer<Dataset> m_list;
    QPointer<Dataset> m_data;
    DatasetModel *m_model = nullptr;
    QString m_keyField;
    QString m_dataField;
};

} // namespace lumbara
