/*
 * Records savings movements for one student at a time: deposits in the Debet kind of window,
 * withdrawals in the Kredit kind, which also needs the student's password. A barcode or a picked
 * student fills m_siswa, then studentLoaded() works out the entry number and refresh() reads the
 * saved lines and the balance for the keys on screen. simpan() checks the amount, posts it in a
 * transaction and calls refresh() again, so the window shows what the database holds. print() puts
 * those saved lines on a small receipt. A second dialog sets a new password for the student whose
 * key it is given.
 */
#include "savings/ftabungan.h"

#include "base/passwordhash.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/fdtsiswa.h"
#include "people/guardpassword.h"
#include "people/studentsearch.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;

// The three datasets are created in the initialiser list because the body binds widgets to them:
// the read-only boxes to m_siswa and the grid to m_lines. The kind is fixed for the life of the
// window and decides the captions, the amount column and whether the password button exists.
Tftabungan::Tftabungan(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_siswa(new Dataset(this))
    , m_lines(new Dataset(this))
    , m_saldoRow(new Dataset(this))
{
    const bool debet = kind == Debet;
    setObjectName(debet ? QStringLiteral("fdebettabungan") : QStringLiteral("fkredittabungan"));
    const QString title
        = debet ? QStringLiteral("Debet Tabungan") : QStringLiteral("Kredit Tabungan");
    setWindowTitle(title);
    resize(720, 560);
    auto *frame = new WindowFrame(
        this, title,
        debet ? QStringLiteral("Untuk Mencatat Debet Tabungan Siswa")
              : QStringLiteral("Untuk Mencatat Kredit Tabungan Siswa"),
        themedIcon(debet ? "go-down" : "go-up", debet ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
    QWidget *body = frame->body();

    // Left: the card code with the picker, then date, number, amount and balance.
    m_card = new StudentCardBox(context, body);
    m_tanggal = new DateEdit(body);
    m_tanggal->setObjectName(QStringLiteral("edTanggal"));
    m_ke = new QSpinBox(body);
    m_ke->setObjectName(QStringLiteral("edKe"));
    // The lower bound agrees with computeKe(), whose smallest result is 1. A spin box clamps what
    // it is given, so a number above 9999 would show as 9999.
    m_ke->setRange(1, 9999);
    m_besar = new MoneyEdit(body);
    m_besar->setObjectName(QStringLiteral("edBesar"));
    m_saldoBox = new QLineEdit(body);
    m_saldoBox->setObjectName(QStringLiteral("edSaldo"));
    m_saldoBox->setReadOnly(true);
    // Display only: Tab passes over the balance and stays on the fields the desk fills in.
    // simpan() compares against m_saldo, not against this text.
    m_saldoBox->setFocusPolicy(Qt::NoFocus);
    m_saldoBox->setAlignment(Qt::AlignRight);
    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Barcode :"), m_card);
    left->addRow(QStringLiteral("Tanggal :"), m_tanggal);
    left->addRow(QStringLiteral("Ke :"), m_ke);
    left->addRow(debet ? QStringLiteral("Debet :") : QStringLiteral("Kredit :"), m_besar);
    left->addRow(QStringLiteral("Saldo :"), m_saldoBox);

    // Right: the student shown.
    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("No. Induk :"), FieldLink::readOnlyBox(m_siswa, "noinduk", body));
    right->addRow(QStringLiteral("Nama :"), FieldLink::readOnlyBox(m_siswa, "nama", body));
    right->addRow(QStringLiteral("Sekolah :"), FieldLink::readOnlyBox(m_siswa, "sekolah", body));
    right->addRow(QStringLiteral("Kelas :"), FieldLink::readOnlyBox(m_siswa, "skelas", body));
    // m_gantiPassword is set in the Kredit window alone. Code that touches it must test the
    // pointer or the kind first, as baru() and studentLoaded() do.
    if (!debet) {
        m_gantiPassword = new QPushButton(QStringLiteral("Ganti Password"), body);
        m_gantiPassword->setObjectName(QStringLiteral("btnGantiPassword"));
        // Push buttons in a QDialog are auto-default, so Enter in a field can press one of them.
        // Enter on the amount means save here and must not open the password dialog as well.
        m_gantiPassword->setAutoDefault(false);
        right->addRow(QString(), m_gantiPassword);
    }

    // The column name differs by kind, and the grid and its footer must name the same one, or the
    // sum would not belong to the column shown. receipt() makes the same choice for its own cells.
    const QString amountField = debet ? QStringLiteral("debet") : QStringLiteral("kredit");
    m_grid = new DataGrid(m_lines,
                          {{QStringLiteral("tgl"), QStringLiteral("Tanggal"), DisplayFormat::Date},
                           {QStringLiteral("sandi"), QStringLiteral("Sandi")},
                           {amountField, debet ? QStringLiteral("Debet") : QStringLiteral("Kredit"),
                            DisplayFormat::Money}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    m_grid->setFocusPolicy(Qt::NoFocus);
    auto *footer = new GridFooter(m_grid, body);
    footer->setSumField(amountField);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(16);
    top->addLayout(right, 1);
    auto *column = new QVBoxLayout(body);
    column->addLayout(top);
    column->addWidget(m_grid, 1);
    column->addWidget(footer);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnBaru = buttons->addButton("btnBaru", QStringLiteral("Baru"), "document-new",
                                              QStyle::SP_FileIcon);
    QPushButton *btnSimpan = buttons->addButton("btnSimpan", QStringLiteral("Simpan"),
                                                "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    // "Batal" puts the amount typed back to 0; what is saved stays saved.
    QPushButton *btnBatal = buttons->addButton("btnBatal", QStringLiteral("Batal"), "process-stop",
                                               QStyle::SP_DialogCancelButton);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    // Handlers that run queries are connected through connectGuarded or wrapped in guarded().
    // Batal and Keluar run none and use a plain connect.
    connectGuarded(btnBaru, this, &Tftabungan::baru);
    connectGuarded(btnSimpan, this, &Tftabungan::simpan);
    connectGuarded(btnPrint, this, &Tftabungan::print);
    connect(btnBatal, &QPushButton::clicked, this, [this] { m_besar->setValue(Rupiah()); });
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    if (m_gantiPassword)
        connectGuarded(m_gantiPassword, this, &Tftabungan::gantiPassword);
    connect(m_card, &StudentCardBox::barcodeEntered, this, [this](const QString &barcode) {
        if (!barcode.isEmpty())
            guarded([&] { loadBarcode(barcode); });
    });
    connect(m_card, &StudentCardBox::picked, this,
            [this](const PickedStudent &s) { guarded([&] { loadPicked(s); }); });
    // Date and number together select the lines on screen, so a change of either one reads them
    // again. Going back to an earlier number shows what was saved under it.
    connect(m_tanggal, &QDateEdit::userDateChanged, this,
            [this] { guarded([this] { refresh(); }); });
    connect(m_ke, &QSpinBox::valueChanged, this, [this] { guarded([this] { refresh(); }); });
    // Enter on the amount saves it, as at the desk.
    connectGuarded(m_besar, &QLineEdit::returnPressed, this, &Tftabungan::simpan);

    // Comes last because baru() writes to the widgets made above and runs a query of its own.
    guarded([this] { baru(); });
}

// Key of the student shown, or 0 when no student is loaded. Callers take 0 as "none", and
// refresh() binds it as it is, so its queries then look for student 0.
qint64 Tftabungan::studentKey() const
{
    return m_siswa->isEmpty() ? 0 : m_siswa->value(QStringLiteral("kodesiswa")).toLongLong();
}

// Clears the window for the next student. m_siswa is opened for key -1 rather than closed; with no
// such row studentKey() gives 0 and computeKe() falls back to 1. The date is set before the lines
// and the balance are closed, because a changed date fires refresh(), which would open both again.
void Tftabungan::baru()
{
    m_card->edit()->clear();
    openQuery(*m_siswa, QStringLiteral("select * from qrdaftarsiswa where kode=-1"));
    m_tanggal->setDate(QDate::currentDate());
    m_besar->setValue(Rupiah());
    computeKe();
    m_lines->close();
    m_saldoRow->close();
    m_saldo = Rupiah();
    m_saldoBox->clear();
    m_defaultPassword = false;
    if (m_gantiPassword)
        m_gantiPassword->setEnabled(false);
    m_card->setFocus();
}

// The barcode is looked up with the session at hand, while loadPicked() already has the student's
// key. A barcode that matches nobody leaves m_siswa empty; studentLoaded() copes with that and
// simpan() reports it.
void Tftabungan::loadBarcode(const QString &barcode)
{
    openStudentByBarcode(*m_siswa, m_context.session(), barcode);
    studentLoaded();
}

void Tftabungan::loadPicked(const PickedStudent &student)
{
    openStudentByKey(*m_siswa, student.kode);
    studentLoaded();
}

// Runs after m_siswa has been opened. computeKe() must precede refresh(), which filters the lines
// by the number in m_ke; the other way round the window would list the entry of the previous
// student's number.
void Tftabungan::studentLoaded()
{
    computeKe();
    refresh();
    // Reset before the query so that the previous student's answer does not linger when this one
    // is not found or the query throws.
    m_defaultPassword = false;
    if (m_kind == Kredit) {
        m_gantiPassword->setEnabled(true);
        if (!m_siswa->isEmpty()) {
            m_defaultPassword
                = scalar(QStringLiteral("select awal from func_sandi_tabungan(:siswa)"),
                         {{QStringLiteral("siswa"), studentKey()}})
                      .toBool();
            // A reminder only: the withdrawal can go on with the initial password.
            if (m_defaultPassword)
                prompt().warning(QStringLiteral("Password Tabungan Siswa Ini Masih Password Awal, "
                                                "Segera Ganti Password"));
        }
    }
    // With the old amount selected, the first digit typed replaces it.
    m_besar->setFocus();
    m_besar->selectAll();
}

// Proposes the next entry number for this student, school, school year and date. With numbers 1
// and 2 saved that day max(ke) is 2 and the result 3; with none, coalesce turns the null into 0
// and the result is 1. Without a student it is 1 and no query runs.
void Tftabungan::computeKe()
{
    qint64 ke = 1;
    if (studentKey() != 0) {
        ke = scalar(QStringLiteral("select coalesce(max(ke), 0) + 1 from tmtabungan where "
                                   "kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                                   "kodesiswa=:siswa and tgl=:tgl1"),
                    {{QStringLiteral("sekolah"), m_siswa->value(QStringLiteral("kodesekolah"))},
                     {QStringLiteral("thn"), m_context.session().kodethnpelajaran},
                     {QStringLiteral("siswa"), studentKey()},
                     {QStringLiteral("tgl1"), m_tanggal->date()}})
                 .toLongLong();
    }
    // Without the blocker the new value would fire refresh() through valueChanged, and
    // studentLoaded() would then read the same lines twice.
    const QSignalBlocker quiet(m_ke);
    m_ke->setValue(int(ke));
}

// Reads the lines of the chosen date and number, and the student's balance. The balance is
// filtered by student alone, so it does not follow the date or the number. m_saldo keeps this
// reading for simpan() and receipt() until the next refresh.
void Tftabungan::refresh()
{
    const Params params {{QStringLiteral("siswa"), studentKey()},
                         {QStringLiteral("ke"), m_ke->value()}};
    openQueryOnDate(*m_lines,
                    m_kind == Debet
                        ? QStringLiteral("select * from qrdebettabungan where kodesiswa=:siswa "
                                         "and ke=:ke and tgl=:tgl1 order by kode")
                        : QStringLiteral("select * from qrkredittabungan where kodesiswa=:siswa "
                                         "and ke=:ke and tgl=:tgl1 order by kode"),
                    m_tanggal->date(), params);
    openQuery(*m_saldoRow, QStringLiteral("select * from qrsaldotabungan where kodesiswa=:siswa"),
              {{QStringLiteral("siswa"), studentKey()}});
    // A student who never saved has no row: his balance is 0.
    m_saldo
        = m_saldoRow->isEmpty() ? Rupiah() : Rupiah::of(m_saldoRow->value(QStringLiteral("saldo")));
    m_saldoBox->setText(QLocale().toString(m_saldo.value()));
}

// Checks the input, for a withdrawal also the balance and the password, then posts. An empty
// barcode or an amount of 0 or less returns silently; that also makes a second Enter after a
// successful save harmless, since the amount is back at 0.
void Tftabungan::simpan()
{
    const Rupiah besar = m_besar->value();
    if (m_card->barcode().isEmpty() || besar <= Rupiah())
        return;
    // The card box holds a code but the lookup gave no row.
    if (studentKey() == 0) {
        prompt().warning(QStringLiteral("Siswa Dengan Barcode Tersebut Tidak Ditemukan"));
        m_card->setFocus();
        return;
    }
    const qint64 siswa = studentKey();
    QString key;
    if (m_kind == Kredit) {
        // Taking out the whole balance is allowed: with 50,000 saved, 50,000 passes and 50,001 is
        // refused. m_saldo dates from the last refresh, so this spares a password prompt but does
        // not settle the matter; the server's refusal is handled in the catch below.
        if (besar > m_saldo) {
            prompt().warning(QStringLiteral("Saldo Tabungan Tidak Mencukupi"));
            m_besar->setFocus();
            return;
        }
        bool ok = false;
        // The box hides the window: it says what is being taken out of what.
        const QString typed
            = prompt().password(QStringLiteral("Password"), QStringLiteral("Password :"), &ok,
                                QStringLiteral("Saldo : %1\nKredit : %2")
                                    .arg(formatMoney(m_saldo), formatMoney(besar)));
        // Cancelling or entering only spaces drops the withdrawal before anything is sent, and the
        // amount stays in its box.
        if (!ok || typed.trimmed().isEmpty())
            return;
        // The server keeps the hash and compares; the window derives the key to send.
        const QString setting
            = scalar(QStringLiteral("select setelan from func_sandi_tabungan(:siswa)"),
                     {{QStringLiteral("siswa"), siswa}})
                  .toString();
        // No setting came back, so no key can be derived. The message is the one a wrong password
        // gives.
        if (setting.isEmpty()) {
            verifyWithoutAccount(typed);
            prompt().warning(QStringLiteral("Password Tidak Sesuai"));
            return;
        }
        // The same key is used twice: for the check that follows and again in the posting itself.
        // For a deposit it stays empty and is not sent.
        key = passwordKey(setting, typed);
        // Checked as a statement of its own, so the server's count of wrong passwords and its
        // record of the refusal stay.
        if (!scalar(QStringLiteral("select func_cek_sandi_tabungan(:siswa, :kunci)"),
                    {{QStringLiteral("siswa"), siswa}, {QStringLiteral("kunci"), key}})
                 .toBool()) {
            // A lockout message takes precedence; an empty one means this was simply a wrong
            // password.
            const QString locked = lockedOutMessage();
            prompt().warning(locked.isEmpty() ? QStringLiteral("Password Tidak Sesuai") : locked);
            return;
        }
    }

    const QVariant sekolah = m_siswa->value(QStringLiteral("kodesekolah"));
    const qint64 thn = m_context.session().kodethnpelajaran;
    const QDate tgl = m_tanggal->date();
    const int ke = m_ke->value();
    const bool debet = m_kind == Debet;
    try {
        // Header and posting share one transaction, so a refused posting does not leave behind a
        // header created for it. The header's key returned by the first statement is what the
        // second one posts to.
        runInTransaction([&] {
            const QVariant header
                = scalar(QStringLiteral("select func_ensure_savings_header(:sekolah, :thn, :siswa, "
                                        ":tgl, :ke)"),
                         {{QStringLiteral("sekolah"), sekolah},
                          {QStringLiteral("thn"), thn},
                          {QStringLiteral("siswa"), siswa},
                          {QStringLiteral("tgl"), tgl},
                          {QStringLiteral("ke"), ke}});
            if (debet)
                scalar(QStringLiteral("select debettabungan(:kode, 0, :besar)"),
                       {{QStringLiteral("kode"), header},
                        {QStringLiteral("besar"), besar.toDouble()}});
            else
                scalar(QStringLiteral("select kredittabungan(:kode, 0, :besar, :kunci)"),
                       {{QStringLiteral("kode"), header},
                        {QStringLiteral("besar"), besar.toDouble()},
                        {QStringLiteral("kunci"), key}});
        });
    } catch (const DbError &e) {
        // Refusals are recognised by the server's wording, and contains() is case-sensitive here:
        // a changed text there would fall through to the rethrow. Deposits rethrow whatever
        // arrives.
        if (!debet && e.text().contains(QLatin1String("Password Tidak Sesuai"))) {
            prompt().warning(QStringLiteral("Password Tidak Sesuai"));
            return;
        }
        // Another desk took money out since this window read the balance.
        if (!debet && e.text().contains(QLatin1String("Saldo tabungan tidak mencukupi"))) {
            refresh();
            prompt().warning(QStringLiteral("Saldo Tabungan Tidak Mencukupi"));
            return;
        }
        throw;
    }
    // Number and date stay as they are, so refresh() lists the line just saved and a further
    // amount goes under the same header.
    m_besar->setValue(Rupiah());
    refresh();
    m_besar->setFocus();
}

// Builds the receipt from the lines on screen, that is, the saved entries of one date and number.
// The unnamed dataset drives the detail band; siswa, kop and user are the sources behind the
// [source.field] texts, and saldo and tanggal are variables.
Report Tftabungan::receipt() const
{
    const bool debet = m_kind == Debet;
    const QString amount = debet ? QStringLiteral("debet") : QStringLiteral("kredit");
    ReportTemplate layout;
    layout.title
        = debet ? QStringLiteral("Bukti Debet Tabungan") : QStringLiteral("Bukti Kredit Tabungan");
    layout.page = PageSetup::receipt95x140(5);
    // 95 mm of paper less two margins of 5 leaves 85. The table uses columns of 10, 35 and w - 45
    // = 40, so it fills the width exactly.
    const double w = layout.printableWidth();

    // The height ends with the column heads: they start at 41 and are 6 high, giving 47, so the
    // first detail line joins their frame without a gap.
    Band &head = layout.addBand(BandKind::ReportHeader, 47);
    head.text(3, 0, w - 3, 4.5, QStringLiteral("[kop.namayayasan]")).bold().size(9);
    head.text(3, 4.5, w - 3, 4, QStringLiteral("[kop.sekolah]")).size(8);
    head.text(3, 8.5, w - 3, 4, QStringLiteral("[kop.alamat]")).size(7);
    head.line(0, 13, w, 13, 0.3f);
    head.text(0, 15, w, 6,
              debet ? QStringLiteral("BUKTI DEBET TABUNGAN")
                    : QStringLiteral("BUKTI KREDIT TABUNGAN"))
        .center()
        .bold()
        .size(10);
    const char *labels[] = {"No. Induk", "Nama", "Kelas", "Tanggal"};
    const QString values[] = {QStringLiteral("[siswa.noinduk]"), QStringLiteral("[siswa.nama]"),
                              QStringLiteral("[siswa.skelas]"), QStringLiteral("[tanggal]")};
    for (int i = 0; i < 4; ++i) {
        // The rows start at 22, 26.5, 31 and 35.5; the last ends at 40, just above the column
        // heads at 41.
        const double y = 22 + 4.5 * i;
        head.text(0, y, 18, 4.5, QLatin1String(labels[i])).size(8);
        head.text(18, y, 3, 4.5, QStringLiteral(":")).size(8);
        head.text(21, y, w - 21, 4.5, values[i]).size(8);
    }
    head.text(0, 41, 10, 6, QStringLiteral("No.")).center().middle().bold().size(8).framed();
    head.text(10, 41, 35, 6, QStringLiteral("Sandi")).center().middle().bold().size(8).framed();
    head.text(45, 41, w - 45, 6, QStringLiteral("Besar (Rp.)"))
        .center()
        .middle()
        .bold()
        .size(8)
        .framed();

    // Offsets and widths repeat those of the column heads; change them together or the frames no
    // longer line up.
    Band &line = layout.addBand(BandKind::Detail, 5);
    line.text(0, 0, 10, 5, QStringLiteral("[Line#]")).center().size(8).framed();
    line.text(10, 0, 35, 5, QStringLiteral("[sandi]")).size(8).framed();
    Cell &besar = line.text(45, 0, w - 45, 5, QStringLiteral("[%1]").arg(amount)).size(8).framed();
    besar.right();
    // The deposit receipt prints the amount as money, the withdrawal receipt as it is.
    if (debet)
        besar.money();

    // Total is the sum of the lines printed, Saldo the student's whole balance as last read, so
    // the two normally differ. The lowest text ends at 33.5, within the 34 of the band.
    Band &foot = layout.addBand(BandKind::ReportFooter, 34);
    foot.text(0, 1, 45, 5, QStringLiteral("Total :")).right().bold().size(8);
    foot.text(45, 1, w - 45, 5, QStringLiteral("[SUM(%1)]").arg(amount)).money().bold().size(8);
    foot.text(0, 6, 45, 5, QStringLiteral("Saldo :")).right().bold().size(8);
    foot.text(45, 6, w - 45, 5, QStringLiteral("[saldo]")).money().bold().size(8);
    foot.text(0, 13, w, 4.5, QStringLiteral("[kop.kota], [Date|dd mmmm yyyy]")).right().size(8);
    foot.text(w - 40, 18, 40, 4.5, QStringLiteral("Petugas,")).center().size(8);
    foot.text(w - 40, 29, 40, 4.5, QStringLiteral("[user.nama]")).center().size(8);

    Report report(std::move(layout));
    // The datasets belong to this window and must stay alive while the preview is open, because
    // changing the page setup there prepares the report again.
    report.setDataset({}, *m_lines);
    report.setDataset(QStringLiteral("siswa"), *m_siswa);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    report.setVariable(QStringLiteral("saldo"), m_saldo.toDouble());
    // Taken from the first line, since the query admits one date only and the lines therefore
    // share it.
    report.setVariable(QStringLiteral("tanggal"),
                       m_lines->isEmpty()
                           ? QString()
                           : QLocale().toString(m_lines->valueAt(0, QStringLiteral("tgl")).toDate(),
                                                QStringLiteral("dd/MM/yyyy")));
    return report;
}

// Only saved lines are printed, not an amount still being typed. After baru() the dataset is
// closed, hence the test for open before the one for empty.
void Tftabungan::print()
{
    if (!m_lines->isOpen() || m_lines->isEmpty())
        return;
    showPreview(this, receipt());
}

void Tftabungan::gantiPassword()
{
    if (m_card->barcode().isEmpty() || studentKey() == 0) {
        m_card->setFocus();
        return;
    }
    // The dialog gets the key by value, so it does not depend on what m_siswa holds later.
    openModal(new Tfgantipassword(studentKey(), this));
}

Tfgantipassword::Tfgantipassword(qint64 kodesiswa, QWidget *parent)
    : QDialog(parent)
    , m_kodesiswa(kodesiswa)
    , m_baru(new QLineEdit(this))
    , m_ulang(new QLineEdit(this))
{
    setObjectName(QStringLiteral("fgantipassword"));
    setWindowTitle(QStringLiteral("Ganti Password"));
    auto *frame = new WindowFrame(this, QStringLiteral("Ganti Password"),
                                  QStringLiteral("Password Tabungan Siswa"),
                                  themedIcon("dialog-password", QStyle::SP_DialogApplyButton));
    m_baru->setObjectName(QStringLiteral("edPasswordBaru"));
    m_ulang->setObjectName(QStringLiteral("edTulisUlang"));
    // Both boxes get the same length limit; with different ones a long password could be cut in
    // one box and fail the comparison.
    for (QLineEdit *e : {m_baru, m_ulang}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(50);
    }
    auto *form = new QFormLayout(frame->body());
    form->addRow(QStringLiteral("Password Baru :"), m_baru);
    form->addRow(QStringLiteral("Tulis Ulang Password :"), m_ulang);
    QPushButton *btnSimpan = frame->buttons()->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnSimpan, this, &Tfgantipassword::simpan);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    m_baru->setFocus();
}

// Blank input is ignored without a message, and the two entries must match exactly, including
// case. The success message comes after the statement, so an exception from it skips the message.
// The dialog stays open until it is closed with Keluar.
void Tfgantipassword::simpan()
{
    const QString baru = m_baru->text();
    if (baru.trimmed().isEmpty())
        return;
    if (baru != m_ulang->text()) {
        prompt().warning(QStringLiteral("Error Tulis Ulang Password"));
        return;
    }
    // Only the hash reaches the server; the database records the change, not the password.
    scalar(QStringLiteral("select func_ganti_sandi_tabungan(:kode, :pwd)"),
           {{QStringLiteral("kode"), m_kodesiswa},
            {QStringLiteral("pwd"), hashExactPassword(baru.trimmed())}});
    prompt().information(QStringLiteral("Password Berhasil diupdate"));
}

} // namespace lumbara
