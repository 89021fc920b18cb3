#include "attendance/finputdataguru.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "students/studentphotos.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/picturefile.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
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

const QString kTitle = QStringLiteral("Input Data Guru");
const QString kSubtitle = QStringLiteral("Untuk Memasukkan Data Guru");

QLineEdit *lineFor(Dataset *row, const char *field, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    edit->setMaxLength(maxLength);
    FieldLink::bind(row, QLatin1String(field), edit);
    return edit;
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

Tfinputdataguru1::Tfinputdataguru1(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("finputdataguru1"));
    setWindowTitle(kTitle);
    resize(760, 500);
    auto *frame = new WindowFrame(this, kTitle, kSubtitle,
                                  themedIcon("contact-new", QStyle::SP_FileDialogNewFolder));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("edCari"));
    auto *searchRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("NIP/Nama :"), body);
    label->setBuddy(m_search);
    auto *find = new QToolButton(body);
    find->setObjectName(QStringLiteral("btnCari"));
    find->setIcon(themedIcon("edit-find", QStyle::SP_FileDialogContentsView));
    find->setToolTip(QStringLiteral("Cari"));
    searchRow->addWidget(label);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(find);
    column->addLayout(searchRow);
    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("nip"), QStringLiteral("NIP/ID Guru")},
                           {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTambah = buttons->addButton("btnTambah", QStringLiteral("Tambah"), "list-add",
                                                QStyle::SP_FileDialogNewFolder);
    QPushButton *btnEdit = buttons->addButton("btnEdit", QStringLiteral("Edit"), "document-edit",
                                              QStyle::SP_FileDialogContentsView);
    // Attendance rows and class settings hang on a teacher: he is not deleted from here. The
    // button is shown as the window has always had it, and stays disabled.
    QPushButton *btnHapus = buttons->addButton("btnHapus", QStringLiteral("Hapus"), "edit-delete",
                                               QStyle::SP_TrashIcon);
    btnHapus->setEnabled(false);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    connectGuarded(find, this, &Tfinputdataguru1::search);
    connectGuarded(m_search, &QLineEdit::returnPressed, this, &Tfinputdataguru1::search);
    connectGuarded(btnTambah, this, &Tfinputdataguru1::tambah);
    connectGuarded(btnEdit, this, &Tfinputdataguru1::edit);
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfinputdataguru1::edit);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    m_search->setFocus();
    guarded([this] { search(); });
}

void Tfinputdataguru1::search()
{
    Params params {{QStringLiteral("sekolah"), m_context.session().kodesekolah}};
    QString sql = QStringLiteral("select * from tguru where kode<>0 and kodesekolah=:sekolah");
    if (!m_search->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and (func_fold(nip) like :pola or func_fold(nama) like :pola)");
        params.insert(QStringLiteral("pola"), searchPattern(m_search->text()));
    }
    openQuery(*m_list, sql + QStringLiteral(" order by nama, kode"), params);
}

void Tfinputdataguru1::tambah()
{
    auto *entry = new Tfinputdataguru2(m_context, Tfinputdataguru2::Adding, 0, this);
    connect(entry, &QDialog::accepted, this, [this] { guarded([this] { m_list->refresh(); }); });
    openModal(entry);
}

