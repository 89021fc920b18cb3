#include "students/finputdatasiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "students/studentphotos.h"
#include "students/studentsearch.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/picturefile.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace lumbara {

namespace {

const QString kTitle = QStringLiteral("Input Data Siswa");
const QString kSubtitle = QStringLiteral("Untuk Memasukkan Data Siswa");

// The columns of tsiswa that the entry window writes besides its key, card code and school.
const char *const kStudentFields[]
    = {"noinduk", "nisn",     "nama",     "tmp_lahir", "tgl_lahir", "alamat",
       "wali",    "nohpwali", "konsulat", "asal",      "kodestatus"};

// One student's row for the window: every column but the savings password, which a person's
// login cannot read (%1 is the key or its placeholder).
QString studentRowSql()
{
    return QStringLiteral("select kode, kodesekolah, barcode, noinduk, nisn, nama, tmp_lahir, "
                          "tgl_lahir, alamat, notelp, wali, nohpwali, ketmutasi, asal, konsulat, "
                          "kodedapur, kodestatus, kodekamar from tsiswa where kode=%1");
}

QLineEdit *lineFor(Dataset *row, const char *field, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    edit->setMaxLength(maxLength);
    FieldLink::bind(row, QLatin1String(field), edit);
    return edit;
}

// The search row of the list windows: label, box and an icon-only button.
QToolButton *addSearchRow(QVBoxLayout *column, QLineEdit *box)
{
    QWidget *parent = box->parentWidget();
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("No. Induk/Nama Siswa :"), parent);
    label->setBuddy(box);
    auto *find = new QToolButton(parent);
    find->setObjectName(QStringLiteral("btnCari"));
    find->setIcon(themedIcon("edit-find", QStyle::SP_FileDialogContentsView));
    find->setToolTip(QStringLiteral("Cari"));
    row->addWidget(label);
    row->addWidget(box, 1);
    row->addWidget(find);
    column->addLayout(row);
    return find;
}

// The small barcode picture over the card-code box.
QPixmap barcodeSign()
{
    QPixmap sign(60, 22);
    sign.fill(Qt::white);
    QPainter p(&sign);
    int x = 2;
    for (int i = 0; x < 58; ++i) {
        const int w = 1 + (i * 7 % 5 == 0 ? 2 : i % 3 == 0 ? 1 : 0);
        p.fillRect(x, 2, w, 18, Qt::black);
        x += w + 1 + i % 2;
    }
    return sign;
}

} // namespace

Tfinputdatasiswa1::Tfinputdatasiswa1(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("finputdatasiswa1"));
    setWindowTitle(kTitle);
    resize(820, 520);
    auto *frame = new WindowFrame(this, kTitle, kSubtitle,
                                  themedIcon("contact-new", QStyle::SP_FileDialogNewFolder));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("edCari"));
    QToolButton *find = addSearchRow(column, m_search);
    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                           {QStringLiteral("nisn"), QStringLiteral("NISN")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")},
                           {QStringLiteral("skelas"), QStringLiteral("Kelas")},
                           {QStringLiteral("sekolah"), QStringLiteral("Sekolah")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTambah = buttons->addButton("btnTambah", QStringLiteral("Tambah"), "list-add",
                                                QStyle::SP_FileDialogNewFolder);
    QPushButton *btnEdit = buttons->addButton("btnEdit", QStringLiteral("Edit"), "document-edit",
                                              QStyle::SP_FileDialogContentsView);
    // A student is not deleted from here: his enrolments, obligations and payments hang on
    // him. The button is shown as the window has always had it, and stays disabled.
    QPushButton *btnHapus = buttons->addButton("btnHapus", QStringLiteral("Hapus"), "edit-delete",
                                               QStyle::SP_TrashIcon);
    btnHapus->setEnabled(false);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    connectGuarded(find, this, &Tfinputdatasiswa1::search);
    connectGuarded(m_search, &QLineEdit::returnPressed, this, &Tfinputdatasiswa1::search);
    connectGuarded(btnTambah, this, &Tfinputdatasiswa1::tambah);
    connectGuarded(btnEdit, this, &Tfinputdatasiswa1::edit);
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfinputdatasiswa1::edit);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    m_search->setFocus();
    guarded([this] { search(); });
}

void Tfinputdatasiswa1::search()
{
    openStudentSearch(*m_list, StudentView::Daftar, m_context.session(), m_search->text());
}

void Tfinputdatasiswa1::tambah()
{
    auto *entry = new Tfinputdatasiswa2(m_context, Tfinputdatasiswa2::Adding, 0, 0, {}, this);
    connect(entry, &QDialog::accepted, this, [this] { guarded([this] { m_list->refresh(); }); });
    openModal(entry);
}

