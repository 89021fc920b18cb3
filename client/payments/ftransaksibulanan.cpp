/*
 * Two dialogs record a student's monthly fees for the payment desk that opens them. They share
 * helpers that refill the type and month lists held by the window context, open the obligation and
 * paid-line queries, and turn the current type row into a posting. In the checklist, choosing a
 * type rebuilds the ticks from the paid lines, and a later tick or untick by the user posts or
 * cancels a payment at once. The remainder window proposes what the server says is owed on one
 * month and posts the amount in the box. Both take the student, period and posting target from the
 * desk, so a student has to be loaded there first, and the lists have to be reloaded before a type
 * is chosen.
 */
#include "payments/ftransaksibulanan.h"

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

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lumbara {

namespace {

// A tick the window sets itself: no payment follows.
void setTick(QCheckBox *box, bool ticked)
{
    // The toggled signal of a month box leads to monthClicked, so an unblocked setChecked would
    // post or cancel a payment. The blocker lifts itself when the function returns.
    const QSignalBlocker quiet(box);
    box->setChecked(ticked);
}

// School-year order: the index plus one is the kodebulan used in the queries and postings. Juli is
// 1, Januari at index 6 is 7, and Juni is 12. Reordering the names would book payments on the
// wrong month.
const char *const monthNames[]
    = {"Juli",    "Agustus",  "September", "Oktober", "November", "Desember",
       "Januari", "Februari", "Maret",     "April",   "Mei",      "Juni"};

// The type list holds this school's monthly types plus the row with kode 0, which sorts first and
// which currentType treats as no choice. The lists belong to the context and not to one dialog, so
// each dialog runs this when it opens, before it offers a type.
void reloadLists(WindowContext &context)
{
    SharedLists &lists = context.lists();
    openQuery(*lists.adojenispembayaran,
              QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                             "(kodesekolah=:sekolah and isbulanan) order by kode"),
              {{QStringLiteral("sekolah"), context.session().kodesekolah}});
    openQuery(*lists.adobulan, QStringLiteral("select * from tmbulan order by kode"));
}

// One month of one type, for the grid above the paid lines. The callers pass 0 for a type or month
// that is not chosen yet, so the query can run before the choices are complete.
void openObligations(Dataset &obligations, qint64 sekolah, qint64 thn, qint64 periode, qint64 jenis,
                     qint64 bulan)
{
    openQuery(obligations,
              obligationSelect()
                  + QStringLiteral("where t.kodesekolah=:sekolah and t.kodethnpelajaran=:thn and "
                                   "t.kodeperiode=:periode and t.kodejenispembayaran=:jenis and "
                                   "t.kodebulan=:bulan order by t.kodejenispembayaran, t.kode"),
              {{QStringLiteral("sekolah"), sekolah},
               {QStringLiteral("thn"), thn},
               {QStringLiteral("periode"), periode},
               {QStringLiteral("jenis"), jenis},
               {QStringLiteral("bulan"), bulan}});
}

// There is no month filter here: the rows cover the whole period for the type. The checklist needs
// that to tick all paid months in one pass, and the remainder window need not read them again when
// just the month changes.
void openPaid(Dataset &paid, qint64 sekolah, qint64 thn, qint64 periode, qint64 jenis)
{
    openQuery(paid,
              QStringLiteral("select * from qrviewbulanan where kodesekolah=:sekolah and "
                             "kodethnpelajaran=:thn and kodeperiode=:periode and "
                             "kodejenispembayaran=:jenis order by kodebulan, tgl"),
              {{QStringLiteral("sekolah"), sekolah},
               {QStringLiteral("thn"), thn},
               {QStringLiteral("periode"), periode},
               {QStringLiteral("jenis"), jenis}});
}

// The type, its root and the kitchen flag come from the current row of the list, not from a key.
// That row must therefore stand on the chosen type at the moment of the call. lineKey keeps its
// default here; a caller that needs it sets it afterwards.
MonthlyPosting postingOf(const Dataset &types, qint64 kodebulan, Rupiah amount)
{
    MonthlyPosting p;
    p.kodejenispembayaran = types.value(QStringLiteral("kode")).toLongLong();
    p.koderoot = types.value(QStringLiteral("koderoot")).toLongLong();
    p.isdapur = types.value(QStringLiteral("isdapur")).toBool();
    p.kodebulan = kodebulan;
    p.amount = amount;
    return p;
}

} // namespace

