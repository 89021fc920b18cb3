/*
 * Lists enrolments by a typed number or name and opens the entry window for a new student or for
 * the enrolment picked. The entry window keeps the student in a one-row dataset that its inputs
 * edit, while the class, a column of the enrolment, stays in its own box. The constructor loads
 * the row and then takes a copy of its values; simpan() compares the two and writes only the
 * student columns that differ, with its own statements, inside one transaction. The copy must
 * therefore be taken before the user can type.
 */
#include "students/finputdatasiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/personentry.h"
#include "people/studentsearch.h"
#include "widgets/lookupcombo.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QLineEdit>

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

} // namespace

const PersonListMember &studentListMember()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The titles above must be initialised by then, which rules out a call from another
    // file's static initialiser.
    static const PersonListMember member {
        "finputdatasiswa1",
        kTitle,
        kSubtitle,
        "contact-new",
        QStyle::SP_FileDialogNewFolder,
        QStringLiteral("No. Induk/Nama Siswa :"),
        true,
        QSize(820, 520),
        {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
         {QStringLiteral("nisn"), QStringLiteral("NISN")},
         {QStringLiteral("nama"), QStringLiteral("Nama")},
         {QStringLiteral("skelas"), QStringLiteral("Kelas")},
         {QStringLiteral("sekolah"), QStringLiteral("Sekolah")}},
        [](Dataset &list, const SessionContext &session, const QString &typed) {
            openStudentSearch(list, StudentView::Daftar, session, typed);
        },
        [](WindowContext &context, const Dataset *current, QWidget *parent) -> QDialog * {
            // No current row means a new student, so both keys are 0. Otherwise kode is the
            // enrolment's key and kodesiswa the student's; swapping them would update the wrong
            // rows in simpan().
            if (!current)
                return new Tfinputdatasiswa2(context, Tfinputdatasiswa2::Adding, 0, 0, {}, parent);
            return new Tfinputdatasiswa2(context, Tfinputdatasiswa2::Editing,
                                         current->value(QStringLiteral("kode")).toLongLong(),
                                         current->value(QStringLiteral("kodesiswa")).toLongLong(),
                                         current->value(QStringLiteral("skelas")).toString(),
                                         parent);
        }};
    return member;
}

Tfinputdatasiswa2::Tfinputdatasiswa2(WindowContext &context, Mode mode, qint64 kodeperiode,
                                     qint64 kodesiswa, const QString &skelas, QWidget *parent)
    : PersonEntry(
        context, mode, "finputdatasiswa2", kTitle, kSubtitle, QStringLiteral("tsiswa"),
        {{PhotoKind::Siswa, "imgPhoto", "btnPhoto", QStringLiteral("P&hoto Siswa")},
         {PhotoKind::Ortu, "imgPhotoOrtu", "btnPhotoOrtu", QStringLiteral("P&hoto Ortu")}},
        parent)
    , m_kodeperiode(kodeperiode)
    , m_kodesiswa(kodesiswa)
{
    QWidget *body = m_frame->body();
    SharedLists &lists = context.lists();

    // The student's columns, the class of the enrolment and the status.
    m_form->addLine("No. Induk :", "noinduk", 75);
    m_form->addLine("NISN :", "nisn", 75);
    m_form->addLine("Nama :", "nama", 150);
    m_form->addBirthAndAddress();
    m_form->addLine("Nama Wali :", "wali", 100);
    m_form->addLine("No. HP Wali :", "nohpwali", 50);
    // The class is not bound to m_row, because it belongs to tperiode and not to tsiswa; simpan()
    // asks this box for its key. The status box below is bound, so its key reaches simpan()
    // through changedValues().
    m_kelas = new LookupCombo(lists.adosettingkelas, QStringLiteral("skelas"), body);
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    m_form->addInput("Kelas :", m_kelas);
    m_form->addLine("Konsulat :", "konsulat", 100);
    m_form->addLine("Asal :", "asal", 100);
    m_status = new LookupCombo(lists.adostatus, QStringLiteral("status"), body);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    m_status->bindKey(m_row, QStringLiteral("kodestatus"));
    m_form->addInput("Status :", m_status, "kodestatus");

    finishLayout();

    guarded([&] {
        // The lists are filled before the student's row is loaded: the search for the class
        // further down runs over the rows of adosettingkelas.
        openQuery(*lists.adosekolah, QStringLiteral("select * from tmsekolah order by kode"));
        openQuery(*lists.adostatus, QStringLiteral("select * from tmstatus order by kode"));
        openSchoolClasses(*lists.adosettingkelas, context.session().kodesekolah);
        if (m_mode == Adding) {
            // No student is expected under key -1, so this brings the columns without a record,
            // and append() then gives the inputs a blank row to fill.
            openQuery(*m_row, studentRowSql().arg(QStringLiteral("-1")));
            m_row->append();
            cardCode()->setFocus();
        } else {
            openQuery(*m_row, studentRowSql().arg(QStringLiteral(":kode")),
                      {{QStringLiteral("kode"), m_kodesiswa}});
            // The student is gone: m_row stays empty, and simpan() returns at once for an empty
            // row.
            if (m_row->isEmpty())
                return;
            m_storedBarcode = m_row->value(QStringLiteral("barcode")).toString();
            // The card code is the student's card and is not changed here.
            cardCode()->setText(m_storedBarcode);
            cardCode()->setReadOnly(true);
            m_card->showStored(m_kodesiswa);
            Dataset &classes = *context.lists().adosettingkelas;
            // The caller passes the class as text, so it is looked up by its text and the first
            // match is taken. Without a match no class is chosen here.
            for (int r = 0; r < classes.recordCount(); ++r)
                if (classes.valueAt(r, QStringLiteral("skelas")).toString() == skelas) {
                    m_kelas->choose(r);
                    break;
                }
            m_row->edit();
            input(QStringLiteral("noinduk"))->setFocus();
        }
        for (const char *field : kStudentFields)
            m_loaded.insert(QLatin1String(field), m_row->value(QLatin1String(field)));
    });
}

