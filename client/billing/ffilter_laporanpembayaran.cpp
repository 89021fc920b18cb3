/*
 * Asks for one class to narrow the payment report. The constructor ties the combo box to the
 * shared class list and then reloads that list for the session's school. The answer is read
 * through skelas() from the list's current row, so a caller should take it before that list is
 * moved or loaded again.
 */
#include "billing/ffilter_laporanpembayaran.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tffilter_laporanpembayaran::Tffilter_laporanpembayaran(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ffilter_laporanpembayaran"));
    resize(360, 120);
    m_kelas = new LookupCombo(context.lists().adosettingkelas, QStringLiteral("skelas"), this);
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kelas :"), m_kelas);
    auto *ok = new QPushButton(themedIcon("dialog-ok", QStyle::SP_DialogOkButton),
                               QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *batal = new QPushButton(themedIcon("dialog-cancel", QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Batal"), this);
    batal->setObjectName(QStringLiteral("btnBatal"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(batal);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    // Ok does not insist on a class; accepting with a blank box gives an empty skelas().
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);

    // The row with key 0 is left out, so having no class is expressed by a blank box and not by a
    // row.
    guarded([this] {
        // Only the session school's classes: another school's class matches no payment here.
        openQuery(*m_context.lists().adosettingkelas,
                  QStringLiteral("select * from qrkelas where kode<>0 and kodesekolah=:sekolah "
                                 "order by kode"),
                  {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
    });
    m_kelas->setFocus();
}

QString Tffilter_laporanpembayaran::skelas() const
{
    // The list can stand on a row while the box is blank. Without this test that row's class would
    // be returned as if chosen.
    if (m_kelas->currentText().trimmed().isEmpty())
        return {};
    return m_context.lists().adosettingkelas->value(QStringLiteral("skelas")).toString();
}

} // namespace lumbara
