/*
 * Collects one cash entry and stores it as a header plus one line. The constructor builds the form
 * for its kind and opens the lists behind the drop-downs; a disbursement gets a second drop-down
 * with its own dataset. simpan() checks the input, reads the chosen codes from the current rows of
 * those lists, and runs both database calls in one transaction. It then emits saved() and closes,
 * while a failed check leaves the dialog open.
 */
#include "cashbook/finputkasmasuk2.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "widgets/connectguarded.h"
#include "widgets/dateedit.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lumbara {

namespace {

struct KindText
{
    const char *form;
    const char *title;
    const char *account;
};
// Indexed by Kind, so the rows must stay in the order Masuk, Keluar.
const KindText kTexts[] = {
    {"finputkasmasuk2", "Input Buku Kas Masuk", "Level Akutansi :"},
    {"finputkaskeluar2", "Input Kas Keluar", "Perkiraan Akutansi :"},
};

} // namespace

Tfinputkasmasuk2::Tfinputkasmasuk2(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
{
    const KindText &t = kTexts[kind];
    setObjectName(QLatin1String(t.form));
    setWindowTitle(QString::fromUtf8(t.title));
    // The extra 40 pixels make room for the "Keuangan :" row that only a disbursement has.
    resize(520, kind == Keluar ? 400 : 360);
    auto *frame = new WindowFrame(
        this, QString::fromUtf8(t.title),
        kind == Masuk ? QStringLiteral("Untuk Memasukkan Pembukuan Buku Kas Masuk")
                      : QStringLiteral("Untuk Memasukkan Pembukuan Buku Kas Keluar"),
        themedIcon("accessories-calculator", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    auto *form = new QFormLayout(body);

    // This list is shared with other windows, not owned here; opening it below replaces whatever
    // rows another window had loaded into it.
    Dataset *accounts = context.lists().adolevel;
    m_tgl = new DateEdit(body);
    m_tgl->setObjectName(QStringLiteral("edTanggal"));
    m_akun = new LookupCombo(accounts, QStringLiteral("root3"), body);
    m_akun->setObjectName(QStringLiteral("cbAkun"));
    m_ket = new QPlainTextEdit(body);
    m_ket->setObjectName(QStringLiteral("edKeterangan"));
    m_ket->setTabChangesFocus(true);
    m_besar = new MoneyEdit(body);
    m_besar->setObjectName(QStringLiteral("edBesar"));
    form->addRow(QStringLiteral("Tanggal :"), m_tgl);
    form->addRow(QString::fromUtf8(t.account), m_akun);
    form->addRow(QStringLiteral("Keterangan :"), m_ket);
    form->addRow(QStringLiteral("Besar :"), m_besar);
    if (kind == Keluar) {
        // Created for a disbursement only. Elsewhere a null m_uraian is what marks a receipt, so
        // it must be tested before use.
        m_uraian = new Dataset(this);
        m_keuangan = new LookupCombo(m_uraian, QStringLiteral("uraianpembayaran"), body);
        m_keuangan->setObjectName(QStringLiteral("cbKeuangan"));
        form->addRow(QStringLiteral("Keuangan :"), m_keuangan);
    }

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnSimpan = buttons->addButton("btnSimpan", QStringLiteral("Simpan"),
                                                "document-save", QStyle::SP_DialogSaveButton);
    connectGuarded(btnSimpan, this, &Tfinputkasmasuk2::simpan);
    QPushButton *btnBatal = buttons->addRightButton("btnBatal", QStringLiteral("Batal"),
                                                    "dialog-cancel", QStyle::SP_DialogCancelButton);
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);

    guarded([&] {
        openQuery(*accounts, QStringLiteral("select * from qrrootakuntansi"));
        // The row with key 0 is let in for any school and year, the others only for those of the
        // session. The ordering puts 0 ahead of positive keys, so the placeholder leads the list.
        if (m_uraian)
            openQuery(*m_uraian,
                      QStringLiteral("select * from qruraianlook where kodeuraianpembayaran=0 or "
                                     "(kodesekolah=:sekolah and kodethnpelajaran=:thn) "
                                     "order by kodeuraianpembayaran"),
                      {{QStringLiteral("sekolah"), context.session().kodesekolah},
                       {QStringLiteral("thn"), context.session().kodethnpelajaran}});
    });
    m_tgl->setFocus();
}

// The checks run in form order and stop at the first failure, placing the focus on the field
// concerned.
void Tfinputkasmasuk2::simpan()
{
    if (m_akun->currentText().isEmpty()) {
        m_akun->setFocus();
        return;
    }
    // Text made only of spaces or line breaks counts as empty, and the trimmed text is what gets
    // stored.
    const QString ket = m_ket->toPlainText().trimmed();
    if (ket.isEmpty()) {
        m_ket->setFocus();
        return;
    }
    // Rupiah() is zero, so both 0 and negative amounts are refused; 1 is accepted.
    if (m_besar->value() <= Rupiah()) {
        prompt().warning(QStringLiteral("Besar harus lebih dari 0"));
        m_besar->setFocus();
        return;
    }

    const SessionContext &session = m_context.session();
    // The code comes from the current row of the shared list, which a choice in the drop-down
    // moves, and not from the displayed text.
    const QVariant akun = m_context.lists().adolevel->value(QStringLiteral("kode"));
    const double besar = m_besar->value().toDouble();
    const QDate tgl = m_tgl->date();
    // Both stay 0 when the item list is empty. A receipt does not send them at all.
    QVariant jenis = 0;
    QVariant uraian = 0;
    if (m_uraian && !m_uraian->isEmpty()) {
        // The current row of the item list: the placeholder until the user chooses.
        jenis = m_uraian->value(QStringLiteral("kodejenispembayaran"));
        uraian = m_uraian->value(QStringLiteral("kodeuraianpembayaran"));
    }
    // Header and line belong together: the line needs the key returned for the header, and the
    // shared transaction keeps a failed line from leaving a header without one.
    runInTransaction([&] {
        // The header: no student and no receipt number.
        const qint64 kode
            = scalar(QStringLiteral("select func_buat_header_kas(:sekolah, :thn, :tgl, :user)"),
                     {{QStringLiteral("sekolah"), session.kodesekolah},
                      {QStringLiteral("thn"), session.kodethnpelajaran},
                      {QStringLiteral("tgl"), tgl},
                      {QStringLiteral("user"), session.kodeuser}})
                  .toLongLong();
        // The receipt function takes four values; the disbursement function also needs jenis and
        // uraian.
        if (m_kind == Masuk)
            scalar(QStringLiteral("select func_input_buku_kas_masuk(:kode, :akun, :besar, :ket)"),
                   {{QStringLiteral("kode"), kode},
                    {QStringLiteral("akun"), akun},
                    {QStringLiteral("besar"), besar},
                    {QStringLiteral("ket"), ket}});
        else
            scalar(QStringLiteral("select func_input_buku_kas_keluar(:kode, :akun, :jenis, "
                                  ":uraian, :besar, :ket)"),
                   {{QStringLiteral("kode"), kode},
                    {QStringLiteral("akun"), akun},
                    {QStringLiteral("jenis"), jenis},
                    {QStringLiteral("uraian"), uraian},
                    {QStringLiteral("besar"), besar},
                    {QStringLiteral("ket"), ket}});
    });
    // Emitted after the transaction call has returned, so the opener's reload can read the new
    // entry.
    emit saved();
    accept();
}

} // namespace lumbara