// Checklist ---------------------------------------------------------------------------------

Tftransaksibulanan::Tftransaksibulanan(WindowContext &context, PaymentDeskContext &desk,
                                       QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_desk(desk)
    , m_obligations(new Dataset(this))
    , m_paid(new Dataset(this))
{
    setObjectName(QStringLiteral("ftransaksibulanan"));
    setWindowTitle(QStringLiteral("Transaksi Pembayaran Bulanan"));
    resize(820, 560);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Transaksi Pembayaran Bulanan"),
                          QStringLiteral("Untuk Mencatat Transaksi Pembayaran Bulanan Siswa"),
                          themedIcon("x-office-calendar", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();

    m_type = new LookupCombo(context.lists().adojenispembayaran, QStringLiteral("jenispembayaran"),
                             body);
    m_type->setObjectName(QStringLiteral("cbJenisPembayaran"));
    m_dapur = new QLineEdit(body);
    m_dapur->setObjectName(QStringLiteral("edDapur"));
    // Display only: typeChosen fills it for a kitchen type and empties it for the others, and Tab
    // passes it by.
    m_dapur->setReadOnly(true);
    m_dapur->setFocusPolicy(Qt::NoFocus);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Nama Dapur :"), m_dapur);

    auto *monthsBox = new QGroupBox(QStringLiteral("Bulan"), body);
    auto *monthGrid = new QGridLayout(monthsBox);
    for (int i = 0; i < 12; ++i) {
        auto *check = new QCheckBox(QLatin1String(monthNames[i]), monthsBox);
        check->setObjectName(QStringLiteral("cbBulan%1").arg(i + 1));
        // Two columns of six, filled downwards: Juli to Desember on the left, Januari to Juni on
        // the right. Februari, index 7, lands in row 1 of column 1.
        monthGrid->addWidget(check, i % 6, i / 6);
        m_months << check;
        // Captured by value below, because the loop variable is gone by the time a box is toggled.
        const qint64 kodebulan = i + 1;
        // Every way of ticking posts (a click, Space, an assistive tool's toggle); the window
        // sets its own ticks with the signals blocked (setTick), and those are no payment.
        connect(check, &QCheckBox::toggled, this, [this, kodebulan](bool checked) {
            guarded([&] { monthClicked(kodebulan, checked); });
        });
    }

    DataGrid *obligationsGrid = obligationEditGrid(m_obligations, body, this);
    auto *obligationsFooter = new GridFooter(obligationsGrid, body);
    obligationsFooter->setSumField(QStringLiteral("total"));
    DataGrid *paidList = paidLinesGrid(m_paid, body);
    auto *paidFooter = new GridFooter(paidList, body);
    paidFooter->setSumField(QStringLiteral("total"));

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(monthsBox);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(obligationsGrid, 1);
    right->addWidget(obligationsFooter);
    right->addWidget(paidList, 1);
    right->addWidget(paidFooter);
    auto *page = new QVBoxLayout(body);
    page->addWidget(payingStudentLabel(desk, body));
    auto *row = new QHBoxLayout;
    page->addLayout(row, 1);
    row->addLayout(left);
    row->addLayout(right, 1);

    QPushButton *btnPotongan
        = frame->buttons()->addButton("btnPotongan", QStringLiteral("Potongan"),
                                      "accessories-calculator", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnPotongan, this, &Tftransaksibulanan::potongan);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_type, &LookupCombo::chosen, this, [this] { guarded([this] { typeChosen(); }); });

    // The order counts: the lists are refreshed first so that chooseOnlyType looks at the current
    // types. The paid list is closed before that step, so closing it cannot wipe rows loaded for a
    // type chosen there.
    guarded([this] {
        reloadLists(m_context);
        loadObligations(1);
        m_paid->close();
        chooseOnlyType(*m_type);
    });
    // With the school's one type chosen, Space on the first open month pays it.
    QCheckBox *open = nullptr;
    // Paid months are disabled and ticked, so the first box that is neither is the earliest month
    // left to pay. With Juli and Agustus paid, the focus goes to September. Without a type, or
    // with no month open, it goes to the type box.
    if (currentType() != 0)
        for (QCheckBox *box : std::as_const(m_months))
            if (box->isEnabled() && !box->isChecked()) {
                open = box;
                break;
            }
    if (open)
        open->setFocus();
    else
        m_type->setFocus();
}

qint64 Tftransaksibulanan::currentType() const
{
    // No selection and the list's row with kode 0 both come out as 0, which the rest of the class
    // reads as no type chosen.
    const QVariant key = m_type->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

void Tftransaksibulanan::loadObligations(qint64 kodebulan)
{
    Dataset &s = m_desk.student();
    openObligations(*m_obligations, m_context.session().kodesekolah,
                    s.value(QStringLiteral("kodethnpelajaran")).toLongLong(), m_desk.kodeperiode(),
                    currentType(), kodebulan);
}

void Tftransaksibulanan::loadPaid()
{
    Dataset &s = m_desk.student();
    openPaid(*m_paid, m_context.session().kodesekolah,
             s.value(QStringLiteral("kodethnpelajaran")).toLongLong(), m_desk.kodeperiode(),
             currentType());
}

// Rebuilds the window for another type. All twelve boxes are reset before the paid lines are
// applied, otherwise ticks of the previous type would stay.
void Tftransaksibulanan::typeChosen()
{
    loadObligations(1);
    Dataset *types = m_context.lists().adojenispembayaran;
    const bool dapur = currentType() != 0 && types->value(QStringLiteral("isdapur")).toBool();
    m_dapur->setText(dapur ? m_desk.student().value(QStringLiteral("dapur")).toString()
                           : QString());
    // The map is keyed by month alone. Kept across a change of type, it would let an untick under
    // the new type cancel a line posted under the old one. A month paid here earlier therefore
    // comes back greyed when its type is chosen again.
    m_postedHere.clear();
    for (int i = 0; i < 12; ++i) {
        setTick(m_months[i], false);
        // No kitchen fee is paid for May and June.
        m_months[i]->setEnabled(!(dapur && i >= 10));
    }
    loadPaid();
    // One paid line is enough to tick and grey its month, whatever the amount. The rest of a
    // part-paid month is taken in Tftransaksisisabulanan. Several lines of one month just set the
    // same box again.
    for (int r = 0; r < m_paid->recordCount(); ++r) {
        const qint64 bulan = m_paid->valueAt(r, QStringLiteral("kodebulan")).toLongLong();
        // Keeps the index inside m_months: a line with month 0 would otherwise address entry -1.
        if (bulan >= 1 && bulan <= 12) {
            setTick(m_months[bulan - 1], true);
            m_months[bulan - 1]->setEnabled(false);
        }
    }
}

// Runs after the box has already changed, so each refusal has to put the old state back. That goes
// through setTick, because a plain setChecked would call this method again.
void Tftransaksibulanan::monthClicked(int kodebulan, bool checked)
{
    QCheckBox *box = m_months[kodebulan - 1];
    if (currentType() == 0) {
        setTick(box, !checked);
        m_type->setFocus();
        return;
    }
    // A server restarted since the last action is reconnected here; one that is gone is said.
    if (!m_context.isConnected()) {
        // The opposite of the new state is the state before the click, so this fits both a tick
        // and an untick.
        setTick(box, !checked);
        return;
    }
    loadObligations(kodebulan);
    Dataset &s = m_desk.student();
    if (checked) {
        // The remainder is asked for at the moment of the click and not summed from the grid,
        // since another desk may have taken a payment since the list was read.
        const MonthRemainder left
            = monthRemainder(m_context.session().kodesekolah,
                             s.value(QStringLiteral("kodethnpelajaran")).toLongLong(),
                             m_desk.kodeperiode(), currentType(), kodebulan);
        // Two refusals share this branch. No obligation for the month is one; an obligation with
        // nothing left, a remainder of zero or below, is the other, and the message tells them
        // apart.
        if (!left.hasObligation || left.sisa <= Rupiah()) {
            setTick(box, false);
            prompt().warning(
                left.hasObligation
                    ? QStringLiteral("Pembayaran Bulan Ini Sudah Lunas")
                    : QStringLiteral("Tidak Ada Kewajiban Pembayaran Untuk Bulan Ini"));
            return;
        }
        try {
            const PostedPayment posted = postMonthlyPayment(
                m_context.session(), m_desk,
                postingOf(*m_context.lists().adojenispembayaran, kodebulan, left.sisa));
            // Recorded once the posting has succeeded. The box stays enabled, so the month can be
            // unticked until a type is chosen again.
            m_postedHere.insert(kodebulan, posted.kodedtransaksi);
        } catch (...) {
            // The tick must not stay for a payment that failed. The bare throw passes the original
            // error on to the caller after the box is restored.
            setTick(box, false);
            throw;
        }
    } else {
        // A month without a line posted in this window gives 0, and the short circuit then skips
        // the cancel call. In that case, or when the cancel is refused, the tick comes back. On
        // success the entry is dropped, so the same line is not cancelled twice.
        const qint64 line = m_postedHere.value(kodebulan);
        if (line == 0 || !cancelPaymentLine(line, QString(), m_desk.sessionToken())) {
            setTick(box, true);
        } else {
            m_postedHere.remove(kodebulan);
        }
        // The desk shows the same transaction, so its lines are read again after the cancel
        // attempt, whether or not it succeeded.
        m_desk.refreshLines();
    }
    loadPaid();
}

void Tftransaksibulanan::potongan()
{
    if (currentType() == 0) {
        m_type->setFocus();
        return;
    }
    openDiscounts(m_context, m_desk, this);
}

// Remainder window ------------------------------------------------------------------------

Tftransaksisisabulanan::Tftransaksisisabulanan(WindowContext &context, PaymentDeskContext &desk,
                                               QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_desk(desk)
    , m_obligations(new Dataset(this))
    , m_paid(new Dataset(this))
{
    setObjectName(QStringLiteral("ftransaksisisabulanan"));
    setWindowTitle(QStringLiteral("Transaksi Bulanan"));
    resize(760, 520);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Transaksi Bulanan"),
                          QStringLiteral("Untuk Mencatat Sisa Pembayaran Bulanan Siswa"),
                          themedIcon("x-office-calendar", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();

    m_type = new LookupCombo(context.lists().adojenispembayaran, QStringLiteral("jenispembayaran"),
                             body);
    m_type->setObjectName(QStringLiteral("cbJenisPembayaran"));
    m_month = new LookupCombo(context.lists().adobulan, QStringLiteral("bulan"), body);
    m_month->setObjectName(QStringLiteral("cbBulan"));
    m_besar = new MoneyEdit(body);
    m_besar->setObjectName(QStringLiteral("edBesar"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Bulan :"), m_month);
    form->addRow(QStringLiteral("Besar :"), m_besar);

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
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnBayar, this, &Tftransaksisisabulanan::bayar);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_type, &LookupCombo::chosen, this, [this] { guarded([this] { typeChosen(); }); });
    connect(m_month, &LookupCombo::chosen, this, [this] { guarded([this] { monthChosen(); }); });
    // Enter on the amount pays what was proposed or typed, not again what is left after that.
    m_amount = new PaymentAmount(m_besar, [this] { bayar(); });
    // The label belongs to m_amount, which needs m_besar, so this row can be added only here,
    // after the rest of the form.
    form->addRow(QStringLiteral("Sisa :"), m_amount->remainderLabel());

    // Has to follow the creation of m_amount: choosing the single type can lead to typeChosen,
    // which proposes an amount through it.
    guarded([this] {
        reloadLists(m_context);
        loadObligations();
        chooseOnlyType(*m_type);
    });
    m_type->setFocus();
}

qint64 Tftransaksisisabulanan::currentType() const
{
    const QVariant key = m_type->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

qint64 Tftransaksisisabulanan::currentMonth() const
{
    const QVariant key = m_month->currentKey();
    return key.isValid() ? key.toLongLong() : 0;
}

// The school and the year come from the student's row. Until a month is chosen currentMonth gives
// 0, and the query runs with that.
void Tftransaksisisabulanan::loadObligations()
{
    Dataset &s = m_desk.student();
    openObligations(*m_obligations, s.value(QStringLiteral("kodesekolah")).toLongLong(),
                    s.value(QStringLiteral("kodethnpelajaran")).toLongLong(), m_desk.kodeperiode(),
                    currentType(), currentMonth());
}

void Tftransaksisisabulanan::loadPaid()
{
    Dataset &s = m_desk.student();
    openPaid(*m_paid, s.value(QStringLiteral("kodesekolah")).toLongLong(),
             s.value(QStringLiteral("kodethnpelajaran")).toLongLong(), m_desk.kodeperiode(),
             currentType());
}

// Returns the amount alone. Whether an obligation exists at all is dropped here, unlike in the
// checklist, which words its refusal by it.
Rupiah Tftransaksisisabulanan::remainder()
{
    Dataset &s = m_desk.student();
    return monthRemainder(s.value(QStringLiteral("kodesekolah")).toLongLong(),
                          s.value(QStringLiteral("kodethnpelajaran")).toLongLong(),
                          m_desk.kodeperiode(), currentType(), currentMonth())
        .sisa;
}

void Tftransaksisisabulanan::typeChosen()
{
    loadObligations();
    loadPaid();
    m_amount->propose(remainder());
}

// The paid lines are not reloaded, because their query does not depend on the month. The proposal
// does, so it is made again.
void Tftransaksisisabulanan::monthChosen()
{
    loadObligations();
    m_amount->propose(remainder());
}

// Checks run from the form to the server: type, month, amount, connection. A missing type or month
// moves the focus to its box and posts nothing.
void Tftransaksisisabulanan::bayar()
{
    if (currentType() == 0) {
        m_type->setFocus();
        return;
    }
    if (currentMonth() == 0) {
        m_month->setFocus();
        return;
    }
    if (!isPayableAmount(m_besar))
        return;
    const Rupiah amount = m_besar->value();
    if (!m_context.isConnected())
        return;
    MonthlyPosting posting
        = postingOf(*m_context.lists().adojenispembayaran, currentMonth(), amount);
    // The checklist posts with this field at its default; just this window sets it, and it must be
    // set before the posting below.
    posting.lineKey = true;
    // The second callback brings the lists and the remainder up to date when the server refuses
    // the posting, for example because another desk has reduced what is owed.
    postOrReload([&] { postMonthlyPayment(m_context.session(), m_desk, posting); },
                 [this] {
                     loadObligations();
                     loadPaid();
                     m_amount->showLeft(remainder());
                 });
    loadPaid();
    // Shows the new remainder without proposing it as the next payment. With 150000 owed and
    // 100000 paid, 50000 is shown as left.
    m_amount->showLeft(remainder());
}

} // namespace lumbara
