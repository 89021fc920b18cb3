#include "students/finputdatasiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/personentry.h"
#include "people/studentsearch.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    m_card = new CardAndPhotos(
        body,
        {{PhotoKind::Siswa, "imgPhoto", "btnPhoto", QStringLiteral("P&hoto Siswa")},
         {PhotoKind::Ortu, "imgPhotoOrtu", "btnPhotoOrtu", QStringLiteral("P&hoto Ortu")}});

    // Right: the student's columns, the class of the enrolment and the status.
    m_form = new PersonForm(m_siswa, body);
    m_form->addLine("No. Induk :", "noinduk", 75);
    m_form->addLine("NISN :", "nisn", 75);
    m_form->addLine("Nama :", "nama", 150);
    m_form->addBirthAndAddress();
    m_form->addLine("Nama Wali :", "wali", 100);
    m_form->addLine("No. HP Wali :", "nohpwali", 50);
    m_kelas = new LookupCombo(lists.adosettingkelas, QStringLiteral("skelas"), body);
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    m_form->addInput("Kelas :", m_kelas);
    m_form->addLine("Konsulat :", "konsulat", 100);
    m_form->addLine("Asal :", "asal", 100);
    m_status = new LookupCombo(lists.adostatus, QStringLiteral("status"), body);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    m_status->bindKey(m_siswa, QStringLiteral("kodestatus"));
    m_form->addInput("Status :", m_status, "kodestatus");

    auto *columns = new QHBoxLayout(body);
    columns->addLayout(m_card);
    columns->addLayout(m_form, 1);

    frame->addSaveAndCancel();
    connectGuarded(frame->saveButton(), this, &Tfinputdatasiswa2::simpan);

    // Keyboard order: the card code, the columns top to bottom, then the photo buttons.
    chainTabOrder(QList<QWidget *> {m_card->cardCode()}
                  << m_form->inputs() << m_card->photoButton(0) << m_card->photoButton(1)
                  << frame->saveButton() << frame->cancelButton());

    guarded([&] {
        // Photos this workstation kept as files go into the database, once.
        if (const QString moved = bringPhotoFilesIn(context.exeFolder()); !moved.isEmpty())
            prompt().information(moved);
        openQuery(*lists.adosekolah, QStringLiteral("select * from tmsekolah order by kode"));
        openQuery(*lists.adostatus, QStringLiteral("select * from tmstatus order by kode"));
        openSchoolClasses(*lists.adosettingkelas, context.session().kodesekolah);
        if (m_mode == Adding) {
            openQuery(*m_siswa, studentRowSql().arg(QStringLiteral("-1")));
            m_siswa->append();
            m_card->cardCode()->setFocus();
        } else {
            openQuery(*m_siswa, studentRowSql().arg(QStringLiteral(":kode")),
                      {{QStringLiteral("kode"), m_kodesiswa}});
            if (m_siswa->isEmpty())
                return;
            m_storedBarcode = m_siswa->value(QStringLiteral("barcode")).toString();
            // The card code is the student's card and is not changed here.
            m_card->cardCode()->setText(m_storedBarcode);
            m_card->cardCode()->setReadOnly(true);
            m_card->showStored(m_kodesiswa);
            Dataset &classes = *context.lists().adosettingkelas;
            for (int r = 0; r < classes.recordCount(); ++r)
                if (classes.valueAt(r, QStringLiteral("skelas")).toString() == skelas) {
                    m_kelas->choose(r);
                    break;
                }
            m_siswa->edit();
            m_form->input(QStringLiteral("noinduk"))->setFocus();
        }
        for (const char *field : kStudentFields)
            m_loaded.insert(QLatin1String(field), m_siswa->value(QLatin1String(field)));
    });
}

QLineEdit *Tfinputdatasiswa2::cardCode() const
{
    return m_card->cardCode();
}

QWidget *Tfinputdatasiswa2::input(const QString &field) const
{
    return m_form->input(field);
}

QLabel *Tfinputdatasiswa2::photoBox(int which) const
{
    return m_card->photoBox(which);
}

bool Tfinputdatasiswa2::loadPhoto(int which, const QString &fileName)
{
    return m_card->loadPhoto(which, fileName);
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
    const QString barcode
        = m_mode == Adding ? m_card->cardCode()->text().trimmed() : m_storedBarcode;
    const QVariant kodeskelas = m_kelas->currentKey();
    // Without a card code, a name and a class there is nothing to save (and nothing said).
    if (m_card->cardCode()->text().trimmed().isEmpty()
        || m_siswa->value(QStringLiteral("nama")).toString().trimmed().isEmpty()
        || !kodeskelas.isValid())
        return;

    const SessionContext session = m_context.session();
    if (m_mode == Adding
        && !cardCodeAccepted(m_card->cardCode(), barcode, QStringLiteral("tsiswa"),
                             session.kodesekolah, qint64(-1)))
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
            prompt().warning(QStringLiteral("Kode Kartu Sudah Digunakan"));
            m_card->cardCode()->setFocus();
            return;
        }
        throw;
    }

    m_siswa->cancel();
    accept();
}

} // namespace lumbara
