#include "payments/fadjustments.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QPushButton>

namespace lumbara {

namespace {

WindowFrame *dialogFrame(QDialog *dialog, const char *form, const QString &title)
{
    dialog->setObjectName(QLatin1String(form));
    dialog->setWindowTitle(title);
    dialog->resize(460, 260);
    return new WindowFrame(dialog, title, QStringLiteral("Untuk ") + title,
                           themedIcon("preferences-system", QStyle::SP_FileDialogDetailedView));
}

LookupCombo *combo(Dataset *list, const char *display, const char *name, QWidget *parent)
{
    auto *box = new LookupCombo(list, QLatin1String(display), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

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
        if (Dataset *months = m_context.lists().adobulan)
            openQuery(*months, QStringLiteral("select * from tmbulan order by kode"));
    });
}

void Tfsettingpembayaransiswa::simpan()
{
    const QVariant type = chosen(m_type);
    const QVariant item = chosen(m_item);
    if (!type.isValid() || !item.isValid())
        return;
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
                  {QStringLiteral("besar"), m_amount->value()}})
              .toInt();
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

void Tfrefreshsetting::update()
{
    const QVariant type = chosen(m_type);
    const QVariant level = chosen(m_class);
    const QVariant major = chosen(m_major);
    if (!type.isValid() || type.toLongLong() == 0) {
        prompt().warning(QStringLiteral("Pilih Dahulu Jenis Pembayaran"));
        return;
    }
    if (!level.isValid()) {
        prompt().warning(QStringLiteral("Pilih Dahulu Kelas"));
        return;
    }
    const qint64 year = m_context.session().kodethnpelajaran;
    // total keeps besar - potongan: a discount given stays given.
    QString sql = QStringLiteral(
        "update tspembayaranpersiswa set besar=:besar, total=:besar-potongan "
        "where kodethnpelajaran=:thn and kodejenispembayaran=:jenis and kodeperiode in "
        "(select kode from tperiode where kodethnpelajaran=:thn and kodeskelas in "
        "(select kode from tskelas where kodekelas=:kelas");
    Params params {{QStringLiteral("besar"), m_amount->value()},
                   {QStringLiteral("thn"), year},
                   {QStringLiteral("jenis"), type},
                   {QStringLiteral("kelas"), level}};
    if (major.isValid()) {
        sql += QStringLiteral(" and kodejurusan=:jurusan");
        params.insert(QStringLiteral("jurusan"), major);
    }
    sql += QStringLiteral("))");
    execSql(sql, params);
    prompt().information(QStringLiteral("Proses Selesai"));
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
        openQuery(*lists.adojenispembayaran,
                  QStringLiteral("select * from tmjenispembayaran where kode=0 or "
                                 "(kodesekolah=:sekolah and isdapur) order by kode"),
                  school);
        openQuery(*lists.adouraianpembayaran,
                  QStringLiteral("select * from tmuraianpembayaran where kode=0 or "
                                 "kodesekolah=:sekolah order by kode"),
                  school);
        openQuery(*lists.adobulan, QStringLiteral("select * from tmbulan order by kode"));
    });
}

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
    const SessionContext &s = m_context.session();
    execSql(QStringLiteral("update tspembayaranpersiswa set besar=:besar, total=:besar-potongan "
                           "where kodesekolah=:sekolah and kodethnpelajaran=:thn and "
                           "kodejenispembayaran=:jenis and kodeuraianpembayaran=:uraian and "
                           "kodebulan=:bulan"),
            {{QStringLiteral("besar"), m_amount->value()},
             {QStringLiteral("sekolah"), s.kodesekolah},
             {QStringLiteral("thn"), s.kodethnpelajaran},
             {QStringLiteral("jenis"), type},
             {QStringLiteral("uraian"), item},
             {QStringLiteral("bulan"), month}});
    prompt().information(QStringLiteral("Data Telah Diupdate"));
}

} // namespace lumbara
