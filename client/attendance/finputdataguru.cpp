/*
 * Supplies the teacher list and the dialog that adds or edits one teacher. The list's description
 * holds two functions: one queries tguru by school and typed text, the other opens
 * Tfinputdataguru2, adding when there is no current row and editing by kode when there is one. The
 * dialog's constructor loads m_row, and simpan checks the card code and writes the teacher and
 * photo. m_storedBarcode carries the loaded code between them and decides whether a code can still
 * be given.
 */
#include "attendance/finputdataguru.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/personentry.h"

#include <QLineEdit>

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
            // Blank input leaves the filter out, and :pola is bound only when the statement
            // contains it. Without the parentheses the or would also admit teachers of other
            // schools whose name matches.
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
    : PersonEntry(context, mode, "finputdataguru2", kTitle, kSubtitle, QStringLiteral("tguru"),
                  {{PhotoKind::Guru, "imgPhoto", "btnPhoto", QStringLiteral("P&hoto Guru")}},
                  parent)
{
    m_form->addLine("NIP/ID Guru :", "nip", 75);
    m_form->addLine("NUPTK :", "nuptk", 75);
    m_form->addLine("Nama :", "nama", 150);
    m_form->addBirthAndAddress();
    finishLayout();

    guarded([&] {
        if (m_mode == Adding) {
            // Asking for kode -1 opens the columns of tguru without loading a teacher; append then
            // adds the blank row that the form fills.
            openQuery(*m_row, QStringLiteral("select * from tguru where kode=-1"));
            m_row->append();
            cardCode()->clear();
            // Typing starts in the card code because simpan saves nothing without one.
            cardCode()->setFocus();
            return;
        }
        openQuery(*m_row, QStringLiteral("select * from tguru where kode=:kode"),
                  {{QStringLiteral("kode"), kodeguru}});
        // If the teacher no longer exists, m_row stays empty and simpan returns at its first test.
        if (m_row->isEmpty())
            return;
        m_storedBarcode = m_row->value(QStringLiteral("barcode")).toString();
        cardCode()->setText(m_storedBarcode);
        // A teacher's card code is his card and is not changed here; one imported without a
        // code may be given one.
        cardCode()->setReadOnly(!m_storedBarcode.trimmed().isEmpty());
        m_card->showStored(kodeguru);
        m_row->edit();
        input(QStringLiteral("nip"))->setFocus();
    });
}

void Tfinputdataguru2::simpan()
{
    if (!m_row->isOpen() || m_row->isEmpty())
        return;
    // Without a card code and a name there is nothing to save (and nothing said).
    const QString typed = cardCode()->text().trimmed();
    if (typed.isEmpty() || m_row->value(QStringLiteral("nama")).toString().trimmed().isEmpty())
        return;
    // A stored code of blanks counts as none. When adding, m_storedBarcode was never set, so this
    // is true; with a stored code the check is skipped and the barcode column is left alone.
    const bool newCode = m_storedBarcode.trimmed().isEmpty();
    const QString barcode = newCode ? typed : m_storedBarcode;
    const qint64 school = m_context.session().kodesekolah;
    if (newCode) {
        // A new teacher is checked under the session's school with kode -1, an edited one under
        // his row's own school and kode. A refusal returns before the barcode is set, and the
        // dialog stays open.
        if (!cardCodeAccepted(
                cardCode(), barcode, QStringLiteral("tguru"),
                m_mode == Adding ? QVariant(school) : m_row->value(QStringLiteral("kodesekolah")),
                m_mode == Adding ? QVariant(qint64(-1)) : m_row->value(QStringLiteral("kode"))))
            return;
        m_row->setValue(QStringLiteral("barcode"), barcode);
    }
    if (m_mode == Adding)
        m_row->setValue(QStringLiteral("kodesekolah"), school);
    // The teacher and his photo in one transaction: a photo the database refuses undoes the
    // save and is said.
    runInTransaction([&] {
        // The teacher is posted first, because the photo is stored under the kode read from his
        // row afterwards.
        m_row->post();
        m_card->storeChosen(m_row->value(QStringLiteral("kode")).toLongLong());
    });
    // An exception from the transaction skips this line, so the dialog closes as accepted only
    // after the save went through.
    accept();
}

} // namespace lumbara