void Tfinputdataguru1::edit()
{
    if (!m_list->isOpen() || m_list->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    auto *entry = new Tfinputdataguru2(m_context, Tfinputdataguru2::Editing,
                                       m_list->value(QStringLiteral("kode")).toLongLong(), this);
    connect(entry, &QDialog::accepted, this, [this] { guarded([this] { m_list->refresh(); }); });
    openModal(entry);
}

Tfinputdataguru2::Tfinputdataguru2(WindowContext &context, Mode mode, qint64 kodeguru,
                                   QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_mode(mode)
    , m_guru(new Dataset(this))
{
    setObjectName(QStringLiteral("finputdataguru2"));
    setWindowTitle(kTitle);
    m_guru->setTableName(QStringLiteral("tguru"));
    auto *frame = new WindowFrame(this, kTitle, kSubtitle,
                                  themedIcon("contact-new", QStyle::SP_FileDialogNewFolder));
    QWidget *body = frame->body();

    // Left: the card code under its barcode sign, the photo and its button.
    auto *left = new QVBoxLayout;
    auto *sign = new QLabel(body);
    sign->setPixmap(barcodeSign());
    sign->setFixedSize(sign->pixmap().size());
    m_barcode = new QLineEdit(body);
    m_barcode->setObjectName(QStringLiteral("edbarcode"));
    m_barcode->setMaxLength(75);
    m_barcode->setFixedWidth(117);
    m_photo = new QLabel(body);
    m_photo->setObjectName(QStringLiteral("imgPhoto"));
    m_photo->setFixedSize(117, 120);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setScaledContents(true);
    auto *btnPhoto = new QPushButton(QStringLiteral("P&hoto Guru"), body);
    btnPhoto->setObjectName(QStringLiteral("btnPhoto"));
    btnPhoto->setFixedWidth(117);
    connect(btnPhoto, &QPushButton::clicked, this, &Tfinputdataguru2::choosePhoto);
    left->addWidget(sign);
    left->addWidget(m_barcode);
    left->addWidget(m_photo);
    left->addWidget(btnPhoto);
    left->addStretch(1);

    auto *form = new QFormLayout;
    auto add = [&](const char *label, QWidget *w, const char *field) {
        form->addRow(QString::fromUtf8(label), w);
        m_inputs.insert(QLatin1String(field), w);
    };
    add("NIP/ID Guru :", lineFor(m_guru, "nip", 75, body), "nip");
    add("NUPTK :", lineFor(m_guru, "nuptk", 75, body), "nuptk");
    add("Nama :", lineFor(m_guru, "nama", 150, body), "nama");
    auto *ttl = new QHBoxLayout;
    QLineEdit *tempat = lineFor(m_guru, "tmp_lahir", 100, body);
    auto *tanggal = new DateEdit(body);
    tanggal->setObjectName(QStringLiteral("edtgl_lahir"));
    // No birth date yet shows as blank, not as today.
    tanggal->setMinimumDate(QDate(1900, 1, 1));
    tanggal->setSpecialValueText(QStringLiteral(" "));
    FieldLink::bind(m_guru, QStringLiteral("tgl_lahir"), tanggal);
    ttl->addWidget(tempat, 1);
    ttl->addWidget(tanggal);
    form->addRow(QStringLiteral("TTL :"), ttl);
    m_inputs.insert(QStringLiteral("tmp_lahir"), tempat);
    m_inputs.insert(QStringLiteral("tgl_lahir"), tanggal);
    auto *alamat = new QPlainTextEdit(body);
    alamat->setObjectName(QStringLiteral("edalamat"));
    alamat->setFixedHeight(64);
    FieldLink::bind(m_guru, QStringLiteral("alamat"), alamat);
    add("Alamat :", alamat, "alamat");

    auto *columns = new QHBoxLayout(body);
    columns->addLayout(left);
    columns->addLayout(form, 1);

    QPushButton *btnSimpan = frame->buttons()->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnBatal = frame->buttons()->addButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    frame->addCancelButton(btnBatal);
    connectGuarded(btnSimpan, this, &Tfinputdataguru2::simpan);
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);

    QWidget *order[] = {m_barcode,
                        m_inputs.value(QStringLiteral("nip")),
                        m_inputs.value(QStringLiteral("nuptk")),
                        m_inputs.value(QStringLiteral("nama")),
                        tempat,
                        tanggal,
                        alamat,
                        btnPhoto,
                        btnSimpan,
                        btnBatal};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    guarded([&] {
        // Photos this workstation kept as files go into the database, once.
        if (const QString moved = bringPhotoFilesIn(context.exeFolder()); !moved.isEmpty())
            prompt().information(moved);
        if (m_mode == Adding) {
            openQuery(*m_guru, QStringLiteral("select * from tguru where kode=-1"));
            m_guru->append();
            m_barcode->clear();
            m_barcode->setFocus();
            return;
        }
        openQuery(*m_guru, QStringLiteral("select * from tguru where kode=:kode"),
                  {{QStringLiteral("kode"), kodeguru}});
        if (m_guru->isEmpty())
            return;
        m_storedBarcode = m_guru->value(QStringLiteral("barcode")).toString();
        m_barcode->setText(m_storedBarcode);
        // A teacher's card code is his card and is not changed here; one imported without a
        // code may be given one.
        m_barcode->setReadOnly(!m_storedBarcode.trimmed().isEmpty());
        showPhoto(readPhoto(PhotoKind::Guru, kodeguru));
        m_guru->edit();
        m_inputs.value(QStringLiteral("nip"))->setFocus();
    });
}

void Tfinputdataguru2::showPhoto(const QByteArray &jpeg)
{
    QImage image;
    if (!jpeg.isEmpty() && image.loadFromData(jpeg))
        m_photo->setPixmap(QPixmap::fromImage(image));
    else
        m_photo->clear();
}

bool Tfinputdataguru2::loadPhoto(const QString &fileName)
{
    const QByteArray jpeg = jpegFromFile(fileName);
    if (jpeg.isEmpty())
        return false;
    m_newPhoto = jpeg;
    showPhoto(jpeg);
    return true;
}

void Tfinputdataguru2::choosePhoto()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Pilih Photo"), QString(),
                                   QStringLiteral("Photo File (*.jpg)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (!path.isEmpty() && !loadPhoto(path))
            prompt().warning(QStringLiteral("File Bukan Gambar Yang Dapat Dibaca"));
    });
    openModal(dialog);
}