QVariantMap Tfinputdatasiswa2::changedValues() const
{
    QVariantMap changed;
    for (const char *f : kStudentFields) {
        const QString field = QLatin1String(f);
        const QVariant now = m_row->value(field);
        const QVariant before = m_loaded.value(field);
        // The null test is needed because Qt finds a null value of a type equal to that type's
        // default. If kodestatus was null and is now 0, now != before is false, yet the change has
        // to be saved; the differing isNull() catches it.
        if (now.isNull() != before.isNull() || now != before)
            changed.insert(field, now);
    }
    return changed;
}

void Tfinputdatasiswa2::simpan()
{
    if (!m_row->isOpen() || m_row->isEmpty())
        return;
    const QString barcode = m_mode == Adding ? cardCode()->text().trimmed() : m_storedBarcode;
    const QVariant kodeskelas = m_kelas->currentKey();
    // Without a card code, a name and a class there is nothing to save (and nothing said).
    if (cardCode()->text().trimmed().isEmpty()
        || m_row->value(QStringLiteral("nama")).toString().trimmed().isEmpty()
        || !kodeskelas.isValid())
        return;

    const SessionContext session = m_context.session();
    // This check comes before the transaction so that the user is told at the box; a code taken
    // between the check and the insert is caught below by the table's unique constraint.
    if (m_mode == Adding
        && !cardCodeAccepted(cardCode(), barcode, QStringLiteral("tsiswa"), session.kodesekolah,
                             qint64(-1)))
        return;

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
                m_card->storeChosen(siswa);
            } else {
                // An edit leaves the card code and the school alone. values holds just the changed
                // columns, so a column that someone else changed meanwhile and this user did not
                // touch keeps the other's value.
                updateRow(QStringLiteral("tsiswa"), kodesiswa, values);
                updateRow(QStringLiteral("tperiode"), kodeperiode,
                          {{QStringLiteral("kodeskelas"), kodeskelas}});
                m_card->storeChosen(kodesiswa);
            }
        });
    } catch (const DbError &e) {
        // Another workstation gave the same card code a moment ago.
        if (e.nativeCode() == QLatin1String("23505")
            && e.text().contains(QLatin1String("tsiswa_barcode_sekolah_key"))) {
            // The window stays open with what was typed, so another code can be tried. Other
            // errors, even a duplicate under a different unique constraint, go on to the caller.
            prompt().warning(QStringLiteral("Kode Kartu Sudah Digunakan"));
            cardCode()->setFocus();
            return;
        }
        throw;
    }

    // The statements above have already written the row, so the dataset's pending edit is dropped
    // and not posted as well.
    m_row->cancel();
    accept();
}

} // namespace lumbara
