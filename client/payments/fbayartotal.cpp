/*
 * Turns one received amount into payments on a student's open bills. The amount box, the line
 * order in m_order and the amounts in m_fixed are the inputs: propose() hands them over and
 * refills m_usulan, and the grid, the line box and the leftover label follow that dataset. Moving
 * a line, fixing its amount or resetting changes these inputs and then runs propose() again.
 * bayar() takes the lines from m_usulan as they stand, checks them against the amount box, asks
 * the cashier and posts them. Typing a new amount does not share it out by itself; Enter in the
 * box does.
 */
#include "payments/fbayartotal.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/lumpsum.h"
#include "payments/obligationgrid.h"
#include "payments/paymentdesk.h"
#include "printing/reportformat.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace lumbara {

using printing::formatMoney;

// Builds the widgets, then connects the signals, and opens the queries last, so that the first
// propose() finds the label, the boxes and the handlers it updates already in place.
Tfbayartotal::Tfbayartotal(WindowContext &context, PaymentDeskContext &desk, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_desk(desk)
    , m_usulan(new Dataset(this))
    , m_jenisSukarela(new Dataset(this))
{
    setObjectName(QStringLiteral("fbayartotal"));
    setWindowTitle(QStringLiteral("Bayar Total"));
    resize(860, 580);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Bayar Total"),
                          QStringLiteral("Untuk Membagi Uang Yang Diterima Ke Tagihan Siswa"),
                          themedIcon("accessories-calculator", QStyle::SP_DialogSaveButton));
    QWidget *body = frame->body();

    m_diterima = new MoneyEdit(body);
    m_diterima->setObjectName(QStringLiteral("edDiterima"));
    m_sisaKe = new QComboBox(body);
    m_sisaKe->setObjectName(QStringLiteral("cbSisaUang"));
    // bayar() casts the current index to Leftover, so index 0 has to stay Change, 1 Savings and 2
    // Voluntary. A new entry needs its enum value at the same position.
    m_sisaKe->addItems({QStringLiteral("Kembalian"), QStringLiteral("Setor Tabungan"),
                        QStringLiteral("Bayar Sukarela")});
    m_sukarela = new LookupCombo(m_jenisSukarela, QStringLiteral("jenispembayaran"), body);
    m_sukarela->setObjectName(QStringLiteral("cbJenisSukarela"));
    // The box starts on its first entry, Change, where no voluntary type is needed; the index
    // handler below enables this one.
    m_sukarela->setEnabled(false);
    m_lblSisa = new QLabel(body);
    m_lblSisa->setObjectName(QStringLiteral("lblSisaUang"));
    auto *leftoverRow = new QHBoxLayout;
    leftoverRow->addWidget(m_lblSisa);
    leftoverRow->addWidget(m_sisaKe);
    leftoverRow->addWidget(m_sukarela, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Uang Diterima :"), m_diterima);
    form->addRow(QStringLiteral("Sisa Uang :"), leftoverRow);

    m_grid = new DataGrid(
        m_usulan,
        {{QStringLiteral("jenispembayaran"), QStringLiteral("Jenis Pembayaran")},
         {QStringLiteral("rincian"), QStringLiteral("Bulan / Angsuran / Item")},
         {QStringLiteral("sisa"), QStringLiteral("Sisa Tagihan"), DisplayFormat::Money},
         {QStringLiteral("bayar"), QStringLiteral("Bayar"), DisplayFormat::Money},
         {QStringLiteral("terutang"), QStringLiteral("Tetap Terutang"), DisplayFormat::Money}},
        body);
    m_grid->setObjectName(QStringLiteral("gridUsulan"));
    m_grid->setFitColumnsToContents(true);
    m_grid->setStretchField(QStringLiteral("rincian"));
    // Tab leaves the grid for the next widget in the chain below instead of walking through the
    // cells.
    m_grid->setTabKeyNavigation(false);
    auto *footer = new GridFooter(m_grid, body);
    footer->setSumField(QStringLiteral("sisa"));
    footer->setSumField(QStringLiteral("bayar"));
    footer->setSumField(QStringLiteral("terutang"));

    m_baris = new MoneyEdit(body);
    m_baris->setObjectName(QStringLiteral("edBayarBaris"));
    auto *lineForm = new QFormLayout;
    lineForm->addRow(QStringLiteral("Bayar Baris Terpilih :"), m_baris);

    auto *column = new QVBoxLayout(body);
    column->addWidget(payingStudentLabel(desk, body));
    column->addLayout(form);
    column->addWidget(m_grid, 1);
    column->addWidget(footer);
    column->addLayout(lineForm);

    ButtonRow *buttons = frame->buttons();
    m_btnBayar = buttons->addButton("btnBayar", QStringLiteral("Bayar"), "document-save",
                                    QStyle::SP_DialogSaveButton);
    QPushButton *btnNaik
        = buttons->addButton("btnNaik", QStringLiteral("Naik"), "go-up", QStyle::SP_ArrowUp);
    QPushButton *btnTurun
        = buttons->addButton("btnTurun", QStringLiteral("Turun"), "go-down", QStyle::SP_ArrowDown);
    QPushButton *btnUlang = buttons->addButton("btnUsulanAwal", QStringLiteral("Usulan Awal"),
                                               "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    btnNaik->setToolTip(QStringLiteral("Ctrl+Atas"));
    btnTurun->setToolTip(QStringLiteral("Ctrl+Bawah"));

    // The tab order departs from the layout: the pay button follows the amount received directly,
    // ahead of the leftover boxes and the grid.
    const QList<QWidget *> chain = {m_diterima, m_btnBayar, m_sisaKe, m_sukarela, m_grid,
                                    m_baris,    btnNaik,    btnTurun, btnUlang,   btnKeluar};
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    connectGuarded(m_btnBayar, this, &Tfbayartotal::bayar);
    connect(btnNaik, &QPushButton::clicked, this, [this] { guarded([this] { moveLine(-1); }); });
    connect(btnTurun, &QPushButton::clicked, this, [this] { guarded([this] { moveLine(1); }); });
    connectGuarded(btnUlang, this, &Tfbayartotal::resetProposal);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    auto *up = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this);
    // The shortcut clicks the button instead of calling moveLine(), so key and mouse share one
    // guarded handler.
    connect(up, &QShortcut::activated, btnNaik, &QPushButton::click);
    auto *down = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this);
    connect(down, &QShortcut::activated, btnTurun, &QPushButton::click);
    // Enter on the amount received shares it out; the cashier then pays with Enter.
    connect(m_diterima, &QLineEdit::returnPressed, this, [this] {
        guarded([this] {
            propose();
            // An exception from propose() skips this line, so the focus moves on to paying only
            // after the amount has been shared out.
            m_btnBayar->setFocus(Qt::TabFocusReason);
        });
    });
    connect(m_baris, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { fixLineAmount(); }); });
    connect(m_usulan, &Dataset::currentRowChanged, this, [this] { lineChosen(); });
    connect(m_sisaKe, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_sukarela->setEnabled(index == Voluntary);
        showLeftover();
    });

    guarded([this] {
        openQuery(*m_jenisSukarela,
                  QStringLiteral("select * from tmjenispembayaran where kodesekolah=:sekolah and "
                                 "issukarela order by kode"),
                  {{QStringLiteral("sekolah"), m_context.session().kodesekolah}});
        // A single voluntary type leaves nothing to pick, so it is chosen at once. With none or
        // several the box is left alone and bayar() asks for a choice when one is needed.
        if (m_jenisSukarela->recordCount() == 1)
            m_sukarela->choose(0);
        // What the student owes, before any money is typed.
        propose();
    });
    setAttribute(Qt::WA_KeyboardFocusChange);
    m_diterima->setFocus();
    m_diterima->selectAll();
}

