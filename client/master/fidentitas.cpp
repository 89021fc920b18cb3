/*
 * Shows one identity record and lets the user change it, for either the school or the foundation.
 * The constructor picks table, columns and query by kind, builds the view and edit pages, and
 * opens the row last. From there edit() puts the row into edit state and turns the page, and
 * simpan() or batal() ends that state and turns it back. Text inputs are bound to the dataset, but
 * the logo is not: it waits in m_newLogo, with m_logoChanged telling simpan() whether to write it.
 */
#include "master/fidentitas.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/picturefile.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

namespace {

// One input of the edit page. The column name in "field" also serves as the key for input() and as
// the end of the widget's object name.
struct Field
{
    const char *label;
    const char *field;
    int maxLength; // 0: several lines
};

// The order matters: it is the order of the form, and the first entry gets the focus when editing
// starts. The lists are static, so the returned reference stays valid after the call.
const QVector<Field> &fieldsOf(Tfidentitas::Kind kind)
{
    static const QVector<Field> sekolah = {
        {"Nama :", "sekolah", 150},          {"Alamat :", "alamat", 0},    {"Kota :", "kota", 100},
        {"Kepala Sekolah :", "kepsek", 100}, {"Website :", "website", 75}, {"Email :", "email", 50},
        {"No. Telp. /Fax.:", "telp", 50},
    };
    static const QVector<Field> yayasan = {
        {"Nama Yayasan :", "nama", 100},   {"Alamat :", "alamat", 0},    {"Kota :", "kota", 75},
        {"Ketua Yayasan :", "ketua", 100}, {"Website :", "website", 50}, {"Email :", "email", 50},
        {"No. Telp/Fax. :", "notelp", 50},
    };
    return kind == Tfidentitas::Sekolah ? sekolah : yayasan;
}

} // namespace

Tfidentitas::Tfidentitas(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_row(new Dataset(this))
{
    const bool school = kind == Sekolah;
    setObjectName(school ? QStringLiteral("fidentitassekolah")
                         : QStringLiteral("fidentitasyayasan"));
    const QString title
        = school ? QStringLiteral("Identitas Sekolah") : QStringLiteral("Identitas Yayasan");
    setWindowTitle(title);
    resize(640, 520);
    // The query at the end of the constructor selects from this same table; change the two
    // together.
    m_row->setTableName(school ? QStringLiteral("tmsekolah") : QStringLiteral("tidentitas"));

    m_frame = new WindowFrame(this, title,
                              school ? QStringLiteral("Untuk Mengisi Identitas Sekolah")
                                     : QStringLiteral("Untuk Mengisi Identitas Yayasan"),
                              themedIcon("go-home", QStyle::SP_DirHomeIcon));

    // View page: the one row, "Edit" and "Keluar". The name column is as wide as the name.
    m_grid = new DataGrid(
        m_row,
        school ? QVector<ColumnSpec> {{"sekolah", "Sekolah"}, {"alamat", "Alamat"}}
               : QVector<ColumnSpec> {{"nama", "Nama Yayasan"}, {"alamat", "Alamat"}},
        m_frame->body(ViewPage));
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *viewColumn = new QVBoxLayout(m_frame->body(ViewPage));
    viewColumn->addWidget(m_grid);
    QPushButton *btnEdit = m_frame->buttons(ViewPage)->addButton("btnEdit", QStringLiteral("Edit"),
                                                                 "document-properties",
                                                                 QStyle::SP_FileDialogContentsView);
    QPushButton *btnKeluar = m_frame->buttons(ViewPage)->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    // Edit page: the fields and the logo.
    const int editPage = m_frame->addPage();
    // edit() turns to this page by the constant EditPage, which is 1, so it has to be the frame's
    // second page. Adding another page before it would break that.
    QWidget *editBody = m_frame->body(editPage);
    auto *form = new QFormLayout;
    for (const Field &f : fieldsOf(kind)) {
        const QString field = QString::fromLatin1(f.field);
        QWidget *w;
        // A length of 0 selects a box of several lines with no limit on the text, as for "alamat";
        // any other value becomes the limit of a single-line input.
        if (f.maxLength == 0) {
            auto *box = new QPlainTextEdit(editBody);
            box->setFixedHeight(64);
            FieldLink::bind(m_row, field, box);
            w = box;
        } else {
            auto *line = new QLineEdit(editBody);
            line->setMaxLength(f.maxLength);
            FieldLink::bind(m_row, field, line);
            w = line;
        }
        // Gives names such as "edalamat" for the column "alamat".
        w->setObjectName(QStringLiteral("ed") + field);
        form->addRow(QString::fromUtf8(f.label), w);
        m_inputs.push_back({field, w});
    }
    m_picture = new QLabel(editBody);
    m_picture->setObjectName(QStringLiteral("imgLogo"));
    m_picture->setFixedSize(140, 140);
    m_picture->setFrameShape(QFrame::Box);
    // The picture is stretched to the 140 by 140 box, so one that is not square looks distorted
    // here. The stored bytes are not affected.
    m_picture->setScaledContents(true);
    m_picture->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *load = new QAction(QStringLiteral("Muat Gambar..."), m_picture);
    m_picture->addAction(load);
    connect(load, &QAction::triggered, this, [this] {
        const QString file
            = QFileDialog::getOpenFileName(this, QStringLiteral("Pilih Logo"), QString(),
                                           QStringLiteral("Gambar (*.jpg *.jpeg *.png *.bmp)"));
        // A cancelled dialog returns an empty name and passes silently; the warning is only for a
        // chosen file that could not be loaded.
        if (!file.isEmpty() && !loadPicture(file))
            prompt().warning(QStringLiteral("File bukan gambar yang dapat dibaca"));
    });
    auto *fieldsAndLogo = new QHBoxLayout(editBody);
    fieldsAndLogo->addLayout(form, 1);
    fieldsAndLogo->addWidget(m_picture, 0, Qt::AlignTop);
    QPushButton *btnSimpan = m_frame->buttons(editPage)->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnBatal = m_frame->buttons(editPage)->addButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
    m_frame->addCancelButton(btnBatal);

    connectGuarded(btnEdit, this, &Tfidentitas::edit);
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfidentitas::edit);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(btnSimpan, this, &Tfidentitas::simpan);
    connectGuarded(btnBatal, this, &Tfidentitas::batal);

    m_frame->setPage(ViewPage);
    // The school's row is looked up by the session's school code, the foundation's by the fixed
    // key 1. If no row matches, edit() refuses to start, since this window never inserts one.
    const qint64 sessionSchool = context.session().kodesekolah;
    guarded([this, school, sessionSchool] {
        if (school)
            openQuery(*m_row, QStringLiteral("select * from tmsekolah where kode=:kode"),
                      {{QStringLiteral("kode"), sessionSchool}});
        else
            openQuery(*m_row, QStringLiteral("select * from tidentitas where kode=1"));
    });
}

