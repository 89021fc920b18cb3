/*
 * Describes the list of students who left and provides the dialog that records a departure.
 * transferListMember() hands out the texts, columns, query and dialog factory as data, and the
 * factory opens Tfinputsiswamutasi either blank or on the current row. In the dialog, load() fills
 * the boxes and sets m_kode and m_kodesiswa, chooseMonth() picks the month, and simpan() writes
 * back to tperiode and tsiswa. A zero m_kode means that no student is loaded, and simpan() then
 * does nothing.
 */
#include "students/fdaftarsiswamutasi.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "people/fdtsiswa.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbara {

namespace {
const QString kSubtitle = QStringLiteral("Untuk Melihat Daftar Siswa Mutasi");
} // namespace

// Built once on the first call, and the reference stays valid until the program ends. The
// initialisers go by position, so their order must follow the members of PersonListMember. It
// copies kSubtitle, so it must not be called from another file's static initialiser, which could
// run before kSubtitle exists.
const PersonListMember &transferListMember()
{
    static const PersonListMember member {
        "fdaftarsiswamutasi",
        QStringLiteral("Daftar Siswa Mutasi"),
        kSubtitle,
        "system-users",
        QStyle::SP_FileDialogListView,
        QStringLiteral("No. Induk/Nama Siswa :"),
        false,
        QSize(900, 520),
        {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
         {QStringLiteral("nisn"), QStringLiteral("NISN")},
         {QStringLiteral("nama"), QStringLiteral("Nama")},
         {QStringLiteral("skelas"), QStringLiteral("Kelas")},
         {QStringLiteral("sekolah"), QStringLiteral("Sekolah")},
         {QStringLiteral("bulanmutasi"), QStringLiteral("Bulan Mutasi")},
         {QStringLiteral("ketmutasi"), QStringLiteral("Keterangan")}},
        [](Dataset &list, const SessionContext &session, const QString &text) {
            // An empty or blank text adds no condition and lists every departure of the school and
            // year; otherwise the one :pola value is matched against both number and name.
            const QString typed = text.simplified();
            Params params {{QStringLiteral("sekolah"), session.kodesekolah},
                           {QStringLiteral("thn"), session.kodethnpelajaran}};
            QString sql = QStringLiteral("select * from qrdaftarsiswamutasi where kode<>0 and "
                                         "kodesekolah=:sekolah and kodethnpelajaran=:thn");
            if (!typed.isEmpty()) {
                sql += QStringLiteral(
                    " and (func_fold(noinduk) like :pola or func_fold(nama) like :pola)");
                params.insert(QStringLiteral("pola"), searchPattern(typed));
            }
            openQuery(list, sql + QStringLiteral(" order by nama, kode"), params);
        },
        [](WindowContext &context, const Dataset *current, QWidget *parent) -> QDialog * {
            // No current row means a new entry, passed on as key 0. For an existing row, kode is
            // the enrolment in tperiode and kodesiswa the student in tsiswa.
            if (!current)
                return new Tfinputsiswamutasi(context, 0, 0, parent);
            return new Tfinputsiswamutasi(
                context, current->value(QStringLiteral("kode")).toLongLong(),
                current->value(QStringLiteral("kodesiswa")).toLongLong(), parent);
        }};
    return member;
}