// Remembers the selected line by its kunci and goes back to it after the refill. A row number
// would not do, because a changed order can put another line on that row.
void Tfbayartotal::propose()
{
    const QString selected = m_usulan->isOpen() && !m_usulan->isEmpty()
        ? m_usulan->value(QStringLiteral("kunci")).toString()
        : QString();
    openLumpSumProposal(*m_usulan, m_context.session(), m_desk, m_diterima->value(), m_order,
                        m_fixed);
    if (!selected.isEmpty())
        m_usulan->locate(QStringLiteral("kunci"), selected);
    // Called directly, because a line can stay current while the amount it pays has changed.
    lineChosen();
    showLeftover();
}

// Follows the proposal as last read, and gives zero while m_usulan has not been opened.
Rupiah Tfbayartotal::allocated() const
{
    return m_usulan->isOpen() ? Rupiah::of(m_usulan->sum(QStringLiteral("bayar"))) : Rupiah();
}

// Mixes the amount box as it stands now with the proposal as last read. With 500,000 received and
// lines paying 450,000 it gives 50,000; if the box is then lowered to 400,000 without Enter, it
// gives -50,000.
Rupiah Tfbayartotal::leftover() const
{
    return m_diterima->value() - allocated();
}

void Tfbayartotal::showLeftover()
{
    const Rupiah left = leftover();
    m_lblSisa->setText(formatMoney(left));
    QPalette palette = m_lblSisa->palette();
    // Red marks a leftover below zero, the state in which bayar() refuses to go on.
    palette.setColor(QPalette::WindowText, left < Rupiah() ? Qt::red : QColor());
    m_lblSisa->setPalette(palette);
}

// Copies what the current line pays into the line box. Without lines the box goes to zero, so the
// amount of an earlier line does not stay behind.
void Tfbayartotal::lineChosen()
{
    if (!m_usulan->isOpen() || m_usulan->isEmpty()) {
        m_baris->setValue(Rupiah());
        return;
    }
    m_baris->setValue(Rupiah::of(m_usulan->value(QStringLiteral("bayar"))));
}

