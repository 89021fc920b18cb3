/*
 * The cashier's desk gathers one student's payments of a day into a numbered transaction, then
 * prints a receipt or sends a notice. A scanned card or a picked student fills the student
 * dataset, and studentLoaded then works out the lines, the transaction number and the receipt
 * number in that order. The payment windows receive this dialog as their desk and work on the
 * student and header it holds. Date, transaction number and period together select the lines on
 * screen, so a change to one of them calls for a refresh. Opening a payment window requires a
 * loaded student, while cancelling and printing require at least one line.
 */
#include "payments/ftransaksipembayaran.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/fbayartotal.h"
#include "payments/ftransaksiangsuran.h"
#include "payments/ftransaksibulanan.h"
#include "payments/ftransaksisukarela.h"
#include "people/fdtsiswa.h"
#include "people/studentsearch.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUuid>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;

// Each desk window gets its own random token in m_sesi, which batal hands over with a cancel, so
// two open desks are told apart. The constructor ends by calling baru, which touches the widgets
// and datasets and therefore has to come after all of them exist.
Tftransaksipembayaran::Tftransaksipembayaran(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_sesi(QStringLiteral("meja:") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_siswa(new Dataset(this))
    , m_lines(new Dataset(this))
{
    setObjectName(QStringLiteral("ftransaksipembayaran"));
    setWindowTitle(QStringLiteral("Transaksi Pembayaran"));
    resize(900, 600);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Transaksi Pembayaran"),
                          QStringLiteral("Untuk Mencatat Transaksi Pembayaran Siswa"),
                          themedIcon("accessories-calculator", QStyle::SP_DialogSaveButton));
    QWidget *body = frame->body();

    m_card = new StudentCardBox(context, body);
    m_tanggal = new DateEdit(body);
    m_tanggal->setObjectName(QStringLiteral("edTanggal"));
    m_ke = new QSpinBox(body);
    m_ke->setObjectName(QStringLiteral("edKe"));
    // The lowest value matches computeKe, which starts a day at 1. QSpinBox holds every value it
    // is given within this range.
    m_ke->setRange(1, 9999);
    m_nokwitansi = new QLineEdit(body);
    m_nokwitansi->setObjectName(QStringLiteral("edNoKwitansi"));
    // Not typed by the cashier: computeReceiptNumber or headerUsed fills it, and baru clears it.
    m_nokwitansi->setReadOnly(true);
    m_nokwitansi->setFocusPolicy(Qt::NoFocus);
    m_cardState = new QLabel(body);
    m_cardState->setObjectName(QStringLiteral("lblKartu"));
    m_cardState->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Barcode :"), m_card);
    left->addRow(QString(), m_cardState);
    left->addRow(QStringLiteral("Tanggal :"), m_tanggal);
    left->addRow(QStringLiteral("Ke :"), m_ke);
    left->addRow(QStringLiteral("No. Kwitansi :"), m_nokwitansi);

    auto *right = new QFormLayout;
    // These boxes are tied to fields of m_siswa by name, which is why studentLoaded sets none of
    // them itself.
    right->addRow(QStringLiteral("Nama :"), FieldLink::readOnlyBox(m_siswa, "nama", body));
    right->addRow(QStringLiteral("No. Induk :"), FieldLink::readOnlyBox(m_siswa, "noinduk", body));
    right->addRow(QStringLiteral("Sekolah :"), FieldLink::readOnlyBox(m_siswa, "sekolah", body));
    right->addRow(QStringLiteral("Kelas :"), FieldLink::readOnlyBox(m_siswa, "skelas", body));
    right->addRow(QStringLiteral("Nama Wali :"), FieldLink::readOnlyBox(m_siswa, "wali", body));
    right->addRow(QStringLiteral("Status :"), FieldLink::readOnlyBox(m_siswa, "status", body));

    // The payment windows; each opens only when a student is shown.
    auto *kinds = new QGridLayout;
    auto kindButton = [&](const char *name, const QString &text, int row, int col) {
        auto *b = new QPushButton(text, body);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in another
        // field could then press one of these and open a payment window.
        b->setAutoDefault(false);
        kinds->addWidget(b, row, col);
        return b;
    };
    m_btnBulanan = kindButton("btnTransaksiBulanan", QStringLiteral("Transaksi Bulanan"), 0, 0);
    QPushButton *btnAngsuran
        = kindButton("btnTransaksiAngsuran", QStringLiteral("Transaksi Angsuran"), 0, 1);
    QPushButton *btnPerItem
        = kindButton("btnTransaksiPerItem", QStringLiteral("Transaksi Per Item"), 1, 0);
    QPushButton *btnSukarela
        = kindButton("btnTransaksiSukarela", QStringLiteral("Transaksi Sukarela"), 1, 1);
    QPushButton *btnSisa
        = kindButton("btnTransaksiSisaBulanan", QStringLiteral("Transaksi Sisa Bulanan"), 2, 0);
    // The whole sum the parent hands over, shared over what the student owes.
    QPushButton *btnTotal = kindButton("btnBayarTotal", QStringLiteral("Bayar Total"), 2, 1);

    m_grid
        = new DataGrid(m_lines,
                       {{QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                        {QStringLiteral("ket1"), QStringLiteral("Keterangan")},
                        {QStringLiteral("total"), QStringLiteral("Total"), DisplayFormat::Money}},
                       body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    m_grid->setStretchField(QStringLiteral("ket1"));
    // Tab passes through the lines to the buttons below instead of walking their cells.
    m_grid->setTabKeyNavigation(false);
    auto *footer = new GridFooter(m_grid, body);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setSumField(QStringLiteral("total"));

    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(16);
    top->addLayout(right, 1);
    top->addSpacing(16);
    top->addLayout(kinds);
    auto *column = new QVBoxLayout(body);
    column->addLayout(top);
    column->addWidget(m_grid, 1);
    column->addWidget(footer);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnBaru = buttons->addButton("btnBaru", QStringLiteral("Baru"), "document-new",
                                              QStyle::SP_FileIcon);
    QPushButton *btnBatal = buttons->addButton("btnBatal", QStringLiteral("Batal"), "edit-delete",
                                               QStyle::SP_DialogCancelButton);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    // Kept as a member because openPayment moves the focus to it after a payment.
    m_btnPrint = btnPrint;
    QPushButton *btnPrintSms = buttons->addButton("btnPrintSms", QStringLiteral("Print+SMS"),
                                                  "mail-send", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    // The keyboard's way through the window: the card, the payment kinds, the lines, then the
    // buttons below in the order of the job (print, next student, cancel, leave).
    const QList<QWidget *> chain = {m_card->edit(), m_tanggal,   m_ke,    m_btnBulanan, btnAngsuran,
                                    btnPerItem,     btnSukarela, btnSisa, btnTotal,     m_grid,
                                    btnPrint,       btnPrintSms, btnBaru, btnBatal,     btnKeluar};
    // setTabOrder takes neighbouring pairs, so the loop starts at the second widget. The pairs
    // have to be set from first to last, since each call places its second widget behind the
    // first.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    connectGuarded(btnBaru, this, &Tftransaksipembayaran::baru);
    connectGuarded(btnBatal, this, &Tftransaksipembayaran::batal);
    connectGuarded(btnPrint, this, &Tftransaksipembayaran::print);
    connectGuarded(btnPrintSms, this, &Tftransaksipembayaran::printSms);
    connectGuarded(m_btnBulanan, this, &Tftransaksipembayaran::openMonthly);
    connectGuarded(btnSisa, this, &Tftransaksipembayaran::openRemainder);
    connectGuarded(btnAngsuran, this, &Tftransaksipembayaran::openInstallment);
    connectGuarded(btnPerItem, this, &Tftransaksipembayaran::openPerItem);
    connectGuarded(btnSukarela, this, &Tftransaksipembayaran::openVoluntary);
    connectGuarded(btnTotal, this, &Tftransaksipembayaran::openLumpSum);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_card, &StudentCardBox::barcodeEntered, this, [this](const QString &barcode) {
        // An empty entry is ignored, so pressing Enter in a cleared box keeps the student on
        // screen.
        if (!barcode.isEmpty())
            guarded([&] { loadBarcode(barcode); });
    });
    connect(m_card, &StudentCardBox::picked, this,
            [this](const PickedStudent &s) { guarded([&] { loadPicked(s); }); });
    // A Ke set by hand shows that transaction's lines; its receipt number stays as shown.
    connect(m_ke, &QSpinBox::valueChanged, this, [this] { guarded([this] { refreshLines(); }); });

    guarded([this] { baru(); });
}

QDate Tftransaksipembayaran::transactionDate() const
{
    return m_tanggal->date();
}

qint64 Tftransaksipembayaran::transactionNumber() const
{
    return m_ke->value();
}

QString Tftransaksipembayaran::receiptNumber() const
{
    return m_nokwitansi->text().trimmed();
}

// Takes over the number and receipt of a transaction as the caller gives them, without computing
// either again.
void Tftransaksipembayaran::headerUsed(qint64 ke, const QString &nokwitansi)
{
    {
        // Without the blocker the new value would run refreshLines through valueChanged. Here the
        // header changes quietly, and reading the lines is left to whoever calls.
        const QSignalBlocker quiet(m_ke);
        m_ke->setValue(int(ke));
    }
    m_nokwitansi->setText(nokwitansi);
}

// A student counts as shown when his period key is not zero. The same key filters the desk's
// queries for lines, numbers and totals, so a zero would leave them without a student to select
// by.
bool Tftransaksipembayaran::hasStudent()
{
    return kodeperiode() != 0;
}

// Empties the desk for the next student. The student goes first, so that computeKe finds none,
// sets the number to 1 and leaves the closed lines closed. The date is set back to today, whatever
// was chosen for the previous student.
void Tftransaksipembayaran::baru()
{
    m_card->edit()->clear();
    // Reopened with a key meant to match no row instead of being closed, so the dataset stays open
    // with its columns while no student is shown.
    openQuery(*m_siswa, QStringLiteral("select * from qrdaftarsiswa2 where kode=-1"));
    m_tanggal->setDate(QDate::currentDate());
    m_lines->close();
    computeKe();
    m_nokwitansi->clear();
    m_card->edit()->setFocus();
}

void Tftransaksipembayaran::loadBarcode(const QString &barcode)
{
    // After a server restart the next scan reconnects; a server still gone is said.
    if (!m_context.isConnected())
        return;
    openStudentByBarcode(*m_siswa, m_context.session(), barcode, StudentView::Kasir);
    // Clears the card message as its first step, so the message for an unknown card has to be set
    // after this call.
    studentLoaded();
    // A card of no student of the school: said beside the box, with a beep, and the box ready
    // for the next scan (no box to close first).
    if (!hasStudent()) {
        m_cardState->setText(QStringLiteral("Kartu %1 tidak dikenal").arg(barcode.trimmed()));
        QApplication::beep();
    }
}

// The picker supplies the student's key, so there is no unknown card to report. From here on the
// path is the same as for a scan.
void Tftransaksipembayaran::loadPicked(const PickedStudent &student)
{
    openStudentByKey(*m_siswa, student.kode, StudentView::Kasir);
    studentLoaded();
}

// The order matters. The lines are read first because computeKe reads them again only when the
// number changes; if it stays at 1, the previous student's lines would otherwise remain. The
// receipt number comes last because it contains the final transaction number. With 1 in the box
// and two transactions already made today, computeKe sets 3, reloads the lines, and the receipt
// number is then made for 3.
void Tftransaksipembayaran::studentLoaded()
{
    m_cardState->clear();
    refreshLines();
    computeKe();
    computeReceiptNumber();
    // The cashier pays next; without a student the next scan goes into the box again.
    if (hasStudent()) {
        // Shown with its focus frame: Enter pays a month.
        setAttribute(Qt::WA_KeyboardFocusChange);
        m_btnBulanan->setFocus(Qt::TabFocusReason);
    } else {
        m_card->edit()->setFocus();
        m_card->edit()->selectAll();
    }
}

// Proposes the next free number of the student's day: the highest one stored plus one. With 1 and
// 2 stored it gives 3; with none stored, coalesce turns the missing maximum into 0 and the result
// is 1. Other dates, years and periods count separately.
void Tftransaksipembayaran::computeKe()
{
    qint64 ke = 1;
    if (hasStudent()) {
        ke = scalar(QStringLiteral("select coalesce(max(ke), 0) + 1 from tmtransaksi where "
                                   "kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                                   "kodeperiode=:periode and tgl=:tgl1"),
                    {{QStringLiteral("sekolah"), m_siswa->value(QStringLiteral("kodesekolah"))},
                     {QStringLiteral("thn"), m_context.session().kodethnpelajaran},
                     {QStringLiteral("periode"), kodeperiode()},
                     {QStringLiteral("tgl1"), m_tanggal->date()}})
                 .toLongLong();
    }
    // Compared before the box is set, since afterwards the two values would be equal.
    const bool changed = m_ke->value() != ke;
    {
        // The box would otherwise refresh the lines through valueChanged even with no student
        // shown. The refresh is done by hand below, where that can be checked.
        const QSignalBlocker quiet(m_ke);
        m_ke->setValue(int(ke));
    }
    if (changed && hasStudent())
        refreshLines();
}

// A transaction that is already stored keeps its own receipt number; a new one is composed only
// when none is found. The date and the Ke box must be final before this runs.
void Tftransaksipembayaran::computeReceiptNumber()
{
    if (!hasStudent()) {
        m_nokwitansi->clear();
        return;
    }
    const QVariant stored = scalar(
        QStringLiteral("select nokwitansi from tmtransaksi where kodesekolah=:sekolah and "
                       "kodethnpelajaran=:thn and kodeperiode=:periode and ke=:ke and tgl=:tgl1"),
        {{QStringLiteral("sekolah"), m_siswa->value(QStringLiteral("kodesekolah"))},
         {QStringLiteral("thn"), m_context.session().kodethnpelajaran},
         {QStringLiteral("periode"), kodeperiode()},
         {QStringLiteral("ke"), m_ke->value()},
         {QStringLiteral("tgl1"), m_tanggal->date()}});
    // An invalid value means that no such transaction is stored yet.
    if (stored.isValid()) {
        m_nokwitansi->setText(stored.toString());
        return;
    }
    // The composed number is a 1, the student number, the date and the transaction number. Student
    // 2045 on 5 March 2024 with transaction 2 gets 1204505032024-2. The dash keeps the transaction
    // number apart from the digits of the year.
    m_nokwitansi->setText(QStringLiteral("1") + m_siswa->value(QStringLiteral("noinduk")).toString()
                          + m_tanggal->date().toString(QStringLiteral("ddMMyyyy"))
                          + QStringLiteral("-") + QString::number(m_ke->value()));
}

// Reads the lines of the transaction named by the date and the Ke box. It leaves the receipt
// number alone, so moving through earlier transactions changes just the list.
void Tftransaksipembayaran::refreshLines()
{
    const SessionContext &s = m_context.session();
    openQueryOnDate(*m_lines,
                    QStringLiteral("select * from qrviewpembayaran where kodesekolah=:sekolah and "
                                   "kodethnpelajaran=:thn and kodeperiode=:periode and ke=:ke "
                                   "and tgl=:tgl1 order by kodejenispembayaran,kodebulan,"
                                   "kodedtransaksi"),
                    m_tanggal->date(),
                    {{QStringLiteral("sekolah"), s.kodesekolah},
                     {QStringLiteral("thn"), s.kodethnpelajaran},
                     {QStringLiteral("periode"), kodeperiode()},
                     {QStringLiteral("ke"), m_ke->value()}});
    // The line paid last is the current one, scrolled into view wherever the order puts it.
    qint64 newest = 0;
    // The rows are ordered by type and month, so the last row need not be the last one paid. The
    // highest line key is taken as the newest: among 41, 57 and 44, the line with 57 becomes
    // current. Zero stands for an empty list, and then nothing is located.
    for (int r = 0; r < m_lines->recordCount(); ++r)
        newest
            = std::max(newest, m_lines->valueAt(r, QStringLiteral("kodedtransaksi")).toLongLong());
    if (newest != 0)
        m_lines->locate(QStringLiteral("kodedtransaksi"), newest);
}

// Cancels the selected line after a password. The monthly checklist differs: it passes an empty
// key and cancels just the lines it posted itself.
void Tftransaksipembayaran::batal()
{
    if (!m_lines->isOpen() || m_lines->isEmpty())
        return;
    // Has to come before the reads below. The line key and the text in the prompt both come from
    // the dataset's current row, so they must already stand on the row the cashier selected.
    m_grid->moveToSelectedRow();
    const qint64 line = m_lines->value(QStringLiteral("kodedtransaksi")).toLongLong();
    // The box names the line it cancels.
    const QString which
        = QStringLiteral("Batalkan : %1  %2")
              .arg(m_lines->value(QStringLiteral("ket1")).toString().trimmed(),
                   formatMoney(Rupiah::of(m_lines->value(QStringLiteral("total")))));
    bool ok = false;
    const QString typed
        = prompt().password(QStringLiteral("Password"), QStringLiteral("Password :"), &ok, which);
    // Closing the password box with its cancel button ends the action before anything is sent.
    if (!ok)
        return;
    // An empty key also ends it here, so no cancel is sent without one.
    const QString key = cancelKey(typed);
    if (key.isEmpty())
        return;
    cancelPaymentLine(line, key, m_sesi);
    // Read again whatever the cancel returned, so the list shows what the server now holds.
    refreshLines();
}

// Common path of all payment windows. The handler is connected before the window opens, so that
// finished is not missed if openModal returns only after the window has closed.
void Tftransaksipembayaran::openPayment(QDialog *window)
{
    // The count is captured by value and compared at the end: going from 2 lines to 3 moves the
    // focus to the print button. A payment made and cancelled in the same window leaves the count
    // equal and the focus where it was. A closed dataset counts as 0.
    const qsizetype before = m_lines->isOpen() ? m_lines->recordCount() : 0;
    // Once something was paid the receipt comes next: Enter on "Print".
    connect(window, &QDialog::finished, this, [this, before] {
        if (m_lines->isOpen() && m_lines->recordCount() > before)
            m_btnPrint->setFocus(Qt::TabFocusReason);
    });
    openModal(window);
}

// Like the other openers below, this does nothing without a student, since the payment windows
// read the desk's student row while they are being built. The desk passes itself twice: as the
// source of student and header, and as the Qt parent.
void Tftransaksipembayaran::openMonthly()
{
    if (!hasStudent())
        return;
    openPayment(new Tftransaksibulanan(m_context, *this, this));
}

void Tftransaksipembayaran::openRemainder()
{
    if (!hasStudent())
        return;
    openPayment(new Tftransaksisisabulanan(m_context, *this, this));
}

void Tftransaksipembayaran::openInstallment()
{
    if (!hasStudent())
        return;
    openPayment(new Tftransaksiangsuran(m_context, *this, this));
}

void Tftransaksipembayaran::openPerItem()
{
    if (!hasStudent())
        return;
    openPayment(new Tftransaksiperitem(m_context, *this, this));
}

void Tftransaksipembayaran::openVoluntary()
{
    if (!hasStudent())
        return;
    openPayment(new Tftransaksisukarela(m_context, *this, this));
}

void Tftransaksipembayaran::openLumpSum()
{
    if (!hasStudent())
        return;
    openPayment(new Tfbayartotal(m_context, *this, this));
}

// Puts together the guardian's message: the descriptions come from the lines on screen, while the
// total is read from the server for the same period, number and date. With the lines closed the
// list of items is empty.
QString Tftransaksipembayaran::notice()
{
    QStringList items;
    if (m_lines->isOpen())
        for (int i = 0; i < m_lines->recordCount(); ++i)
            items << m_lines->valueAt(i, QStringLiteral("ket1")).toString();
    const Rupiah total = Rupiah::of(
        scalar(QStringLiteral("select total from qrtotalpembayaran where kodeperiode=:periode "
                              "and ke=:ke and tgl=:tgl1"),
               {{QStringLiteral("periode"), kodeperiode()},
                {QStringLiteral("ke"), m_ke->value()},
                {QStringLiteral("tgl1"), m_tanggal->date()}}));
    return paymentNotice(m_siswa->value(QStringLiteral("noinduk")).toString(),
                         m_siswa->value(QStringLiteral("nama")).toString(),
                         m_siswa->value(QStringLiteral("nohpwali")).toString(), items, total);
}

// Builds the layout in code and binds the data to it. Names in square brackets are filled from the
// datasets and the variable set at the end, so a renamed field has to be changed in both places.
// Each band is finished before the next is added, so no band reference is used after the layout
// has grown.
Report Tftransaksipembayaran::receipt() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Bukti Pembayaran");
    layout.page = PageSetup::receipt95x140(5);
    const double w = layout.printableWidth();
    const QString tahoma = QStringLiteral("Tahoma");
    const QString arial = QStringLiteral("Arial");

    // On every page: a long receipt's second page still names its number and the student.
    Band &head = layout.addBand(BandKind::PageHeader, 38);
    head.text(0, 0, w, 4, QStringLiteral("[kop.namayayasan]"))
        .center()
        .bold()
        .size(8)
        .family(tahoma);
    head.text(0, 4, w, 4, QStringLiteral("[kop.sekolah]")).center().bold().size(8).family(tahoma);
    head.text(0, 8, w, 4, QStringLiteral("[kop.alamat]")).center().size(7).family(tahoma);
    head.text(0, 12, w, 4, QStringLiteral("[kop.telp] [kop.website] [kop.email]"))
        .center()
        .size(7)
        .family(tahoma);
    head.text(0, 17, w, 5, QStringLiteral("Bukti Pembayaran")).center().size(8).family(tahoma);
    head.text(0, 22, w, 3, QStringLiteral("No. : [nokwitansi]")).center().size(8).family(tahoma);
    head.text(0, 25, w, 9,
              QStringLiteral("Sudah Diterima Dari [siswa.noinduk] [siswa.nama] [siswa.skelas]"))
        .wrapped()
        .size(8)
        .family(tahoma);
    // Ends at 34 + 4 = 38, exactly the height of the page header band. A further row needs a
    // taller band.
    head.text(0, 34, w, 4, QStringLiteral("Untuk Pembayaran :")).size(8).family(tahoma);

    // Three columns: the line number from 0 to 6, the description from 6 to 61, and the amount
    // from 61 to the right edge. The total in the footer uses the same split at 61, so it stands
    // under the amounts; moving one means moving the other.
    Band &line = layout.addBand(BandKind::Detail, 9);
    line.text(0, 0, 6, 9, QStringLiteral("[Line#]")).center().size(8).family(arial);
    // Wrapped over the full band height of 9, so a long description can take more than one line of
    // text.
    line.text(6, 0, 55, 9, QStringLiteral("[ket1]")).wrapped().size(8).family(arial);
    line.text(61, 0, w - 61, 9, QStringLiteral("[total]")).right().money().size(8).family(arial);

    Band &foot = layout.addBand(BandKind::ReportFooter, 29);
    foot.text(0, 0, 61, 6, QStringLiteral("Total :"))
        .right()
        .size(8)
        .family(arial)
        .sides(false, true, false, false);
    foot.text(61, 0, w - 61, 6, QStringLiteral("[SUM(total)]"))
        .right()
        .money()
        .size(8)
        .family(arial)
        .sides(false, true, false, false);
    foot.text(0, 8, w, 4, QStringLiteral("[kop.kota], [Date|dd mmmm yyyy]"))
        .right()
        .size(8)
        .family(tahoma);
    foot.text(60, 13, w - 60, 4, QStringLiteral("Petugas,")).center().size(8).family(tahoma);
    // The row above ends at 17 and this one starts at 23, which leaves a gap of 6 for the
    // signature.
    foot.text(60, 23, w - 60, 4, QStringLiteral("[user.nama]")).center().size(8).family(tahoma);

    // The layout is moved into the report, so neither it nor the band references may be used
    // below. Later changes go through report.layout().
    Report report(std::move(layout));
    // The lines are bound without a name, so their fields appear in the layout without a prefix,
    // as in [ket1] and [total]. The other datasets are named and need theirs, as in [siswa.nama].
    report.setDataset({}, *m_lines);
    report.setDataset(QStringLiteral("siswa"), *m_siswa);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    // Taken from the stored lines and not from the box on screen: setting Ke by hand shows another
    // transaction's lines but leaves the box as it was, and the receipt must carry the number of
    // the lines it prints.
    const QString number = m_lines->isEmpty()
        ? QString()
        : m_lines->valueAt(0, QStringLiteral("nokwitansi")).toString();
    report.setVariable(QStringLiteral("nokwitansi"), number);
    // The title names the exported file and the print job: the receipt's own number.
    if (!number.trimmed().isEmpty())
        report.layout().title += u' ' + number.trimmed();
    return report;
}

// Without lines there is no receipt, so no preview opens and the focus stays where it is.
void Tftransaksipembayaran::print()
{
    if (!m_lines->isOpen() || m_lines->isEmpty())
        return;
    // The receipt handed over, the next card is scanned.
    showPreview(this, receipt(), [this] { readyForNextCard(); });
}

// The old barcode is selected rather than cleared: the next scan replaces it, while the student
// stays on screen until then.
void Tftransaksipembayaran::readyForNextCard()
{
    m_card->edit()->setFocus(Qt::OtherFocusReason);
    m_card->edit()->selectAll();
}

void Tftransaksipembayaran::printSms()
{
    // Without a student the notice has no guardian to go to: nothing is sent.
    if (!hasStudent()) {
        prompt().warning(QStringLiteral("Pilih Dahulu Siswa"));
        m_card->edit()->setFocus();
        return;
    }
    // Built outside the try block, so a database error while reading the total is not reported as
    // a missing SMS server.
    const QString text = notice();
    try {
        // Sent before printing. If sending fails, the message is shown and the method ends without
        // a preview; the receipt can still be had from the plain print button.
        m_context.sendSms(text);
    } catch (const std::exception &) {
        prompt().information(QStringLiteral("Server SMS Belum Terkoneksi"));
        return;
    }
    print();
}

} // namespace lumbara
