/*
 * Builds a small dialog that asks for one class or for all of them, and turns the answer into a
 * key and a label. The buttons end the dialog, and the one for all classes also sets m_all, which
 * outranks whatever the combo still holds. chosenClass() goes through chosenKey(), so both agree
 * on what counts as no filter.
 */
#include "widgets/classfilter.h"

#include "data/dataset.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QPushButton>

namespace lumbara {

ClassFilter::ClassFilter(Dataset *classes, const QString &subtitle, QWidget *parent)
    : QDialog(parent)
    , m_kelas(new LookupCombo(classes, QStringLiteral("skelas"), this))
{
    setWindowTitle(QStringLiteral("Filter Kelas"));
    auto *frame = new WindowFrame(this, QStringLiteral("Filter Kelas"), subtitle,
                                  themedIcon("edit-find", QStyle::SP_FileDialogDetailedView));
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    m_kelas->setMinimumWidth(200);
    auto *form = new QFormLayout(frame->body());
    form->addRow(QStringLiteral("Kelas :"), m_kelas);
    ButtonRow *buttons = frame->buttons();
    QPushButton *btnOk
        = buttons->addButton("btnOk", QStringLiteral("Ok"), "dialog-ok", QStyle::SP_DialogOkButton);
    QPushButton *btnSemua = buttons->addButton("btnSemua", QStringLiteral("Semua Kelas"),
                                               "edit-clear", QStyle::SP_DialogResetButton);
    QPushButton *btnBatal = buttons->addRightButton("btnBatal", QStringLiteral("Batal"),
                                                    "process-stop", QStyle::SP_DialogCancelButton);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSemua, &QPushButton::clicked, this, [this] {
        // Set before accept(), so that code run by the accepted signal already reads the right
        // answer.
        m_all = true;
        accept();
    });
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);
    m_kelas->setFocus();
    // At least 360 px wide: a hint of 300 x 150 gives 360 x 150.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

QVariant ClassFilter::chosenKey() const
{
    const QVariant key = m_kelas->currentKey();
    // Key 0 means no class, and so does a key that does not convert to a number, since
    // toLongLong() then gives 0.
    if (m_all || !key.isValid() || key.isNull() || key.toLongLong() == 0)
        return {};
    return key;
}

QString ClassFilter::chosenClass() const
{
    if (!chosenKey().isValid())
        return {};
    return m_kelas->list()->valueAt(m_kelas->currentIndex(), QStringLiteral("skelas")).toString();
}

} // namespace lumbara
