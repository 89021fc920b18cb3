#include "attendance/finputdataguru.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/personentry.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumbara {

namespace {

const QString kTitle = QStringLiteral("Input Data Guru");
const QString kSubtitle = QStringLiteral("Untuk Memasukkan Data Guru");

} // namespace

const PersonListMember &teacherListMember()
{
    static const PersonListMember member {
        "finputdataguru1",
        kTitle,
        kSubtitle,
        "contact-new",
        QStyle::SP_FileDialogNewFolder,
        QStringLiteral("NIP/Nama :"),
        true,
        QSize(760, 500),
        {{QStringLiteral("nip"), QStringLiteral("NIP/ID Guru")},
         {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
         {QStringLiteral("nama"), QStringLiteral("Nama")}},
        [](Dataset &list, const SessionContext &session, const QString &typed) {
            Params params {{QStringLiteral("sekolah"), session.kodesekolah}};
            QString sql
                = QStringLiteral("select * from tguru where kode<>0 and kodesekolah=:sekolah");
            if (!typed.trimmed().isEmpty()) {
                sql += QStringLiteral(
                    " and (func_fold(nip) like :pola or func_fold(nama) like :pola)");
                params.insert(QStringLiteral("pola"), searchPattern(typed));
            }
            openQuery(list, sql + QStringLiteral(" order by nama, kode"), params);
        },
        [](WindowContext &context, const Dataset *current, QWidget *parent) -> QDialog * {
            if (!current)
                return new Tfinputdataguru2(context, Tfinputdataguru2::Adding, 0, parent);
            return new Tfinputdataguru2(context, Tfinputdataguru2::Editing,
                                        current->value(QStringLiteral("kode")).toLongLong(),
                                        parent);
        }};
    return member;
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
    m_card = new CardAndPhotos(
        body, {{PhotoKind::Guru, "imgPhoto", "btnPhoto", QStringLiteral("P&hoto Guru")}});

    m_form = new PersonForm(m_guru, body);
    m_form->addLine("NIP/ID Guru :", "nip", 75);
    m_form->addLine("NUPTK :", "nuptk", 75);
    m_form->addLine("Nama :", "nama", 150);
    m_form->addBirthAndAddress();

    auto *columns = new QHBoxLayout(body);
    columns->addLayout(m_card);
    columns->addLayout(m_form, 1);

    frame->addSaveAndCancel();
    connectGuarded(frame->saveButton(), this, &Tfinputdataguru2::simpan);

    chainTabOrder(QList<QWidget *> {m_card->cardCode()}
                  << m_form->inputs() << m_card->photoButton(0) << frame->saveButton()
                  << frame->cancelButton());

    guarded([&] {
        // Photos this workstation kept as files go into the database, once.
        if (const QString moved = bringPhotoFilesIn(context.exeFolder()); !moved.isEmpty())
            prompt().information(moved);
        if (m_mode == Adding) {
            openQuery(*m_guru, QStringLiteral("select * from tguru where kode=-1"));
            m_guru->append();
            m_card->cardCode()->clear();
            m_card->cardCode()->setFocus();
            return;
        }
        openQuery(*m_guru, QStringLiteral("select * from tguru where kode=:kode"),
                  {{QStringLiteral("kode"), kodeguru}});
        if (m_guru->isEmpty())
            return;
        m_storedBarcode = m_guru->value(QStringLiteral("barcode")).toString();
        m_card->cardCode()->setText(m_storedBarcode);
        // A teacher's card code is his card and is not changed here; one imported without a
        // code may be given one.
        m_card->cardCode()->setReadOnly(!m_storedBarcode.trimmed().isEmpty());
        m_card->showStored(kodeguru);
        m_guru->edit();
        m_form->input(QStringLiteral("nip"))->setFocus();
    });
}

QLineEdit *Tfinputdataguru2::cardCode() const
{
    return m_card->cardCode();
}

QWidget *Tfinputdataguru2::input(const QString &field) const
{
    return m_form->input(field);
}

QLabel *Tfinputdataguru2::photoBox() const
{
    return m_card->photoBox(0);
}

bool Tfinputdataguru2::loadPhoto(const QString &fileName)
{
    return m_card->loadPhoto(0, fileName);
}

void Tfinputdataguru2::simpan()
{
    if (!m_guru->isOpen() || m_guru->isEmpty())
        return;
    // Without a card code and a name there is nothing to save (and nothing said).
    const QString typed = m_card->cardCode()->text().trimmed();
    if (typed.isEmpty() || m_guru->value(QStringLiteral("nama")).toString().trimmed().isEmpty())
        return;
    const bool newCode = m_storedBarcode.trimmed().isEmpty();
    const QString barcode = newCode ? typed : m_storedBarcode;
    const qint64 school = m_context.session().kodesekolah;
    if (newCode) {
        if (!cardCodeAccepted(
                m_card->cardCode(), barcode, QStringLiteral("tguru"),
                m_mode == Adding ? QVariant(school) : m_guru->value(QStringLiteral("kodesekolah")),
                m_mode == Adding ? QVariant(qint64(-1)) : m_guru->value(QStringLiteral("kode"))))
            return;
        m_guru->setValue(QStringLiteral("barcode"), barcode);
    }
    if (m_mode == Adding)
        m_guru->setValue(QStringLiteral("kodesekolah"), school);
    // The teacher and his photo in one transaction: a photo the database refuses undoes the
    // save and is said.
    runInTransaction([&] {
        m_guru->post();
        m_card->storeChosen(m_guru->value(QStringLiteral("kode")).toLongLong());
    });
    accept();
}

} // namespace lumbara