// Opens on an existing departure when kode is not 0, otherwise blank until a student is picked.
// m_months is the dialog's own dataset, unlike the lookup lists shared through the context.
Tfinputsiswamutasi::Tfinputsiswamutasi(WindowContext &context, qint64 kode, qint64 kodesiswa,
                                       QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_months(new Dataset(this))
{
    setObjectName(QStringLiteral("finputsiswamutasi"));
    setWindowTitle(QStringLiteral("Input Siswa Mutasi"));
    auto *frame = new WindowFrame(this, QStringLiteral("Input Siswa Mutasi"), kSubtitle,
                                  themedIcon("system-users", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    // The object names matter: field() finds these boxes by them, so field("nama") looks for
    // "ednama".
    auto readOnly = [body](const char *name) {
        auto *e = new QLineEdit(body);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    m_noinduk = readOnly("ednoinduk");
    m_nama = readOnly("ednama");
    m_kelas = readOnly("edskelas");
    m_pick = findButton(body, "btnCari", QStringLiteral("Pilih Siswa"));
    m_note = new QPlainTextEdit(body);
    m_note->setObjectName(QStringLiteral("edketmutasi"));
    // Lets Tab move on to the next box instead of typing a tab into the note.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(90);
    m_aktif = new QCheckBox(QStringLiteral("Aktif"), body);
    m_aktif->setObjectName(QStringLiteral("cbAktif"));
    m_bulan = new LookupCombo(m_months, QStringLiteral("bulan"), body);
    m_bulan->setObjectName(QStringLiteral("cbBulanMutasi"));
    // A month only for a student who left.
    connect(m_aktif, &QCheckBox::toggled, m_bulan, [this](bool on) { m_bulan->setEnabled(!on); });
    auto *first = new QHBoxLayout;
    first->addWidget(m_noinduk, 1);
    first->addWidget(m_pick);
    auto *form = new QFormLayout(body);
    form->addRow(QStringLiteral("No. Induk :"), first);
    form->addRow(QStringLiteral("Nama :"), m_nama);
    form->addRow(QStringLiteral("Kelas :"), m_kelas);
    form->addRow(QStringLiteral("Keterangan :"), m_note);
    form->addRow(QString(), m_aktif);
    form->addRow(QStringLiteral("Bulan Mutasi :"), m_bulan);

    frame->addSaveAndCancel();
    connectGuarded(frame->saveButton(), this, &Tfinputsiswamutasi::simpan);
    // The callback may run after this dialog is gone, so it holds a QPointer and tests it before
    // use. The student comes from qrdaftarsiswa, as one picked here need not be in the departures
    // view yet, and the note starts blank.
    connect(m_pick, &QToolButton::clicked, this, [this] {
        Tfdtsiswa::pick(
            m_context, this, [self = QPointer<Tfinputsiswamutasi>(this)](const PickedStudent &s) {
                if (self)
                    self->load(QStringLiteral("qrdaftarsiswa"), s.kode, s.kodesiswa, false);
            });
    });
    setMinimumWidth(460);
    guarded([&] {
        // The months must be open before load() or chooseMonth() runs, because both search these
        // rows for the one to select.
        openQuery(*m_months, QStringLiteral("select * from tmbulan where kode<>0 order by kode"));
        if (kode != 0)
            load(QStringLiteral("qrdaftarsiswamutasi"), kode, kodesiswa, true);
        else
            chooseMonth(0);
    });
}

// Returns null when no line edit carries the name "ed" + name.
QLineEdit *Tfinputsiswamutasi::field(const char *name) const
{
    return findChild<QLineEdit *>(QStringLiteral("ed") + QLatin1String(name));
}

// Shows one enrolment, or empties the dialog if it cannot be found. Number, name and class come
// from the view, while the active flag, month and note are read from the tables that simpan()
// writes.
void Tfinputsiswamutasi::load(const QString &view, qint64 kode, qint64 kodesiswa, bool withNote)
{
    // The view is one of two constants of this window.
    Dataset row;
    // The name only selects between two fixed statements and is never put into the SQL; anything
    // but "qrdaftarsiswamutasi" reads qrdaftarsiswa.
    openQuery(row,
              (view == QLatin1String("qrdaftarsiswamutasi")
                   ? QStringLiteral("select * from qrdaftarsiswamutasi where kode=:kode")
                   : QStringLiteral("select * from qrdaftarsiswa where kode=:kode")),
              {{QStringLiteral("kode"), kode}});
    const QVariant aktif = scalar(QStringLiteral("select isaktif from tperiode where kode=:kode"),
                                  {{QStringLiteral("kode"), kode}});
    // Both keys go back to 0 along with the boxes. Otherwise simpan() could still write to the
    // student loaded before, whose name is no longer shown.
    if (row.isEmpty() || kode == 0 || !aktif.isValid()) {
        m_kode = m_kodesiswa = 0;
        m_noinduk->clear();
        m_nama->clear();
        m_kelas->clear();
        m_note->clear();
        m_aktif->setChecked(false);
        return;
    }
    m_kode = kode;
    m_kodesiswa = kodesiswa;
    m_noinduk->setText(row.value(QStringLiteral("noinduk")).toString());
    m_nama->setText(row.value(QStringLiteral("nama")).toString());
    m_kelas->setText(row.value(QStringLiteral("skelas")).toString());
    // With withNote false the box is emptied, and whatever it holds on saving replaces the
    // student's ketmutasi.
    m_note->setPlainText(
        withNote ? scalar(QStringLiteral("select ketmutasi from tsiswa where kode=:kode"),
                          {{QStringLiteral("kode"), kodesiswa}})
                       .toString()
                 : QString());
    // Set before chooseMonth(), which reads this box to decide whether the month can be changed.
    m_aktif->setChecked(aktif.toBool());
    // An enrolment without a month converts to 0, which chooseMonth() takes as a request for the
    // current month.
    chooseMonth(scalar(QStringLiteral("select kodebulanmutasi from tperiode where kode=:kode"),
                       {{QStringLiteral("kode"), kode}})
                    .toLongLong());
}

// Compares two different columns: a given kodebulan is matched with kode, while 0 is matched with
// idbulan by calendar number, so in March it selects the row whose idbulan is 3. The first match
// wins.
void Tfinputsiswamutasi::chooseMonth(qint64 kodebulan)
{
    // The enrolment's month, or this month of the calendar when it has none.
    int row = -1;
    for (int r = 0; r < m_months->recordCount(); ++r) {
        const bool wanted = kodebulan != 0
            ? m_months->valueAt(r, QStringLiteral("kode")).toLongLong() == kodebulan
            : m_months->valueAt(r, QStringLiteral("idbulan")).toInt()
                == QDate::currentDate().month();
        if (wanted) {
            row = r;
            break;
        }
    }
    // Without a match, for example when the months could not be read, the selection stays as it
    // was.
    if (row >= 0)
        m_bulan->choose(row);
    // toggled fires only when the check mark changes, so the state is also set here for a box that
    // already had the right value.
    m_bulan->setEnabled(!m_aktif->isChecked());
}

// Saves the loaded enrolment and closes the dialog. With no student loaded it returns at once and
// the dialog stays open.
void Tfinputsiswamutasi::simpan()
{
    if (m_kode == 0)
        return;
    const qint64 kode = m_kode;
    const qint64 kodesiswa = m_kodesiswa;
    const bool aktif = m_aktif->isChecked();
    const QString note = m_note->toPlainText().trimmed();
    const QVariant bulan = m_bulan->currentKey();
    // A student who left must have a month; the focus goes to the missing entry and nothing is
    // written.
    if (!aktif && !bulan.isValid()) {
        m_bulan->setFocus();
        return;
    }
    // The enrolment, the month he left and the note go together or not at all. A December
    // departure entered in January keeps December.
    runInTransaction([&] {
        // The month is written only for a student who left. For an active one the column is left
        // out of the update, so a month stored earlier stays in the row.
        Params enrolment {{QStringLiteral("isaktif"), aktif}};
        if (!aktif)
            enrolment.insert(QStringLiteral("kodebulanmutasi"), bulan);
        updateRow(QStringLiteral("tperiode"), kode, enrolment);
        updateRow(QStringLiteral("tsiswa"), kodesiswa, {{QStringLiteral("ketmutasi"), note}});
    });
    // Reached only when the transaction did not throw; after a failure the dialog stays open with
    // the entries still in it.
    accept();
}

} // namespace lumbara
