/*
 * Data runs both ways through a link: the dataset's signals call refresh(), which hands the
 * field's value to the input through m_show, and the input's own signal calls write(), which puts
 * the value into the current row. Both directions share m_showing, which breaks the loop between
 * them: while one runs, the other returns at once. The bind() overloads differ mainly in the
 * signal they follow and in how they convert the value.
 */
#include "widgets/fieldlink.h"

#include "data/dberror.h"
#include "widgets/moneyedit.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lumbara {

// The input is the QObject parent and owns the link; the dataset is held weakly, so it may be
// destroyed first, after which refresh() and write() do nothing.
FieldLink::FieldLink(Dataset *dataset, const QString &field, QWidget *input)
    : QObject(input)
    , m_dataset(dataset)
    , m_field(field)
{
    connect(dataset, &Dataset::currentRowChanged, this, &FieldLink::refresh);
    connect(dataset, &Dataset::rowChanged, this, &FieldLink::refresh);
    connect(dataset, &Dataset::reset, this, &FieldLink::refresh);
    connect(dataset, &Dataset::stateChanged, this, &FieldLink::refresh);
}

void FieldLink::refresh()
{
    if (!m_dataset || !m_show || m_showing)
        return;
    // Several inputs signal a change even when it is set from code; the flag makes write() drop
    // that echo, so showing a row does not put it into Edit.
    m_showing = true;
    m_show(m_dataset->value(m_field));
    m_showing = false;
}

void FieldLink::write(const QVariant &value)
{
    // Without an open dataset and a current row there is nowhere to store the value, so the input
    // is simply dropped.
    if (m_showing || !m_dataset || m_dataset->state() == Dataset::Inactive
        || m_dataset->currentRow() < 0)
        return;
    // The flag belongs to this link alone, so other links on the same field still show the new
    // value.
    m_showing = true; // the row's change notice must not overwrite what is being typed
    guarded([&] { m_dataset->setValue(m_field, value); });
    m_showing = false;
}

QLineEdit *FieldLink::readOnlyBox(Dataset *dataset, const char *field, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    bind(dataset, QLatin1String(field), box);
    return box;
}

FieldLink *FieldLink::bind(Dataset *dataset, const QString &field, QLineEdit *edit)
{
    auto *link = new FieldLink(dataset, field, edit);
    link->m_show = [edit](const QVariant &v) { edit->setText(v.toString()); };
    // textEdited, unlike textChanged, is not emitted for setText().
    connect(edit, &QLineEdit::textEdited, link, [link](const QString &t) { link->write(t); });
    link->refresh();
    return link;
}

FieldLink *FieldLink::bind(Dataset *dataset, const QString &field, MoneyEdit *edit)
{
    auto *link = new FieldLink(dataset, field, edit);
    link->m_show = [edit](const QVariant &v) { edit->setValue(Rupiah::of(v)); };
    connect(edit, &MoneyEdit::valueEdited, link, [link](Rupiah v) { link->write(v.toDouble()); });
    link->refresh();
    return link;
}

FieldLink *FieldLink::bind(Dataset *dataset, const QString &field, QAbstractButton *check)
{
    auto *link = new FieldLink(dataset, field, check);
    link->m_show = [check](const QVariant &v) { check->setChecked(v.toBool()); };
    // clicked is emitted for the user's action but not for setChecked().
    connect(check, &QAbstractButton::clicked, link, [link](bool on) { link->write(on); });
    link->refresh();
    return link;
}

FieldLink *FieldLink::bind(Dataset *dataset, const QString &field, QDateEdit *edit)
{
    auto *link = new FieldLink(dataset, field, edit);
    // A box with a special value text shows an empty date as its lowest date (that text) and
    // writes its lowest date back as empty; without one an empty date leaves it as it is.
    const bool nullable = !edit->specialValueText().isEmpty();
    link->m_show = [edit, nullable](const QVariant &v) {
        if (v.toDate().isValid())
            edit->setDate(v.toDate());
        else if (nullable)
            edit->setDate(edit->minimumDate());
    };
    // userDateChanged also fires for setDate(), so m_showing is what keeps shown dates from being
    // written back. The special value text is read once, above, and must therefore be set before
    // bind().
    connect(edit, &QDateEdit::userDateChanged, link, [link, edit, nullable](QDate d) {
        link->write(nullable && d == edit->minimumDate() ? QVariant(QMetaType::fromType<QDate>())
                                                         : QVariant(d));
    });
    link->refresh();
    return link;
}

FieldLink *FieldLink::bind(Dataset *dataset, const QString &field, QPlainTextEdit *edit)
{
    edit->setTabChangesFocus(true);
    auto *link = new FieldLink(dataset, field, edit);
    link->m_show = [edit](const QVariant &v) {
        // setPlainText() moves the cursor to the start and clears the undo history, so it is
        // skipped when the text is already the same.
        if (edit->toPlainText() != v.toString())
            edit->setPlainText(v.toString());
    };
    connect(edit, &QPlainTextEdit::textChanged, link,
            [link, edit] { link->write(edit->toPlainText()); });
    link->refresh();
    return link;
}

FieldLink *FieldLink::bind(Dataset *dataset, const QString &field, QTextEdit *edit)
{
    edit->setTabChangesFocus(true);
    // Pasted text loses its formatting, which toPlainText() would not store anyway.
    edit->setAcceptRichText(false);
    auto *link = new FieldLink(dataset, field, edit);
    link->m_show = [edit](const QVariant &v) {
        if (edit->toPlainText() != v.toString())
            edit->setPlainText(v.toString());
    };
    connect(edit, &QTextEdit::textChanged, link,
            [link, edit] { link->write(edit->toPlainText()); });
    link->refresh();
    return link;
}

} // namespace lumbara
