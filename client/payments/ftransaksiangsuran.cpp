/*
 * A dialog that takes payments on one installment fee of the desk's student. Choosing a type
 * drives the rest: the obligations and the paid lines are queried for that type, and what is still
 * owed is proposed as the amount. bayar() posts the amount through postOrReload, then reads the
 * paid lines and the remainder again. School, year and period come from the session and the desk
 * on every query, and type 0 means that no type is chosen. The list of types is shared with other
 * windows, so the dialog reopens it with its own filter before a type can be picked.
 */
#include "payments/ftransaksiangsuran.h"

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
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

// Builds the widgets first and runs the queries last. The guarded block near the end may choose a
// type by itself, and typeChosen() then needs the combo, both datasets and m_amount to exist.
Tftransaksiangsuran::Tftransaksiangsuran(WindowContext &context, PaymentDeskContext &desk,
                                         QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_desk(desk)
    , m_obligations(new Dataset(this))
    , m_paid(new Dataset(this))
{
    setObjectName(QStringLiteral("ftransaksiangsuran"));
    setWindowTitle(QStringLiteral("Transaksi Angsuran"));
    resize(760, 520);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Transaksi Angsuran"),
                          QStringLiteral("Untuk Mencatat Transaksi Pembayaran Angsuran Siswa"),
                          themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();

    m_type = new LookupCombo(context.lists().adojenispembayaran, QStringLiteral("jenispembayaran"),
                             body);
    m_type->setObjectName(QStringLiteral("cbJenisPembayaran"));
    m_besar = new MoneyEdit(body);
    m_besar->setObjectName(QStringLiteral("edBesar"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Besar :"), m_besar);

    // Both grids keep the same Dataset objects for the life of the dialog. The load functions
    // reopen those datasets instead of replacing them, so grids and footers need no rebinding.
    DataGrid *obligationsGrid = obligationEditGrid(m_obligations, body, this);
    auto *obligationsFooter = new GridFooter(obligationsGrid, body);
    obligationsFooter->setSumField(QStringLiteral("total"));
    DataGrid *paidList = paidLinesGrid(m_paid, body);
    auto *paidFooter = new GridFooter(paidList, body);
    paidFooter->setSumField(QStringLiteral("total"));
    auto *column = new QVBoxLayout(body);
    column->addWidget(payingStudentLabel(desk, body));
    column->addLayout(form);
    column->addWidget(obligationsGrid, 1);
    column->addWidget(obligationsFooter);
    column->addWidget(paidList, 1);
    column->addWidget(paidFooter);

    QPushButton *btnBayar = frame->buttons()->addButton(
        "btnBayar", QStringLiteral("Bayar"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnPotongan
        = frame->buttons()->addButton("btnPotongan", QStringLiteral("Potongan"),
                                      "accessories-calculator", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnBayar, this, &Tftransaksiangsuran::bayar);
    connectGuarded(btnPotongan, this, &Tftransaksiangsuran::potongan);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_type, &LookupCombo::chosen, this, [this] { guarded([this] { typeChosen(); }); });
    // Enter on the amount pays what was proposed or typed, not again what is left after that.
    m_amount = new PaymentAmount(m_besar, [this] { bayar(); });
    form->addRow(QStringLiteral("Sisa :"), m_amount->remainderLabel());

    guarded([this] {
        // The row with kode 0 is kept beside the school's installment types and reads as "no type"
        // in currentType().
        openQuery(*m_context.lists().adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "(kodesekolah=:sekolah and isangsuran) order by kode"),
                  {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
        loadObligations();
        // Closed before chooseOnlyType, so that paid lines loaded by a choice made there are not
        // dropped again.
        m_paid->close();
        chooseOnlyType(*m_type);
    });
    // With the school's one type chosen, Enter pays the proposed rest.
    if (currentType() != 0) {
        m_besar->setFocus();
        m_besar->selectAll();
    } else {
        m_type->setFocus();
    }
}

// Folds two cases into 0: no valid key in the combo, and the list's own kode 0 row. bayar() and
// potongan() need just one test for both.
qint64 Tftransaksiangsuran::currentType() const
{
    const QVariant key = m_type->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

qint64 Tftransaksiangsuran::studentSchool()
{
    return m_desk.student().value(QStringLiteral("kodesekolah")).toLongLong();
}

qint64 Tftransaksiangsuran::year()
{
    return m_desk.student().value(QStringLiteral("kodethnpelajaran")).toLongLong();
}

// Installment obligations belong to no month, hence kodebulan=0; the monthly windows ask for 1 to
// 12 with the same select. With type 0 the query still runs, so the grid has an open dataset
// before the first choice.
void Tftransaksiangsuran::loadObligations()
{
    openQuery(*m_obligations,
              obligationSelect()
                  + QStringLiteral("where t.kodesekolah=:sekolah and t.kodethnpelajaran=:thn and "
                                   "t.kodeperiode=:periode and t.kodejenispembayaran=:jenis and "
                                   "t.kodebulan=0 order by t.kodejenispembayaran, t.kode"),
              {{QStringLiteral("sekolah"), m_context.session().kodesekolah},
               {QStringLiteral("thn"), year()},
               {QStringLiteral("periode"), m_desk.kodeperiode()},
               {QStringLiteral("jenis"), currentType()}});
}

// Sorted by date and then by installment number, so that several parts paid on one day stay in the
// order of their numbers.
void Tftransaksiangsuran::loadPaid()
{
    openQuery(*m_paid,
              QStringLiteral("select * from qrviewangsuran where kodesekolah=:sekolah and "
                             "kodethnpelajaran=:thn and kodeperiode=:periode and "
                             "kodejenispembayaran=:jenis order by tgl, angsuranke"),
              {{QStringLiteral("sekolah"), m_context.session().kodesekolah},
               {QStringLiteral("thn"), year()},
               {QStringLiteral("periode"), m_desk.kodeperiode()},
               {QStringLiteral("jenis"), currentType()}});
}

// Month 0 is passed for the same reason as in loadObligations(). The result is not cached: each
// call asks again, so it must follow a posting or a discount, not precede it.
Rupiah Tftransaksiangsuran::remainder()
{
    return monthRemainder(m_context.session().kodesekolah, year(), m_desk.kodeperiode(),
                          currentType(), 0)
        .sisa;
}

// Runs on each choice in the combo. All three steps read currentType() themselves, so none of them
// may be left out, or the dialog would show one type's lines beside another type's remainder.
void Tftransaksiangsuran::typeChosen()
{
    loadObligations();
    loadPaid();
    m_amount->propose(remainder());
}

// Checks in order: a type, a payable amount, a connection. Each failed check returns before
// anything is posted; a missing type also moves the focus to the combo.
void Tftransaksiangsuran::bayar()
{
    if (currentType() == 0) {
        m_type->setFocus();
        return;
    }
    if (!isPayableAmount(m_besar))
        return;
    const Rupiah amount = m_besar->value();
    if (!m_context.isConnected())
        return;
    // koderoot is read from the current row of the shared list, while the type's own code comes
    // from the combo. The two agree only as long as the list stands on the chosen type.
    Dataset *types = m_context.lists().adojenispembayaran;
    PartPosting posting;
    posting.kind = PartKind::Installment;
    posting.kodesekolah = studentSchool();
    posting.kodejenispembayaran = currentType();
    posting.koderoot = types->value(QStringLiteral("koderoot")).toLongLong();
    posting.amount = amount;
    postOrReload([&] { postPartPayment(m_context.session(), m_desk, posting); },
                 [this] {
                     // The reload callback also reads the obligations, since the bill itself may
                     // differ from what the grid shows. The normal path below reads just the paid
                     // lines and the remainder.
                     loadObligations();
                     loadPaid();
                     m_amount->showLeft(remainder());
                 });
    loadPaid();
    m_amount->showLeft(remainder());
}

void Tftransaksiangsuran::potongan()
{
    if (currentType() == 0) {
        m_type->setFocus();
        return;
    }
    // A discount changes the bill: what is proposed follows it.
    openDiscounts(m_context, m_desk, this, [this] {
        // The obligations are read again before the remainder is asked for, so grid and amount
        // both reflect the discounts as they now stand.
        loadObligations();
        m_amount->follow(remainder());
    });
}

} // namespace lumbara