// Stores the typed amount under the line's kunci and shares the money out again. Zero is stored
// like any other amount, and a second entry for the same line replaces the first, as the hash
// keeps one value per key.
void Tfbayartotal::fixLineAmount()
{
    if (!m_usulan->isOpen() || m_usulan->isEmpty())
        return;
    // Brings the dataset to the row marked in the grid before sisa and kunci are read, since both
    // come from the current row.
    m_grid->moveToSelectedRow();
    const Rupiah amount = m_baris->value();
    const Rupiah owed = Rupiah::of(m_usulan->value(QStringLiteral("sisa")));
    // Said at once; the posting refuses it as well.
    if (amount > owed) {
        prompt().warning(QStringLiteral("Bayar Melebihi Sisa Tagihan %1").arg(formatMoney(owed)));
        m_baris->setFocus();
        m_baris->selectAll();
        return;
    }
    m_fixed.insert(m_usulan->value(QStringLiteral("kunci")).toString(), amount);
    propose();
    m_grid->setFocus();
}

// Swaps the selected line with its neighbour, by being -1 for up and 1 for down. With the keys A,
// B, C and C selected, -1 gives row 2, target 1 and the order A, C, B. Past either end the target
// lies outside the rows and nothing changes.
void Tfbayartotal::moveLine(int by)
{
    if (!m_usulan->isOpen() || m_usulan->isEmpty())
        return;
    m_grid->moveToSelectedRow();
    const int row = m_usulan->currentRow();
    const int target = row + by;
    if (target < 0 || target >= m_usulan->recordCount())
        return;
    // The order is built from the rows on show and not from m_order, which is still empty before
    // the first move. It lists the key of each line, not just the two that change places.
    QStringList order;
    for (int r = 0; r < m_usulan->recordCount(); ++r)
        order << m_usulan->valueAt(r, QStringLiteral("kunci")).toString();
    order.swapItemsAt(row, target);
    m_order = order;
    propose();
    m_grid->setFocus();
}

// Both stores have to be emptied before propose() runs, because it passes them on each time. The
// amount received and the choice for the leftover stay as they are.
void Tfbayartotal::resetProposal()
{
    m_order.clear();
    m_fixed.clear();
    propose();
}

// Checks the connection, then that there are lines to pay, then that the money covers them, then
// the voluntary type. A failed check returns before the question is asked, so nothing is posted.
void Tfbayartotal::bayar()
{
    if (!m_context.isConnected())
        return;
    // Taken once, before the question, and the same list is handed to the posting after the
    // cashier agrees.
    const QVector<LumpSumLine> toPay = linesToPay(*m_usulan);
    const qsizetype lines = toPay.size();
    if (lines == 0) {
        prompt().warning(QStringLiteral("Tidak Ada Tagihan Yang Dibayar"));
        m_diterima->setFocus();
        m_diterima->selectAll();
        return;
    }
    const Rupiah left = leftover();
    if (left < Rupiah()) {
        prompt().warning(QStringLiteral("Jumlah Bayar %1 Melebihi Uang Diterima %2")
                             .arg(formatMoney(allocated()), formatMoney(m_diterima->value())));
        m_diterima->setFocus();
        return;
    }
    const auto where = Leftover(m_sisaKe->currentIndex());
    // The type is required only when money is left and is to become a voluntary payment. Key 0
    // counts as no choice, just like an invalid key.
    const QVariant sukarela = m_sukarela->currentKey();
    if (left > Rupiah() && where == Voluntary
        && (!sukarela.isValid() || sukarela.toLongLong() == 0)) {
        prompt().warning(QStringLiteral("Pilih Dahulu Jenis Pembayaran Sukarela"));
        m_sukarela->setFocus();
        return;
    }
    QString question
        = QStringLiteral("Bayar %1 Tagihan Sebesar %2 ?").arg(lines).arg(formatMoney(allocated()));
    if (left > Rupiah()) {
        const QString rest = where == Change ? QStringLiteral("Dikembalikan")
            : where == Savings
            ? QStringLiteral("Disetor Ke Tabungan")
            : QStringLiteral("Dibayar Sebagai %1").arg(m_sukarela->currentText());
        question += QStringLiteral("\nSisa Uang %1 %2").arg(formatMoney(left), rest);
    }
    if (!prompt().confirm(question))
        return;

    // Declared outside the call because the lambda fills it and the change is read from it
    // afterwards.
    PostedLumpSum posted;
    postOrReload(
        [&] {
            // LumpSumRest(where) converts by number, so the values of both enums have to stay in
            // step.
            posted = postLumpSum(m_context.session(), m_desk, m_diterima->value(), toPay,
                                 LumpSumRest(where), sukarela.toLongLong());
        },
        [this] { propose(); });
    // The change announced is the figure the posting returned, not the leftover worked out in this
    // window. No message appears when it is zero.
    const Rupiah change = posted.change;
    if (change > Rupiah())
        prompt().information(QStringLiteral("Kembalian : %1").arg(formatMoney(change)));
    // Back at the desk, on "Print": one receipt for every line.
    accept();
}

} // namespace lumbara
