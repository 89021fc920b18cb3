/*
 * Builds the common part of a person's entry window: a card code and photos on the left, inputs
 * bound to one dataset row on the right. Text and dates pass through FieldLink into m_row, while
 * chosen photos wait in m_chosen until storeChosen() writes them under the owner's key. A derived
 * window first adds its inputs to m_form, then calls finishLayout(), which builds the buttons and
 * the Tab chain from what is there. cardCodeAccepted() stands apart and tests a card code against
 * the database before it is given to someone.
 */
#include "people/personentry.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/dateedit.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/picturefile.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lumbara {

namespace {

// The small barcode picture over the card-code box.
QPixmap barcodeSign()
{
    // Purely a drawing that encodes nothing. The bar widths and gaps come from the counter, so the
    // picture is the same each time: the first bar is 3 wide at x 2, the next 1 wide at x 6, then
    // 1 wide at x 9.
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

constexpr int kColumnWidth = 117;

} // namespace

QLineEdit *boundLine(Dataset *row, const char *field, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ed") + QLatin1String(field));
    edit->setMaxLength(maxLength);
    FieldLink::bind(row, QLatin1String(field), edit);
    return edit;
}

PersonForm::PersonForm(Dataset *row, QWidget *body)
    : m_row(row)
    , m_body(body)
{ }

QLineEdit *PersonForm::addLine(const char *label, const char *field, int maxLength)
{
    QLineEdit *edit = boundLine(m_row, field, maxLength, m_body);
    addInput(label, edit, field);
    return edit;
}

// Without a field the input still takes its place in the Tab order, but input() cannot find it.
// The order of the calls is both the order on screen and the order of the keyboard.
void PersonForm::addInput(const char *label, QWidget *input, const char *field)
{
    addRow(QString::fromUtf8(label), input);
    if (field)
        m_byField.insert(QLatin1String(field), input);
    m_order << input;
}

void PersonForm::addBirthAndAddress()
{
    QLineEdit *place = boundLine(m_row, "tmp_lahir", 100, m_body);
    auto *date = new DateEdit(m_body);
    date->setObjectName(QStringLiteral("edtgl_lahir"));
    date->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows the special text whenever the date equals the minimum, so 1 January 1900 stands for
    // "no date" and looks blank. The text is one space because an empty string would turn this
    // feature off.
    date->setSpecialValueText(QStringLiteral(" "));
    FieldLink::bind(m_row, QStringLiteral("tgl_lahir"), date);
    auto *ttl = new QHBoxLayout;
    ttl->addWidget(place, 1);
    ttl->addWidget(date);
    addRow(QStringLiteral("TTL :"), ttl);
    // Two inputs share this row, so addInput() cannot be used, and both are entered by hand in the
    // lookup and the Tab order.
    m_byField.insert(QStringLiteral("tmp_lahir"), place);
    m_byField.insert(QStringLiteral("tgl_lahir"), date);
    m_order << place << date;

    auto *alamat = new QPlainTextEdit(m_body);
    alamat->setObjectName(QStringLiteral("edalamat"));
    alamat->setFixedHeight(64);
    FieldLink::bind(m_row, QStringLiteral("alamat"), alamat);
    addInput("Alamat :", alamat, "alamat");
}

// Pairs are linked from front to back, as Qt requires for a chain: a to b, then b to c. A list
// with fewer than two widgets changes nothing.
void chainTabOrder(const QList<QWidget *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The boxes, buttons and m_chosen all run parallel to `photos`: one index `which` means the same
// photo in each. m_chosen starts with an empty array per photo, which means none chosen.
CardAndPhotos::CardAndPhotos(QWidget *body, const QVector<Photo> &photos)
    : m_body(body)
    , m_photos(photos)
    , m_card(new QLineEdit(body))
    , m_chosen(photos.size())
{
    auto *sign = new QLabel(body);
    sign->setPixmap(barcodeSign());
    sign->setFixedSize(sign->pixmap().size());
    m_card->setObjectName(QStringLiteral("edbarcode"));
    m_card->setMaxLength(75);
    m_card->setFixedWidth(kColumnWidth);
    addWidget(sign);
    addWidget(m_card);
    for (int which = 0; which < photos.size(); ++which) {
        auto *box = new QLabel(body);
        box->setObjectName(QLatin1String(photos[which].box));
        box->setFixedSize(kColumnWidth, 120);
        box->setFrameShape(QFrame::Box);
        box->setScaledContents(true);
        auto *button = new QPushButton(photos[which].caption, body);
        button->setObjectName(QLatin1String(photos[which].button));
        button->setFixedWidth(kColumnWidth);
        // `which` is captured by value, so each button keeps its own index after the loop has
        // moved on.
        QObject::connect(button, &QPushButton::clicked, this, [this, which] { choose(which); });
        addWidget(box);
        addWidget(button);
        m_boxes << box;
        m_buttons << button;
    }
    addStretch(1);
}

// Missing or undecodable data clears the box, so a picture shown before does not stay there.
void CardAndPhotos::show(int which, const QByteArray &jpeg)
{
    QImage image;
    if (!jpeg.isEmpty() && image.loadFromData(jpeg))
        m_boxes[which]->setPixmap(QPixmap::fromImage(image));
    else
        m_boxes[which]->clear();
}

// A file that gives no picture leaves the earlier choice and the box as they were; a later good
// file replaces the earlier one.
bool CardAndPhotos::loadPhoto(int which, const QString &fileName)
{
    const QByteArray jpeg = jpegFromFile(fileName);
    if (jpeg.isEmpty())
        return false;
    m_chosen[which] = jpeg;
    show(which, jpeg);
    return true;
}

// Fills the boxes but leaves m_chosen alone, so call it before the user picks photos; otherwise a
// box would show the stored picture while the chosen one is still waiting to be written.
void CardAndPhotos::showStored(qint64 owner)
{
    for (int which = 0; which < m_photos.size(); ++which)
        show(which, readPhoto(m_photos[which].kind, owner));
}

// A photo not chosen is skipped, so the stored one is kept and not overwritten with nothing. The
// choices stay in m_chosen afterwards, so a save that failed can be tried again with them.
void CardAndPhotos::storeChosen(qint64 owner) const
{
    for (int which = 0; which < m_photos.size(); ++which)
        if (!m_chosen[which].isEmpty())
            storePhoto(m_photos[which].kind, owner, m_chosen[which]);
}

void CardAndPhotos::choose(int which)
{
    auto *dialog = new QFileDialog(m_body->window(), QStringLiteral("Pilih Photo"), QString(),
                                   QStringLiteral("Photo File (*.jpg)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [this, which](const QString &path) {
        // The name filter looks only at the extension; whether the content is a picture is settled
        // by loadPhoto().
        if (!path.isEmpty() && !loadPhoto(which, path))
            prompt().warning(QStringLiteral("File Bukan Gambar Yang Dapat Dibaca"));
    });
    openModal(dialog);
}

PersonEntry::PersonEntry(WindowContext &context, Mode mode, const char *form, const QString &title,
                         const QString &subtitle, const QString &table,
                         const QVector<CardAndPhotos::Photo> &photos, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_mode(mode)
    , m_row(new Dataset(this))
{
    setObjectName(QLatin1String(form));
    setWindowTitle(title);
    m_row->setTableName(table);
    m_frame = new WindowFrame(this, title, subtitle,
                              themedIcon("contact-new", QStyle::SP_FileDialogNewFolder));
    QWidget *body = m_frame->body();
    m_card = new CardAndPhotos(body, photos);
    m_form = new PersonForm(m_row, body);
    auto *columns = new QHBoxLayout(body);
    columns->addLayout(m_card);
    // The stretch gives spare width to the form, while the card column keeps its fixed width.
    columns->addLayout(m_form, 1);
}

// Call it once, after the last input is added: the inputs are read here, and one added later would
// be missing from the Tab chain.
void PersonEntry::finishLayout()
{
    m_frame->addSaveAndCancel();
    connectGuarded(m_frame->saveButton(), this, &PersonEntry::simpan);
    QList<QWidget *> order {m_card->cardCode()};
    order << m_form->inputs();
    // photoButton() gives null past the last photo, which ends the loop for whatever number of
    // photos the window has.
    for (int which = 0; m_card->photoButton(which); ++which)
        order << m_card->photoButton(which);
    order << m_frame->saveButton() << m_frame->cancelButton();
    chainTabOrder(order);
    guarded([this] {
        if (const QString moved = bringPhotoFilesIn(m_context.exeFolder()); !moved.isEmpty())
            prompt().information(moved);
    });
}

// The person's own row is left out of the search, so person 57 may keep his code; -1 leaves out
// nobody when adding. `except` must not be null, as in SQL a comparison with null is never true
// and no duplicate would be found.
bool cardCodeAccepted(QLineEdit *box, const QString &code, const QString &table,
                      const QVariant &school, const QVariant &except)
{
    // The table name is put into the text of the statement, since a bound value cannot stand for a
    // table. Callers must pass one of these two names themselves, because the assertion is absent
    // from release builds.
    Q_ASSERT(table == QLatin1String("tsiswa") || table == QLatin1String("tguru"));
    QString refusal;
    if (!isValidCardCode(code))
        refusal = QStringLiteral("Kode Kartu Tidak Boleh Memuat Tanda / \\ : * ? \" < > |");
    // A card reader finds the person by his code: two people of a school never share one.
    else if (scalar(QStringLiteral("select count(*) from %1 where kode<>0 and kode<>:kode and "
                                   "kodesekolah=:sekolah and barcode=:barcode")
                        .arg(table),
                    {{QStringLiteral("sekolah"), school},
                     {QStringLiteral("barcode"), code},
                     {QStringLiteral("kode"), except}})
                 .toLongLong()
             > 0)
        refusal = QStringLiteral("Kode Kartu Sudah Digunakan");
    if (refusal.isEmpty())
        return true;
    prompt().warning(refusal);
    box->setFocus();
    return false;
}

} // namespace lumbara
