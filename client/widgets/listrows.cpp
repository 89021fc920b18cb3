/*
 * The rows are layouts, not widgets: their controls become children of the given parent at once,
 * while the row itself still has to be added to a layout of that parent.
 */
#include "widgets/listrows.h"

#include "widgets/dateedit.h"
#include "widgets/icons.h"

#include <QLabel>

namespace lumbara {

QToolButton *findButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(themedIcon("edit-find", QStyle::SP_FileDialogContentsView));
    button->setToolTip(tip);
    // Takes the focus by Tab but not by a click, so clicking leaves the cursor in the search box.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

SearchRow::SearchRow(QWidget *parent, const QString &label)
    : m_box(new QLineEdit(parent))
    , m_button(findButton(parent))
{
    m_box->setObjectName(QStringLiteral("edCari"));
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(m_box);
    addWidget(caption);
    // The box alone has a stretch factor, so it takes the spare width.
    addWidget(m_box, 1);
    addWidget(m_button);
}

// The boxes are created in the order from, to, which is also their default Tab order.
DateRangeRow::DateRangeRow(QWidget *parent)
    : m_from(new DateEdit(parent))
    , m_to(new DateEdit(parent))
{
    m_from->setObjectName(QStringLiteral("edTanggal1"));
    m_to->setObjectName(QStringLiteral("edTanggal2"));
    auto *fromLabel = new QLabel(QStringLiteral("Tanggal :"), parent);
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(QStringLiteral("Tanggal :"), parent);
    toLabel->setBuddy(m_to);
    addWidget(fromLabel);
    addWidget(m_from);
    addWidget(new QLabel(QStringLiteral("S/D"), parent));
    addWidget(toLabel);
    addWidget(m_to);
    addStretch(1);
}

} // namespace lumbara