void Tfinputdataguru2::simpan()
{
    if (!m_guru->isOpen() || m_guru->isEmpty())
        return;
    // Without a card code and a name there is nothing to save (and nothing said).
    const QString typed = m_barcode->text().trimmed();
    if (typed.isEmpty() || m_guru->value(QStringLiteral("nama")).toString().trimmed().isEmpty())
        return;
    const bool newCode = m_storedBarcode.trimmed().isEmpty();
    const QString barcode = newCode ? typed : m_storedBarcode;
    const qint64 school = m_context.session().kodesekolah;
    if (newCode) {
        // A card code holds no path or control character.
        if (!isPhotoSafeCardCode(barcode)) {
            prompt().warning(
                QStringLiteral("Kode Kartu Tidak Boleh Memuat Tanda / \\ : * ? \" < > |"));
            m_barcode->setFocus();
            return;
        }
        // A card reader finds the teacher by his code: two teachers of a school never share one.
        if (scalar(
                QStringLiteral("select count(*) from tguru where kode<>0 and "
                               "kodesekolah=:sekolah and barcode=:barcode and kode<>:kode"),
                {{QStringLiteral("sekolah"),
                  m_mode == Adding ? school : m_guru->value(QStringLiteral("kodesekolah"))},
                 {QStringLiteral("barcode"), barcode},
                 {QStringLiteral("kode"),
                  m_mode == Adding ? QVariant(qint64(-1)) : m_guru->value(QStringLiteral("kode"))}})
                .toLongLong()
            > 0) {
            prompt().warning(QStringLiteral("Kode Kartu Sudah Digunakan"));
            m_barcode->setFocus();
            return;
        }
        m_guru->setValue(QStringLiteral("barcode"), barcode);
    }
    if (m_mode == Adding)
        m_guru->setValue(QStringLiteral("kodesekolah"), school);
    // The teacher and his photo in one transaction: a photo the database refuses undoes the
    // save and is said.
    const QByteArray photo = m_newPhoto;
    runInTransaction([&] {
        m_guru->post();
        if (!photo.isEmpty())
            storePhoto(PhotoKind::Guru, m_guru->value(QStringLiteral("kode")).toLongLong(), photo);
    });
    accept();
}

} // namespace lumbara