Tfidentitas::~Tfidentitas() = default;

QStackedWidget *Tfidentitas::pages() const
{
    return m_frame->pages();
}

// Finds an input by its column name and returns null for an unknown one. The logo is not in this
// list; picture() gives access to it.
QWidget *Tfidentitas::input(const QString &field) const
{
    for (const auto &p : m_inputs)
        if (p.first == field)
            return p.second;
    return nullptr;
}

// Empty or undecodable bytes clear the box, so the logo shown before cannot be taken for the
// current one.
void Tfidentitas::showLogo(const QByteArray &bytes)
{
    QImage image;
    if (!bytes.isEmpty() && image.loadFromData(bytes))
        m_picture->setPixmap(QPixmap::fromImage(image));
    else
        m_picture->clear();
}

void Tfidentitas::edit()
{
    // The window edits the existing row only; without it there is nothing to edit.
    if (m_row->state() != Dataset::Browse || m_row->isEmpty())
        return;
    // The row the user sees highlighted, or none at all.
    if (!m_grid->moveToSelectedRow())
        return;
    m_frame->setPage(EditPage);
    m_row->edit();
    // Drops what an earlier edit left behind: simpan() resets the flag but not the bytes.
    m_newLogo.clear();
    m_logoChanged = false;
    // No field link fills the picture box, so the stored logo is drawn by hand at the start of
    // each edit.
    showLogo(m_row->value("logo").toByteArray());
    if (!m_inputs.isEmpty())
        m_inputs.first().second->setFocus();
}

// Keeps the bytes that jpegFromFile() returns, not those of the file itself. On failure it returns
// before touching anything, so a picture picked earlier in the same edit stays pending and
// visible.
bool Tfidentitas::loadPicture(const QString &fileName)
{
    const QByteArray bytes = jpegFromFile(fileName);
    if (bytes.isEmpty())
        return false;
    m_newLogo = bytes;
    m_logoChanged = true;
    showLogo(bytes);
    return true;
}

// The text inputs need no copying because they are bound to the row; only a newly picked logo has
// to be set before the post.
void Tfidentitas::simpan()
{
    if (m_row->state() != Dataset::Edit)
        return;
    // An untouched picture box keeps the stored logo byte for byte.
    if (m_logoChanged)
        m_row->setValue(QStringLiteral("logo"), m_newLogo);
    // If post() throws, the lines below are skipped: the edit page stays open and the logo stays
    // marked as changed, so another "Simpan" sets it again.
    m_row->post();
    m_logoChanged = false;
    m_frame->setPage(ViewPage);
}

// Undoes the edit in the row and forgets the pending logo. The picture box is not redrawn, as the
// next edit() fills it from the row.
void Tfidentitas::batal()
{
    m_row->cancel();
    m_newLogo.clear();
    m_logoChanged = false;
    m_frame->setPage(ViewPage);
}

} // namespace lumbara
