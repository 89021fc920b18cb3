/*
 * Takes a payment on one item of a payment type, either a fee with a bill or a voluntary gift,
 * with one flag choosing between the two. Choosing a type reloads the items, and choosing a type
 * or an item reloads the obligations and proposes the amount that is left. Paying checks the
 * choices and the amount, posts through the desk and reads the paid lines again. Student, school
 * year and period come from the desk at each query, while the session gives the school whose types
 * are listed.
 */
#include "payments/ftransaksiperitem.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/obligationgrid.h"
#include "payments/paymentamount.h"
#include "payments/paymentdesk.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lumbara {

// The plain form of the window is the per-item one; it passes false for the voluntary flag.
Tftransaksiperitem::Tftransaksiperitem(WindowContext &context, PaymentDeskContext &desk,
                                       QWidget *parent)
    : Tftransaksiperitem(context, desk, false, parent)
{ }

// Builds both forms. The voluntary one lists obligations by description only, without amounts or a
// footer sum, has no discount button and hides the remainder. The flag also decides later which
// types are listed, which view the paid lines come from and how a payment is posted.
Tftransaksiperitem::Tftransaksiperitem(WindowContext &context, PaymentDeskContext &desk,
                                       bool voluntary, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_desk(desk)
    , m_voluntary(voluntary)
    , m_items(new Dataset(this))
    , m_obligations(new Dataset(this))
    , m_paid(new Dataset(this))
{
    const QString title
        = voluntary ? QStringLiteral("Transaksi Sukarela") : QStringLiteral("Transaksi Per Item");
    setObjectName(voluntary ? QStringLiteral("ftransaksisukarela")
                            : QStringLiteral("ftransaksiperitem"));
    setWindowTitle(title);
    resize(760, 540);
    auto *frame = new WindowFrame(
        this, title,
        voluntary ? QStringLiteral("Untuk Mencatat Transaksi Pembayaran Sukarela Siswa")
                  : QStringLiteral("Untuk Mencatat Transaksi Pembayaran Per Item Siswa"),
        themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();

    m_type = new LookupCombo(context.lists().adojenispembayaran, QStringLiteral("jenispembayaran"),
                             body);
    m_type->setObjectName(QStringLiteral("cbJenisPembayaran"));
    m_item = new LookupCombo(body);
    m_item->setObjectName(QStringLiteral("cbUraianPembayaran"));
    // The combo shows the description and gives back the item key. The list is still unopened
    // here; loadItems() fills it.
    m_item->setList(m_items, QStringLiteral("uraianpembayaran"),
                    QStringLiteral("kodeuraianpembayaran"));
    m_besar = new MoneyEdit(body);
    m_besar->setObjectName(QStringLiteral("edBesar"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Uraian Pembayaran :"), m_item);
    form->addRow(QStringLiteral("Besar :"), m_besar);

    DataGrid *obligationsGrid = nullptr;
    if (voluntary) {
        obligationsGrid = new DataGrid(
            m_obligations,
            {{QStringLiteral("uraianpembayaran"), QStringLiteral("Uraian Pembayaran")}}, body);
        obligationsGrid->setObjectName(QStringLiteral("gridKewajiban"));
        obligationsGrid->setFitColumnsToContents(true);
    } else {
        // Only this form has amounts in its obligation grid, which is why the footer summing them
        // is added under the same condition further down.
        obligationsGrid = obligationEditGrid(m_obligations, body, this);
    }
    DataGrid *paidList = paidLinesGrid(m_paid, body);
    auto *paidFooter = new GridFooter(paidList, body);
    paidFooter->setSumField(QStringLiteral("total"));
    auto *column = new QVBoxLayout(body);
    column->addWidget(payingStudentLabel(desk, body));
    column->addLayout(form);
    column->addWidget(obligationsGrid, 1);
    if (!voluntary) {
        auto *obligationsFooter = new GridFooter(obligationsGrid, body);
        obligationsFooter->setSumField(QStringLiteral("total"));
        column->addWidget(obligationsFooter);
    }
    column->addWidget(paidList, 1);
    column->addWidget(paidFooter);

    QPushButton *btnBayar = frame->buttons()->addButton(
        "btnBayar", QStringLiteral("Bayar"), "document-save", QStyle::SP_DialogSaveButton);
    connectGuarded(btnBayar, this, &Tftransaksiperitem::bayar);
    if (!voluntary) {
        QPushButton *btnPotongan
            = frame->buttons()->addButton("btnPotongan", QStringLiteral("Potongan"),
                                          "accessories-calculator", QStyle::SP_FileDialogInfoView);
        connectGuarded(btnPotongan, this, &Tftransaksiperitem::potongan);
    }
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_type, &LookupCombo::chosen, this, [this] { guarded([this] { typeChosen(); }); });
    // Choosing by hand runs itemChosen(). loadItems() sets the item with signals blocked, so a
    // change of type does not run this as well.
    connect(m_item, &LookupCombo::chosen, this, [this] { guarded([this] { itemChosen(); }); });
    // Enter on the amount pays what was proposed or typed, not again what is left after that.
    m_amount = new PaymentAmount(m_besar, [this] { bayar(); });
    // A voluntary payment has no bill to be left of.
    if (m_voluntary)
        m_amount->remainderLabel()->hide();
    else
        form->addRow(QStringLiteral("Sisa :"), m_amount->remainderLabel());

    // The types are read first, then the items and obligations for whatever type is current, and
    // the paid lines stay closed until there is something to show. The single type is chosen last,
    // when everything a choice reloads is in place. Row 0 is kept in the type list beside those of
    // the school.
    guarded([this] {
        openQuery(*m_context.lists().adojenispembayaran,
                  m_voluntary
                      ? QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                       "(kodesekolah=:sekolah and issukarela) order by kode")
                      : QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                       "(kodesekolah=:sekolah and isperitem) order by kode"),
                  {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
        loadItems(studentSchool());
        loadObligations();
        m_paid->close();
        chooseOnlyType(*m_type);
    });
    // With the school's one type chosen, the item is what is asked next.
    if (currentType() != 0)
        m_item->setFocus();
    else
        m_type->setFocus();
}

// Gives 0 both when nothing is chosen and when row 0 of the list is, so callers need one test for
// no type.
qint64 Tftransaksiperitem::currentType() const
{
    const QVariant key = m_type->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

// Gives -1 when nothing is chosen, unlike currentType(), because item 0 is a real row here: the
// voluntary form may pay on it, the per-item form may not.
qint64 Tftransaksiperitem::currentItem() const
{
    const QVariant key = m_item->currentKey();
    return key.isValid() ? key.toLongLong() : -1;
}

// The school in the student's own record, which can be another than the session's. It is read from
// the desk on each call, so it is not cached here.
qint64 Tftransaksiperitem::studentSchool()
{
    return m_desk.student().value(QStringLiteral("kodesekolah")).toLongLong();
}

qint64 Tftransaksiperitem::year()
{
    return m_desk.student().value(QStringLiteral("kodethnpelajaran")).toLongLong();
}

// Item 0 and the items the chosen type has in the school's fee table of the year; item 0 first
// and shown.
void Tftransaksiperitem::loadItems(qint64 kodesekolah)
{
    openQuery(*m_items,
              QStringLiteral("select * from qruraianlook where kodeuraianpembayaran=0 or "
                             "(kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                             "kodejenispembayaran=:jenis) order by kodeuraianpembayaran"),
              {{QStringLiteral("sekolah"), kodesekolah},
               {QStringLiteral("thn"), year()},
               {QStringLiteral("jenis"), currentType()}});
    // Without the blocker, choosing item 0 could run itemChosen() and repeat the queries the
    // caller makes next anyway.
    const QSignalBlocker quiet(m_item);
    m_item->choose(0);
}

// Reads the bills of the chosen type and item for the desk's student. Only rows with month 0
// count, so obligations tied to a month stay out. The t. prefix is the table alias that
// obligationSelect() must provide.
void Tftransaksiperitem::loadObligations()
{
    openQuery(*m_obligations,
              obligationSelect()
                  + QStringLiteral("where t.kodesekolah=:sekolah and t.kodethnpelajaran=:thn and "
                                   "t.kodeperiode=:periode and t.kodejenispembayaran=:jenis and "
                                   "t.kodeuraianpembayaran=:uraian and t.kodebulan=0 "
                                   "order by t.kodejenispembayaran, t.kode"),
              {{QStringLiteral("sekolah"), studentSchool()},
               {QStringLiteral("thn"), year()},
               {QStringLiteral("periode"), m_desk.kodeperiode()},
               {QStringLiteral("jenis"), currentType()},
               {QStringLiteral("uraian"), currentItem()}});
}

// Both forms filter by the same five keys and differ only in the view they read. Sorting by date
// and then installment number puts the payments in the order they were made.
void Tftransaksiperitem::loadPaid()
{
    openQuery(*m_paid,
              m_voluntary
                  ? QStringLiteral("select * from qrviewsukarela where kodesekolah=:sekolah and "
                                   "kodethnpelajaran=:thn and kodeperiode=:periode and "
                                   "kodejenispembayaran=:jenis and kodeuraianpembayaran=:uraian "
                                   "order by tgl, angsuranke")
                  : QStringLiteral("select * from qrviewperitem where kodesekolah=:sekolah and "
                                   "kodethnpelajaran=:thn and kodeperiode=:periode and "
                                   "kodejenispembayaran=:jenis and kodeuraianpembayaran=:uraian "
                                   "order by tgl, angsuranke"),
              {{QStringLiteral("sekolah"), studentSchool()},
               {QStringLiteral("thn"), year()},
               {QStringLiteral("periode"), m_desk.kodeperiode()},
               {QStringLiteral("jenis"), currentType()},
               {QStringLiteral("uraian"), currentItem()}});
}

// Asked afresh on each call and not summed from the grid, so it does not depend on when the
// obligations were last read.
Rupiah Tftransaksiperitem::remainder()
{
    return itemRemainder(studentSchool(), year(), m_desk.kodeperiode(), currentType(),
                         currentItem())
        .sisa;
}

// The items must come first: loading them puts the item back to 0, and the obligations and the
// remainder are then read for the new type with that item. In the other order they would be read
// for the item of the former type.
void Tftransaksiperitem::typeChosen()
{
    // The voluntary window reads the items of the session's school here.
    loadItems(m_voluntary ? m_context.session().kodesekolah : studentSchool());
    loadObligations();
    m_amount->propose(remainder());
    if (!m_voluntary)
        loadPaid();
}

void Tftransaksiperitem::itemChosen()
{
    loadObligations();
    m_amount->propose(remainder());
    if (!m_voluntary)
        loadPaid();
}

// Checks from the top of the form down, and each missing choice puts the focus on its box and
// stops. Nothing is posted until type, item, amount and connection have all passed.
void Tftransaksiperitem::bayar()
{
    if (currentType() == 0) {
        m_type->setFocus();
        return;
    }
    if (currentItem() < 0) {
        m_item->setFocus();
        return;
    }
    // "-" is shown before an item is chosen; a fee is owed per item.
    if (!m_voluntary && currentItem() == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Uraian Pembayaran"));
        m_item->setFocus();
        return;
    }
    if (!isPayableAmount(m_besar))
        return;
    // Copied before posting, because showing what is left changes the amount box. The posting and
    // the voluntary display both need the amount as it was entered.
    const Rupiah amount = m_besar->value();
    if (!m_context.isConnected())
        return;
    Dataset *types = m_context.lists().adojenispembayaran;
    PartPosting posting;
    posting.kind = m_voluntary ? PartKind::Voluntary : PartKind::PerItem;
    posting.kodesekolah = m_voluntary ? studentSchool() : m_context.session().kodesekolah;
    posting.kodejenispembayaran = currentType();
    // Comes from the current row of the shared type list and not from the combo, so that row must
    // be the chosen type. Reopening or moving the list between the choice and this line would post
    // under another root.
    posting.koderoot = types->value(QStringLiteral("koderoot")).toLongLong();
    posting.kodeuraianpembayaran = currentItem();
    posting.amount = amount;
    // A voluntary amount stays as typed, for the "Bayar" button to pay the same again.
    const auto showLeft
        = [this, amount] { m_amount->showLeft(m_voluntary ? amount : remainder()); };
    // The first function posts; the second is the reload for when the posting does not go through,
    // so that the cashier sees the present obligations, payments and remainder. With 50000 owed
    // and 20000 paid, the display afterwards is 30000 for a fee but still 20000 for a voluntary
    // payment.
    postOrReload([&] { postPartPayment(m_context.session(), m_desk, posting); },
                 [&] {
                     loadObligations();
                     loadPaid();
                     showLeft();
                 });
    loadPaid();
    showLeft();
}

// Needs a type but no item. The function handed over reads the bills again before the remainder,
// so the grid and the proposed amount both show the state after the discount.
void Tftransaksiperitem::potongan()
{
    if (currentType() == 0) {
        m_type->setFocus();
        return;
    }
    // A discount changes the bill: what is proposed follows it.
    openDiscounts(m_context, m_desk, this, [this] {
        loadObligations();
        m_amount->follow(remainder());
    });
}

} // namespace lumbara
