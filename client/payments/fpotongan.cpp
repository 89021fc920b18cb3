/*
 * Lists one student's obligations of a single payment type for the session's school year, with the
 * discount column open for editing and a footer adding up the totals. All the work is done in the
 * constructor: grid and footer are tied to m_list, postDiscountsAsTyped() is attached to it, and
 * the query that fills it runs last.
 */
#include "payments/fpotongan.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/obligationgrid.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/windowframe.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

// School and period come from the caller, the year from the session and the type from the row that
// is current in the shared list. The type is read once, so moving through that list later does not
// change what an open dialog shows.
Tfpotongan::Tfpotongan(WindowContext &context, qint64 kodesekolah, qint64 kodeperiode,
                       QWidget *parent)
    : QDialog(parent)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("fpotongan"));
    setWindowTitle(QStringLiteral("Potongan"));
    resize(720, 460);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Potongan Bulanan"),
                          QStringLiteral("Untuk Mencatat Potongan Pembayaran Bulanan Siswa"),
                          themedIcon("accessories-calculator", QStyle::SP_FileDialogInfoView));
    m_list->setTableName(QStringLiteral("tspembayaranpersiswa"));
    m_grid = new DataGrid(
        m_list,
        {{QStringLiteral("uraianpembayaran"), QStringLiteral("Uraian Pembayaran")},
         {QStringLiteral("bulan"), QStringLiteral("Bulan")},
         {QStringLiteral("besar"), QStringLiteral("Pembayaran|Besar"), DisplayFormat::Money},
         {QStringLiteral("potongan"), QStringLiteral("Pembayaran|Potongan"), DisplayFormat::Money,
          true},
         {QStringLiteral("total"), QStringLiteral("Pembayaran|Total"), DisplayFormat::Money}},
        frame->body());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    // Typing on a cell starts the editing, as do a double click and the edit key, so a discount
    // can be entered from the keyboard alone.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_footer = new GridFooter(m_grid, frame->body());
    m_footer->setSumField(QStringLiteral("total"));
    auto *column = new QVBoxLayout(frame->body());
    column->addWidget(m_grid, 1);
    column->addWidget(m_footer);
    QPushButton *keluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(keluar, &QPushButton::clicked, this, &QDialog::close);
    // Attached before the query opens, so the first rows loaded are already covered.
    postDiscountsAsTyped(m_list, this);

    Dataset *types = context.lists().adojenispembayaran;
    // The shared list may be null, and its current row may give no valid key. In both cases the
    // query still filters by type, with -1, so rows of other types do not appear.
    const QVariant type = types ? types->value(QStringLiteral("kode")) : QVariant();
    guarded([&] {
        openQuery(
            *m_list,
            obligationSelect()
                + QStringLiteral("where t.kodesekolah=:sekolah and t.kodethnpelajaran=:thn "
                                 "and t.kodeperiode=:periode and t.kodejenispembayaran=:jenis "
                                 "order by t.kodejenispembayaran, t.kodebulan, t.kode"),
            {{QStringLiteral("sekolah"), kodesekolah},
             {QStringLiteral("thn"), context.session().kodethnpelajaran},
             {QStringLiteral("periode"), kodeperiode},
             {QStringLiteral("jenis"), type.isValid() ? type.toLongLong() : -1}});
    });
}

} // namespace lumbara
