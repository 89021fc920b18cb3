/*
 * Three dialogs that set the amounts students owe, each leaving the actual change to a database
 * function. Their constructors build the inputs first and then open the lists behind the pickers.
 * The single-student dialog adds an obligation directly and closes; the two bulk dialogs check the
 * choices and pass them to changeObligations, which counts, asks, and only then writes in a
 * transaction. The bulk dialogs use the shared lists of the window context and replace their
 * statements, so each has to open its lists itself.
 */
#include "payments/fadjustments.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>

namespace lumbara {

namespace {

// Gives a dialog its name, size and frame. The subtitle is made from the title: "Refresh Setting"
// becomes "Untuk Refresh Setting".
WindowFrame *dialogFrame(QDialog *dialog, const char *form, const QString &title)
{
    dialog->setObjectName(QLatin1String(form));
    dialog->setWindowTitle(title);
    dialog->resize(460, 260);
    return new WindowFrame(dialog, title, QStringLiteral("Untuk ") + title,
                           themedIcon("preferences-system", QStyle::SP_FileDialogDetailedView));
}

// The list may still be closed at this point: the constructors create their pickers first and open
// the datasets afterwards.
LookupCombo *combo(Dataset *list, const char *display, const char *name, QWidget *parent)
{
    auto *box = new LookupCombo(list, QLatin1String(display), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The object name is the same in each of the three dialogs, so a search by name has to start from
// the dialog.
MoneyEdit *money(QWidget *parent)
{
    auto *edit = new MoneyEdit(parent);
    edit->setObjectName(QStringLiteral("edBesar"));
    return edit;
}

// The key chosen in a picker, or an invalid value when nothing is chosen.
QVariant chosen(LookupCombo *box)
{
    return box->currentIndex() < 0 ? QVariant() : box->currentKey();
}

// A null value for an optional filter of the bulk change.
QVariant none()
{
    // Null but typed, unlike the invalid value from chosen: null means "do not filter", invalid
    // means "the user chose nothing".
    return QVariant(QMetaType(QMetaType::LongLong));
}

// The answer of the server to one run. For example, 120 obligations differ from the new amount and
// 20 of them are paid: a run that skips paid ones gives dipilih 120, dibayar 20, diubah 100.
struct BulkCount
{
    // Obligations in the selection whose amount would change.
    qint64 dipilih = 0;
    // Those among dipilih that are already paid, in part or in full.
    qint64 dibayar = 0;
    // Obligations changed by this run, or that would be changed when it only counts.
    qint64 diubah = 0;
};

// One bulk change of obligation amounts, through the server, which checks the amount, touches
// only the chosen type and item (and class, major, month) and never lowers an obligation below
// what was paid. It is counted first; the user says whether already paid obligations change too
// and confirms the number before anything is written. Returns the message to show after it,
// empty when nothing was changed.
QString changeObligations(const SessionContext &session, const QVariant &type, const QVariant &item,
                          const QVariant &level, const QVariant &major, const QVariant &month,
                          double amount)
{
    // Counting and writing share one statement, so the number the user confirms comes from the
    // same rules as the change. With apply false the run only counts.
    auto run = [&](bool includePaid, bool apply) {
        QSqlQuery q;
        // The casts give the optional filters a type even when they are null.
        runStatement(q,
                     QStringLiteral("select dipilih, dibayar, diubah from "
                                    "func_ubah_besar_kewajiban(:sekolah, :thn, :jenis, :uraian, "
                                    "cast(:kelas as bigint), cast(:jurusan as bigint), "
                                    "cast(:bulan as bigint), cast(:besar as double precision), "
                                    ":dibayar, :jalankan)"),
                     {{QStringLiteral("sekolah"), session.kodesekolah},
                      {QStringLiteral("thn"), session.kodethnpelajaran},
                      {QStringLiteral("jenis"), type},
                      {QStringLiteral("uraian"), item},
                      {QStringLiteral("kelas"), level},
                      {QStringLiteral("jurusan"), major},
                      {QStringLiteral("bulan"), month},
                      {QStringLiteral("besar"), amount},
                      {QStringLiteral("dibayar"), includePaid},
                      {QStringLiteral("jalankan"), apply}});
        // Values are read by position, so the select list has to keep the order of the BulkCount
        // fields. Without a result row the counts stay 0.
        BulkCount c;
        if (q.next())
            c = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
        return c;
    };
    const QLocale locale;
    // Zero decimals affect only the text; the server receives the amount unrounded.
    const QString money = locale.toCurrencyString(amount, QString(), 0);
    // The first count leaves paid obligations out, which is also the outcome if the user later
    // declines to include them.
    BulkCount count = run(false, false);
    if (count.dipilih == 0) {
        prompt().information(
            QStringLiteral("Tidak ada kewajiban yang berubah: semua kewajiban pilihan ini sudah "
                           "sebesar %1 atau tidak ada.")
                .arg(money));
        return {};
    }
    bool includePaid = false;
    // Without paid obligations the question is skipped and includePaid stays false.
    if (count.dibayar > 0) {
        includePaid = prompt().confirm(
            QStringLiteral("Dari %1 kewajiban yang berubah, %2 sudah dibayar (sebagian atau "
                           "lunas).\nUbah juga kewajiban yang sudah dibayar?")
                .arg(count.dipilih)
                .arg(count.dibayar));
        // Counted again because the first diubah excludes paid obligations: with 120 selected and
        // 20 paid it was 100, and the confirmation below has to name 120.
        if (includePaid)
            count = run(true, false);
    }
    // Reached, for instance, when every selected obligation is paid and the user declined to
    // change those: dipilih 20, dibayar 20, diubah 0.
    if (count.diubah == 0) {
        prompt().information(QStringLiteral("Tidak ada kewajiban yang diubah."));
        return {};
    }
    if (!prompt().confirm(QStringLiteral("%1 kewajiban akan diubah menjadi %2. Lanjutkan?")
                              .arg(count.diubah)
                              .arg(money)))
        return {};
    // Declared outside the transaction so that the result outlives the lambda. The message uses
    // these counts and not the earlier ones, since the data can change while the questions are
    // open.
    BulkCount done;
    runInTransaction([&] { done = run(includePaid, true); });
    QString message = QStringLiteral("%1 kewajiban diubah menjadi %2.").arg(done.diubah).arg(money);
    // 120 selected and 100 changed leaves 20, which adds the second line to the message; 120 of
    // 120 leaves 0 and adds none.
    const qint64 left = done.dipilih - done.diubah;
    if (left > 0)
        message += QStringLiteral("\n%1 kewajiban tidak diubah karena sudah dibayar.").arg(left);
    return message;
}

} // namespace

// "Setting Pembayaran" ---------------------------------------------------------------------------

Tfsettingpembayaransiswa::Tfsettingpembayaransiswa(WindowContext &context, qint64 kodeperiode,
                                                   QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_periode(kodeperiode)
    , m_types(new Dataset(this))
    , m_items(new Dataset(this))
{
    // The type and item lists are datasets owned by this dialog, so opening them does not disturb
    // the shared lists that other windows show.
    WindowFrame *frame
        = dialogFrame(this, "fsettingpembayaransiswa", QStringLiteral("Setting Pembayaran"));
    auto *form = new QFormLayout(frame->body());
    m_type = combo(m_types, "jenispembayaran", "cbJenis", frame->body());
    m_item = combo(m_items, "uraianpembayaran", "cbUraian", frame->body());
    m_amount = money(frame->body());
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Uraian Pembayaran :"), m_item);
    form->addRow(QStringLiteral("Besar :"), m_amount);
    QPushButton *btnSimpan = frame->buttons()->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    // Saving runs a database call, so its click goes through connectGuarded; closing needs only a
    // plain connection.
    connectGuarded(btnSimpan, this, &Tfsettingpembayaransiswa::simpan);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    guarded([this] {
        const Params school {{QStringLiteral("sekolah"), m_context.session().kodesekolah}};
        openQuery(*m_types,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        openQuery(*m_items,
                  QStringLiteral("select * from tmuraianpembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        // The month list is shared and may be null, so it is tested before it is reopened.
        if (Dataset *months = m_context.lists().adobulan)
            openQuery(*months, QStringLiteral("select * from tmbulan order by kode"));
    });
}

// Stores one obligation for the student. The early returns leave the dialog open so the input can
// be completed; once the server has answered, it closes.
void Tfsettingpembayaransiswa::simpan()
{
    // With no type or no item chosen, nothing happens and no message appears.
    const QVariant type = chosen(m_type);
    const QVariant item = chosen(m_item);
    if (!type.isValid() || !item.isValid())
        return;
    // The period is fixed when the dialog is created, so 0 cannot be corrected here; the user has
    // to pick a student first and open the dialog again.
    if (m_periode == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Siswa"));
        return;
    }
    const SessionContext &s = m_context.session();
    // The database checks for the same type and item and writes the rows in one transaction.
    const int written
        = scalar(QStringLiteral("select func_tambah_kewajiban(:sekolah, :thn, :periode, :jenis, "
                                ":uraian, :besar)"),
                 {{QStringLiteral("sekolah"), s.kodesekolah},
                  {QStringLiteral("thn"), s.kodethnpelajaran},
                  {QStringLiteral("periode"), m_periode},
                  {QStringLiteral("jenis"), type},
                  {QStringLiteral("uraian"), item},
                  {QStringLiteral("besar"), m_amount->value().toDouble()}})
              .toInt();
    // The function returns the number of rows written; 0 is reported as an obligation that already
    // exists. The dialog closes in this case too.
    if (written == 0)
        prompt().information(QStringLiteral("Data Pembayaran Sudah Dimasukkan"));
    close();
}

// "Refresh Setting" ------------------------------------------------------------------------------

Tfrefreshsetting::Tfrefreshsetting(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    WindowFrame *frame = dialogFrame(this, "frefreshsetting", QStringLiteral("Refresh Setting"));
    // Unlike Tfsettingpembayaransiswa, this dialog shows the shared lists directly, so its pickers
    // follow whatever statement was opened on them last.
    SharedLists &lists = context.lists();
    auto *form = new QFormLayout(frame->body());
    m_type = combo(lists.adojenispembayaran, "jenispembayaran", "cbJenis", frame->body());
    m_item = combo(lists.adouraianpembayaran, "uraianpembayaran", "cbUraian", frame->body());
    m_class = combo(lists.adokelas, "kelas", "cbKelas", frame->body());
    m_major = combo(lists.adojurusan, "jurusan", "cbJurusan", frame->body());
    m_amount = money(frame->body());
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Uraian Pembayaran :"), m_item);
    form->addRow(QStringLiteral("Kelas :"), m_class);
    form->addRow(QStringLiteral("Jurusan :"), m_major);
    form->addRow(QStringLiteral("Besar :"), m_amount);
    QPushButton *btnUpdate = frame->buttons()->addButton("btnUpdate", QStringLiteral("Update"),
                                                         "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnUpdate, this, &Tfrefreshsetting::update);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // The lambda captures locals of the constructor by reference, so guarded has to run it before
    // the constructor returns.
    guarded([&] {
        const Params school {{QStringLiteral("sekolah"), context.session().kodesekolah}};
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        openQuery(*lists.adouraianpembayaran,
                  QStringLiteral("select * from tmuraianpembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        // The class settings editor opens this same list with its own statement. The latest one
        // wins, which is why the query is repeated here.
        openQuery(*lists.adokelas,
                  QStringLiteral("select * from tmkelas where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
        openQuery(*lists.adojurusan,
                  QStringLiteral("select * from tmjurusan where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
    });
}

// Checks the choices from top to bottom and stops at the first one missing. The dialog stays open
// afterwards, so another class or amount can follow.
void Tfrefreshsetting::update()
{
    const QVariant type = chosen(m_type);
    const QVariant item = chosen(m_item);
    const QVariant level = chosen(m_class);
    const QVariant major = chosen(m_major);
    // The list includes row 0, so a selection alone is not enough: key 0 counts as no type.
    if (!type.isValid() || type.toLongLong() == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Jenis Pembayaran"));
        return;
    }
    if (!item.isValid()) {
        prompt().warning(QStringLiteral("Pilih Dahulu Uraian Pembayaran"));
        return;
    }
    // Class 0 is refused like a missing one, so a run never covers the whole school by leaving the
    // class open.
    if (!level.isValid() || level.toLongLong() == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Kelas"));
        return;
    }
    // A major left empty (or "-") covers every major of the class level.
    const QVariant majorFilter = major.isValid() && major.toLongLong() != 0 ? major : none();
    // The month filter is null, so the change is not limited to one month. Major 0 was turned into
    // null above, while major 7 would be passed on as 7.
    const QString done = changeObligations(m_context.session(), type, item, level, majorFilter,
                                           none(), m_amount->value().toDouble());
    // An empty result means nothing was written and the user already knows it, from a message or
    // from their own refusal.
    if (!done.isEmpty())
        prompt().information(QStringLiteral("Proses Selesai\n") + done);
}

// "Update Besar Dapur" ---------------------------------------------------------------------------

Tfupdatedapur::Tfupdatedapur(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    WindowFrame *frame = dialogFrame(this, "fupdatedapur", QStringLiteral("Update Besar Dapur"));
    SharedLists &lists = context.lists();
    auto *form = new QFormLayout(frame->body());
    m_type = combo(lists.adojenispembayaran, "jenispembayaran", "cbJenis", frame->body());
    m_item = combo(lists.adouraianpembayaran, "uraianpembayaran", "cbUraian", frame->body());
    m_month = combo(lists.adobulan, "bulan", "cbBulan", frame->body());
    m_amount = money(frame->body());
    form->addRow(QStringLiteral("Jenis Pembayaran :"), m_type);
    form->addRow(QStringLiteral("Uraian Pembayaran :"), m_item);
    form->addRow(QStringLiteral("Bulan :"), m_month);
    form->addRow(QStringLiteral("Besar :"), m_amount);
    QPushButton *btnUpdate = frame->buttons()->addButton("btnUpdate", QStringLiteral("Update"),
                                                         "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnUpdate, this, &Tfupdatedapur::update);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    guarded([&] {
        const Params school {{QStringLiteral("sekolah"), context.session().kodesekolah}};
        // The brackets keep row 0 in the list whether or not it is a kitchen type; isdapur limits
        // only the school's own types. The narrowed statement stays on the shared list until
        // another window opens it again, as Tfrefreshsetting does.
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "(kodesekolah=:sekolah and isdapur) order by kode"),
                  school);
        openQuery(*lists.adouraianpembayaran,
                  QStringLiteral("select * from tmuraianpembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        // Months are common to all schools, so no school is bound.
        openQuery(*lists.adobulan, QStringLiteral("select * from tmbulan order by kode"));
    });
}

// Works like Tfrefreshsetting::update but asks for a month in place of a class and major.
void Tfupdatedapur::update()
{
    const QVariant type = chosen(m_type);
    const QVariant item = chosen(m_item);
    const QVariant month = chosen(m_month);
    if (!type.isValid() || type.toLongLong() == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Jenis Pembayaran"));
        return;
    }
    if (!item.isValid()) {
        prompt().warning(QStringLiteral("Pilih Dahulu Uraian Pembayaran"));
        return;
    }
    if (!month.isValid()) {
        prompt().warning(QStringLiteral("Pilih Dahulu Bulan"));
        return;
    }
    // Null class and major leave the change open to the whole school; type, item and month narrow
    // it instead.
    const QString done = changeObligations(m_context.session(), type, item, none(), none(), month,
                                           m_amount->value().toDouble());
    if (!done.isEmpty())
        prompt().information(QStringLiteral("Data Telah Diupdate\n") + done);
}

} // namespace lumbara
