#pragma once

#include "data/dataset.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace lumbara {

class MoneyEdit;

// Keeps an input on a field of a dataset's current row: the input shows the field whenever
// the row or its values change, and what the user types is written into the row (which puts
// a browsed dataset into Edit). Programmatic changes of the input are not written back.
// The link is a child of the input and lives as long as it does.
//
// A date box given a special value text (" ") stands for an empty date at its lowest date.
//
// A multi-line box keeps its text as one value with line breaks; Tab and Shift+Tab leave the
// box for the next or previous control instead of typing a tab, as in every other input.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    static FieldLink *bind(Dataset *dataset, const QString &field, QLineEdit *edit);
    static FieldLink *bind(Dataset *dataset, const QString &field, MoneyEdit *edit);
    static FieldLink *bind(Dataset *dataset, const QString &field, QAbstractButton *check);
    static FieldLink *bind(Dataset *dataset, const QString &field, QDateEdit *edit);
    static FieldLink *bind(Dataset *dataset, const QString &field, QPlainTextEdit *edit);
    static FieldLink *bind(Dataset *dataset, const QString &field, QTextEdit *edit);

    // A read-only box that shows a field of the current row (a student panel), named "ed" +
    // field and passed over by Tab.
    static QLineEdit *readOnlyBox(Dataset *dataset, const char *field, QWidget *parent);

    QString field() const { return m_field; }
    // Shows the field's value again.
    void refresh();

private:
    FieldLink(Dataset *dataset, const QString &field, QWidget *input);
    void write(const QVariant &value);

    QPointer<Dataset> m_dataset;
    QString m_field;
    std::function<void(const QVariant &)> m_show;
    bool m_showing = false;
};

} // namespace lumbara