void Tfinputdatasiswa1::edit()
{
    if (!m_list->isOpen() || m_list->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    auto *entry = new Tfinputdatasiswa2(m_context, Tfinputdatasiswa2::Editing,
                                        m_list->value(QStringLiteral("kode")).toLongLong(),
                                        m_list->value(QStringLiteral("kodesiswa")).toLongLong(),
                                        m_list->value(QStringLiteral("skelas")).toString(), this);
    connect(entry, &QDialog::accepted, this, [this] { guarded([this] { m_list->refresh(); }); });
    openModal(entry);
}

Tfinputdatasiswa2::Tfinputdatasiswa2(WindowContext &context, Mode mode, qint64 kodeperiode,
                                     qint64 kodesiswa, const QString &skelas, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_mode(mode)
    , m_kodeperiode(kodeperiode)
    , m_kodesiswa(kodesiswa)
    , m_siswa(new Dataset(this))
{
    setObjectName(QStringLiteral("finputdatasiswa2"));
    setWindowTitle(kTitle);
    m_siswa->setTableName(QStringLiteral("tsiswa"));
    auto *frame = new WindowFrame(this, kTitle, kSubtitle,
                                  themedIcon("contact-new", QStyle::SP_FileDialogNewFolder));
    QWidget *body = frame->body();
    SharedLists &lists = context.lists();

    // Left: the card code under its barcode sign, and the two photos with their buttons.
    auto *left = new QVBoxLayout;
    auto *sign = new QLabel(body);
    sign->setPixmap(barcodeSign());
    sign->setFixedSize(sign->pixmap().size());
    m_barcode = new QLineEdit(body);
    m_barcode->setObjectName(QStringLiteral("edbarcode"));
    m_barcode->setMaxLength(75);
    m_barcode->setFixedWidth(117);
    left->addWidget(sign);
    left->addWidget(m_barcode);
    QPushButton *photoButtons[2] = {};
    for (int which = 0; which < 2; ++which) {
        auto *box = new QLabel(body);
        box->setObjectName(which == 0 ? QStringLiteral("imgPhoto")
                                      : QStringLiteral("imgPhotoOrtu"));
        box->setFixedSize(117, 120);
        box->setFrameShape(QFrame::Box);
        box->setScaledContents(true);
        (which == 0 ? m_photo : m_photoOrtu) = box;
        photoButtons[which] = new QPushButton(
            which == 0 ? QStringLiteral("P&hoto Siswa") : QStringLiteral("P&hoto Ortu"), body);
        photoButtons[which]->setObjectName(which == 0 ? QStringLiteral("btnPhoto")
                                                      : QStringLiteral("btnPhotoOrtu"));
        photoButtons[which]->setFixedWidth(117);
        left->addWidget(box);
        left->addWidget(photoButtons[which]);
        connect(photoButtons[which], &QPushButton::clicked, this,
                [this, which] { choosePhoto(which); });
    }
    left->addStretch(1);

    // Right: the student's columns, the class of the enrolment and the status.
    auto *form = new QFormLayout;
    auto add = [&](const char *label, QWidget *w, const char *field) {
        form->addRow(QString::fromUtf8(label), w);
        if (field)
            m_inputs.insert(QLatin1String(field), w);
    };
    add("No. Induk :", lineFor(m_siswa, "noinduk", 75, body), "noinduk");
    add("NISN :", lineFor(m_siswa, "nisn", 75, body), "nisn");
    add("Nama :", lineFor(m_siswa, "nama", 150, body), "nama");
    auto *ttl = new QHBoxLayout;
    QLineEdit *tempat = lineFor(m_siswa, "tmp_lahir", 100, body);
    auto *tanggal = new DateEdit(body);
    tanggal->setObjectName(QStringLiteral("edtgl_lahir"));
    // No birth date yet shows as blank, not as today.
    tanggal->setMinimumDate(QDate(1900, 1, 1));
    tanggal->setSpecialValueText(QStringLiteral(" "));
    FieldLink::bind(m_siswa, QStringLiteral("tgl_lahir"), tanggal);
    ttl->addWidget(tempat, 1);
    ttl->addWidget(tanggal);
    form->addRow(QStringLiteral("TTL :"), ttl);
    m_inputs.insert(QStringLiteral("tmp_lahir"), tempat);
    m_inputs.insert(QStringLiteral("tgl_lahir"), tanggal);
    auto *alamat = new QPlainTextEdit(body);
    alamat->setObjectName(QStringLiteral("edalamat"));
    alamat->setFixedHeight(64);
    FieldLink::bind(m_siswa, QStringLiteral("alamat"), alamat);
    add("Alamat :", alamat, "alamat");
    add("Nama Wali :", lineFor(m_siswa, "wali", 100, body), "wali");
    add("No. HP Wali :", lineFor(m_siswa, "nohpwali", 50, body), "nohpwali");
    m_kelas = new LookupCombo(lists.adosettingkelas, QStringLiteral("skelas"), body);
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    add("Kelas :", m_kelas, nullptr);
    add("Konsulat :", lineFor(m_siswa, "konsulat", 100, body), "konsulat");
    add("Asal :", lineFor(m_siswa, "asal", 100, body), "asal");
    m_status = new LookupCombo(lists.adostatus, QStringLiteral("status"), body);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    m_status->bindKey(m_siswa, QStringLiteral("kodestatus"));
    add("Status :", m_status, "kodestatus");

    auto *columns = new QHBoxLayout(body);
    columns->addLayout(left);
    columns->addLayout(form, 1);

    QPushButton *btnSimpan = frame->buttons()->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnBatal = frame->buttons()->addButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    frame->addCancelButton(btnBatal);
    connectGuarded(btnSimpan, this, &Tfinputdatasiswa2::simpan);
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);

    // Keyboard order: the card code, the columns top to bottom, then the photo buttons.
    QWidget *order[] = {m_barcode,
                        m_inputs.value(QStringLiteral("noinduk")),
                        m_inputs.value(QStringLiteral("nisn")),
                        m_inputs.value(QStringLiteral("nama")),
                        tempat,
                        tanggal,
                        alamat,
                        m_inputs.value(QStringLiteral("wali")),
                        m_inputs.value(QStringLiteral("nohpwali")),
                        m_kelas,
                        m_inputs.value(QStringLiteral("konsulat")),
                        m_inputs.value(QStringLiteral("asal")),
                        m_status,
                        photoButtons[0],
                        photoButtons[1],
                        btnSimpan,
                        btnBatal};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    guarded([&] {
        // Photos this workstation kept as files go into the database, once.
        if (const QString moved = bringPhotoFilesIn(context.exeFolder()); !moved.isEmpty())
            prompt().information(moved);
        openQuery(*lists.adosekolah, QStringLiteral("select * from tmsekolah order by kode"));
        openQuery(*lists.adostatus, QStringLiteral("select * from tmstatus order by kode"));
        openQuery(*lists.adosettingkelas,
                  QStringLiteral("select * from qrkelas where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  {{QStringLiteral("sekolah"), context.session().kodesekolah}});
        if (m_mode == Adding) {
            openQuery(*m_siswa, studentRowSql().arg(QStringLiteral("-1")));
            m_siswa->append();
            m_barcode->setFocus();
        } else {
            openQuery(*m_siswa, studentRowSql().arg(QStringLiteral(":kode")),
                      {{QStringLiteral("kode"), m_kodesiswa}});
            if (m_siswa->isEmpty())
                return;
            m_storedBarcode = m_siswa->value(QStringLiteral("barcode")).toString();
            // The card code is the student's card and is not changed here.
            m_barcode->setText(m_storedBarcode);
            m_barcode->setReadOnly(true);
            showPhoto(m_photo, readPhoto(PhotoKind::Siswa, m_kodesiswa));
            showPhoto(m_photoOrtu, readPhoto(PhotoKind::Ortu, m_kodesiswa));
            Dataset &classes = *context.lists().adosettingkelas;
            for (int r = 0; r < classes.recordCount(); ++r)
                if (classes.valueAt(r, QStringLiteral("skelas")).toString() == skelas) {
                    m_kelas->choose(r);
                    break;
                }
            m_siswa->edit();
            m_inputs.value(QStringLiteral("noinduk"))->setFocus();
        }
        for (const char *field : kStudentFields)
            m_loaded.insert(QLatin1String(field), m_siswa->value(QLatin1String(field)));
    });
}

void Tfinputdatasiswa2::storePhotos(qint64 kodesiswa)
{
    // With the student, in his transaction: a photo the database refuses undoes the save and
    // is said.
    if (!m_newPhoto[0].isEmpty())
        storePhoto(PhotoKind::Siswa, kodesiswa, m_newPhoto[0]);
    if (!m_newPhoto[1].isEmpty())
        storePhoto(PhotoKind::Ortu, kodesiswa, m_newPhoto[1]);
}

void Tfinputdatasiswa2::showPhoto(QLabel *box, const QByteArray &jpeg)
{
    QImage image;
    if (!jpeg.isEmpty() && image.loadFromData(jpeg))
        box->setPixmap(QPixmap::fromImage(image));
    else
        box->clear();
}

bool Tfinputdatasiswa2::loadPhoto(int which, const QString &fileName)
{
    const QByteArray jpeg = jpegFromFile(fileName);
    if (jpeg.isEmpty())
        return false;
    m_newPhoto[which] = jpeg;
    showPhoto(which == 0 ? m_photo : m_photoOrtu, jpeg);
    return true;
}

void Tfinputdatasiswa2::choosePhoto(int which)
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Pilih Photo"), QString(),
                                   QStringLiteral("Photo File (*.jpg)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this, which](const QString &path) {
        if (!path.isEmpty() && !loadPhoto(which, path))
            prompt().warning(QStringLiteral("File Bukan Gambar Yang Dapat Dibaca"));
    });
    openModal(dialog);
}

QVariantMap Tfinputdatasiswa2::changedValues() const
{
    QVariantMap changed;
    for (const char *f : kStudentFields) {
        const QString field = QLatin1String(f);
        const QVariant now = m_siswa->value(field);
        const QVariant before = m_loaded.value(field);
        if (now.isNull() != before.isNull() || now != before)
            changed.insert(field, now);
    }
    return changed;
}

void Tfinputdatasiswa2::simpan()
{
    if (!m_siswa->isOpen() || m_siswa->isEmpty())
        return;
    const QString barcode = m_mode == Adding ? m_barcode->text().trimmed() : m_storedBarcode;
    const QVariant kodeskelas = m_kelas->currentKey();
    // Without a card code, a name and a class there is nothing to save (and nothing said).
    if (m_barcode->text().trimmed().isEmpty()
        || m_siswa->value(QStringLiteral("nama")).toString().trimmed().isEmpty()
        || !kodeskelas.isValid())
        return;

    const SessionContext session = m_context.session();
    const QString barcodeTaken = QStringLiteral("Kode Kartu Sudah Digunakan");
    if (m_mode == Adding) {
        // A card code holds no path or control character.
        if (!isPhotoSafeCardCode(barcode)) {
            prompt().warning(
                QStringLiteral("Kode Kartu Tidak Boleh Memuat Tanda / \\ : * ? \" < > |"));
            m_barcode->setFocus();
            return;
        }
        if (scalar(QStringLiteral("select count(*) from tsiswa where kodesekolah=:sekolah "
                                  "and barcode=:barcode"),
                   {{QStringLiteral("sekolah"), session.kodesekolah},
                    {QStringLiteral("barcode"), barcode}})
                .toLongLong()
            > 0) {
            prompt().warning(barcodeTaken);
            m_barcode->setFocus();
            return;
        }
    }

    const QVariantMap values = changedValues();
    const qint64 kodeperiode = m_kodeperiode;
    const qint64 kodesiswa = m_kodesiswa;
    try {
        runInTransaction([&] {
            if (m_mode == Adding) {
                // Payment settings per student are written with keys of their own by the
                // payment windows; their sequence is kept past them before enrolling.
                syncKeySequence(QStringLiteral("tspembayaranpersiswa"));
                const qint64 siswa = nextKey(QStringLiteral("tsiswa"));
                Params row = values;
                row.insert(QStringLiteral("kode"), siswa);
                row.insert(QStringLiteral("barcode"), barcode);
                row.insert(QStringLiteral("kodesekolah"), session.kodesekolah);
                insertRow(QStringLiteral("tsiswa"), row);
                insertRow(QStringLiteral("tperiode"),
                          {{QStringLiteral("kode"), nextKey(QStringLiteral("tperiode"))},
                           {QStringLiteral("kodesekolah"), session.kodesekolah},
                           {QStringLiteral("kodethnpelajaran"), session.kodethnpelajaran},
                           {QStringLiteral("kodesiswa"), siswa},
                           {QStringLiteral("kodeskelas"), kodeskelas}});
                storePhotos(siswa);
            } else {
                updateRow(QStringLiteral("tsiswa"), kodesiswa, values);
                updateRow(QStringLiteral("tperiode"), kodeperiode,
                          {{QStringLiteral("kodeskelas"), kodeskelas}});
                storePhotos(kodesiswa);
            }
        });
    } catch (const DbError &e) {
        // Another workstation gave the same card code a moment ago.
        if (e.nativeCode() == QLatin1String("23505")
            && e.text().contains(QLatin1String("tsiswa_barcode_sekolah_key"))) {
            prompt().warning(barcodeTaken);
            m_barcode->setFocus();
            return;
        }
        throw;
    }

    m_siswa->cancel();
    accept();
}

} // namespace lumbara
