#include "payments/obligationgrid.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/fpotongan.h"
#include "payments/paymentdesk.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"

namespace lumbara {

QString obligationSelect()
{
    // keterangan: what the line is for, as the payment windows name it (a monthly fee has no
    // item of its own: its type and month).
    return QStringLiteral("select t.*, j.jenispembayaran, u.uraianpembayaran, b.bulan, "
                          "case when t.kodeuraianpembayaran<>0 then u.uraianpembayaran "
                          "else j.jenispembayaran || case when t.kodebulan>0 "
                          "then ' ' || b.bulan else '' end end as keterangan "
                          "from tspembayaranpersiswa t "
                          "left join tmjenispembayaran j on j.kode=t.kodejenispembayaran "
                          "left join tmuraianpembayaran u on u.kode=t.kodeuraianpembayaran "
                          "left join tmbulan b on b.kode=t.kodebulan ");
}

void postDiscountsAsTyped(Dataset *obligations, QObject *owner)
{
    auto posting = std::make_shared<bool>(false);
    QObject::connect(obligations, &Dataset::rowChanged, owner, [obligations, posting](int) {
        if (*posting || obligations->state() != Dataset::Edit)
            return;
        *posting = true;
        guarded([obligations] {
            try {
                // Stored through the server's function (which checks the person's right and
                // the amounts), then read back as stored.
                execSql(
                    QStringLiteral("select func_ubah_kewajiban(:kode, :besar, :potongan)"),
                    {{QStringLiteral("kode"), obligations->value(QStringLiteral("kode"))},
                     {QStringLiteral("besar"), obligations->value(QStringLiteral("besar"))},
                     {QStringLiteral("potongan"), obligations->value(QStringLiteral("potongan"))}});
                obligations->cancel();
                obligations->refresh();
            } catch (...) {
                // What the server refused is not shown as stored: the rows are read again, as
                // stored now (another desk may have changed them meanwhile). The refusal is what
                // the cashier is told; a failing read adds no second box.
                obligations->cancel();
                try {
                    obligations->refresh();
                } catch (const std::exception &) { }
                throw;
            }
        });
        *posting = false;
    });
}

DataGrid *obligationEditGrid(Dataset *obligations, QWidget *parent, QObject *owner)
{
    obligations->setTableName(QStringLiteral("tspembayaranpersiswa"));
    auto *grid = new DataGrid(
        obligations,
        {{QStringLiteral("keterangan"), QStringLiteral("Uraian Pembayaran")},
         {QStringLiteral("besar"), QStringLiteral("Pembayaran|Besar"), DisplayFormat::Money},
         {QStringLiteral("potongan"), QStringLiteral("Pembayaran|Potongan"), DisplayFormat::Money,
          true},
         {QStringLiteral("total"), QStringLiteral("Pembayaran|Total"), DisplayFormat::Money}},
        parent);
    grid->setObjectName(QStringLiteral("gridKewajiban"));
    grid->setFitColumnsToContents(true);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    postDiscountsAsTyped(obligations, owner);
    return grid;
}

DataGrid *paidLinesGrid(Dataset *paid, QWidget *parent)
{
    auto *grid
        = new DataGrid(paid,
                       {{QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                        {QStringLiteral("ket1"), QStringLiteral("Keterangan")},
                        {QStringLiteral("total"), QStringLiteral("Total"), DisplayFormat::Money}},
                       parent);
    grid->setObjectName(QStringLiteral("gridBayar"));
    grid->setFitColumnsToContents(true);
    grid->setFocusPolicy(Qt::NoFocus);
    return grid;
}

void openDiscounts(WindowContext &context, PaymentDeskContext &desk, QWidget *parent,
                   std::function<void()> changed)
{
    auto *dialog
        = new Tfpotongan(context, context.session().kodesekolah, desk.kodeperiode(), parent);
    if (changed)
        QObject::connect(dialog, &QDialog::finished, parent,
                         [changed = std::move(changed)] { guarded(changed); });
    openModal(dialog);
}

void postOrReload(const std::function<void()> &post, const std::function<void()> &reload)
{
    try {
        post();
    } catch (...) {
        try {
            reload();
        } catch (const std::exception &) {
            // The refusal below is what the cashier is told.
        }
        throw;
    }
}

bool isPayableAmount(MoneyEdit *besar)
{
    if (besar->value() > Rupiah())
        return true;
    prompt().warning(QStringLiteral("Besar Pembayaran Harus Lebih Dari 0"));
    besar->setFocus();
    return false;
}

} // namespace lumbara
