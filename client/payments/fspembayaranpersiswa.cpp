/*
 * Shows the payment obligations of one student, and creates, discounts and deletes them. A student
 * arrives in m_student by barcode, by a pick in the card box or as the next one still waiting for
 * obligations; each way ends in studentLoaded(), which fills the read-only fields and has
 * loadList() read the rows into m_list. An m_student without rows is the cleared state and leads
 * to a cleared list. Generating is left to functions outside the window, and three further dialogs
 * open on top of it.
 */
#include "payments/fspembayaranpersiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/fadjustments.h"
#include "payments/obligationgrid.h"
#include "payments/obligations.h"
#include "people/fdtsiswa.h"
#include "people/studentsearch.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

namespace {

// Pairs a field of the student query with its label. The constructor fills m_fields in this order
// and studentLoaded() reads both by the same index, so a new pair here adds another box without
// further changes.
const char *const kStudentFields[][2] = {{"noinduk", "No. Induk :"},
                                         {"nama", "Nama :"},
                                         {"sekolah", "Sekolah :"},
                                         {"skelas", "Kelas :"}};

} // namespace

Tfspembayaranpersiswa::Tfspembayaranpersiswa(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_student(new Dataset(this))
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("fspembayaranpersiswa"));
    setWindowTitle(QStringLiteral("Setting Pembayaran Per Siswa"));
    resize(900, 600);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Setting Pembayaran Per Siswa"),
                          QStringLiteral("Untuk Setting Pembayaran Per Siswa"),
                          themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView));
    QWidget *body = frame->body();
    // Names the table behind the discounts that are edited in the grid.
    m_list->setTableName(QStringLiteral("tspembayaranpersiswa"));

    auto *form = new QFormLayout;
    m_card = new StudentCardBox(context, body);
    form->addRow(QStringLiteral("Barcode :"), m_card);
    for (const auto &f : kStudentFields) {
        auto *edit = new QLineEdit(body);
        edit->setObjectName(QLatin1String("ed_") + QLatin1String(f[0]));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        m_fields << edit;
        form->addRow(QString::fromUtf8(f[1]), edit);
    }
    m_grid = new DataGrid(
        m_list,
        {{QStringLiteral("jenispembayaran"), QStringLiteral("Pembayaran|Jenis"),
          DisplayFormat::Text, false, true},
         {QStringLiteral("uraianpembayaran"), QStringLiteral("Pembayaran|Uraian"),
          DisplayFormat::Text, false, true},
         {QStringLiteral("bulan"), QStringLiteral("Bulan")},
         {QStringLiteral("besar"), QStringLiteral("Besar"), DisplayFormat::Money},
         {QStringLiteral("potongan"), QStringLiteral("Potongan"), DisplayFormat::Money, true},
         {QStringLiteral("total"), QStringLiteral("Besar Pembayaran"), DisplayFormat::Money}},
        body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    auto *column = new QVBoxLayout(body);
    column->addLayout(form);
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnBaru = buttons->addButton("btnBaru", QStringLiteral("Baru"), "document-new",
                                              QStyle::SP_FileIcon);
    QPushButton *btnInsert = buttons->addButton("btnInsert", QStringLiteral("Insert Pembayaran"),
                                                "system-run", QStyle::SP_MediaPlay);
    QPushButton *btnSemua
        = buttons->addButton("btnInsertSemua", QStringLiteral("Insert Pembayaran Semua Siswa"),
                             "system-run", QStyle::SP_MediaSeekForward);
    QPushButton *btnTambah = buttons->addButton("btnTambah", QStringLiteral("Tambah"), "list-add",
                                                QStyle::SP_FileDialogNewFolder);
    QPushButton *btnHapus = buttons->addButton("btnHapus", QStringLiteral("Hapus"), "edit-delete",
                                               QStyle::SP_TrashIcon);
    QPushButton *btnRefresh = buttons->addButton("btnRefresh", QStringLiteral("Refresh Setting"),
                                                 "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnDapur
        = buttons->addButton("btnDapur", QStringLiteral("Update Besar Pembayaran Dapur"),
                             "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);

    // Enter belongs to the card box (a scanner ends each code with it), not to a default button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    connectGuarded(btnBaru, this, &Tfspembayaranpersiswa::baru);
    connectGuarded(btnInsert, this, &Tfspembayaranpersiswa::insertPembayaran);
    connectGuarded(btnSemua, this, &Tfspembayaranpersiswa::insertSemua);
    connectGuarded(btnTambah, this, &Tfspembayaranpersiswa::tambah);
    connectGuarded(btnHapus, this, &Tfspembayaranpersiswa::hapus);
    connectGuarded(btnRefresh, this, &Tfspembayaranpersiswa::refreshSetting);
    connectGuarded(btnDapur, this, &Tfspembayaranpersiswa::updateDapur);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(m_card, &StudentCardBox::barcodeEntered, this,
                   &Tfspembayaranpersiswa::findByBarcode);
    connect(m_card, &StudentCardBox::picked, this,
            [this](const PickedStudent &picked) { guarded([&] { showStudent(picked); }); });
    postDiscountsAsTyped(m_list, this);

    // Starting through baru() opens both datasets, so the handlers meet a student without rows and
    // not a dataset that was never opened.
    guarded([this] { baru(); });
}

// Has to follow each reopening of m_student, since neither the fields nor the list are refreshed
// by anything else when the student changes. The cleared state takes this path as well.
void Tfspembayaranpersiswa::studentLoaded()
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(m_student->value(QLatin1String(kStudentFields[i][0])).toString());
    loadList();
}

// The kode of the student row is what the obligations carry as kodeperiode. The school comes from
// that row too, but the year comes from the session. With no student on show, both keys become -1,
// the same value baru() uses to find nobody.
void Tfspembayaranpersiswa::loadList()
{
    const bool shown = m_student->recordCount() > 0;
    openQuery(*m_list,
              obligationSelect()
                  + QStringLiteral("where t.kodesekolah=:sekolah and t.kodethnpelajaran=:thn and "
                                   "t.kodeperiode=:periode order by t.kodejenispembayaran, "
                                   "t.kodeuraianpembayaran, t.kodebulan, t.kode"),
              {{QStringLiteral("sekolah"),
                shown ? m_student->value(QStringLiteral("kodesekolah")).toLongLong() : -1},
               {QStringLiteral("thn"), m_context.session().kodethnpelajaran},
               {QStringLiteral("periode"),
                shown ? m_student->value(QStringLiteral("kode")).toLongLong() : -1}});
}

// Asks for kode -1 to leave m_student open but without rows, which sends loadList() down its
// branch for no student. The focus goes back to the card box, ready for the next scan.
void Tfspembayaranpersiswa::baru()
{
    m_card->edit()->clear();
    openQuery(*m_student, QStringLiteral("select * from qrdaftarsiswa where kode=-1"));
    studentLoaded();
    m_card->edit()->setFocus();
}

// Enter on an empty box is ignored, so the student on show stays.
void Tfspembayaranpersiswa::findByBarcode()
{
    const QString barcode = m_card->barcode();
    if (barcode.isEmpty())
        return;
    openStudentByBarcode(*m_student, m_context.session(), barcode);
    studentLoaded();
}

void Tfspembayaranpersiswa::showStudent(const PickedStudent &picked)
{
    openStudentByKey(*m_student, picked.kode);
    studentLoaded();
}

// Serves one waiting enrolment per press and shows it. With 12, 15 and 20 waiting, this press
// handles 12, and the next one starts with 15 once 12 has its obligations. When nobody is waiting
// it returns without a message.
void Tfspembayaranpersiswa::insertPembayaran()
{
    const SessionContext &s = m_context.session();
    const QVector<qint64> waiting = enrolmentsWithoutObligations(s.kodesekolah, s.kodethnpelajaran);
    if (waiting.isEmpty())
        return;
    // Generating comes before loading the student, because studentLoaded() reads the list and the
    // new rows have to exist by then.
    generateObligations(s.kodesekolah, s.kodethnpelajaran, waiting.first());
    openStudentByKey(*m_student, waiting.first());
    studentLoaded();
    m_card->edit()->setText(m_student->value(QStringLiteral("barcode")).toString());
    prompt().information(QStringLiteral("Proses Selesai"));
}

// Works through the waiting enrolments under a progress box that can cancel the run. The box is a
// local object and m_progress points to it only during the run, so both ways out, the normal one
// and the exception, have to set the pointer back to null.
void Tfspembayaranpersiswa::insertSemua()
{
    const SessionContext &s = m_context.session();
    // A range from 0 to 0 shows a busy bar until the first callback brings the real total.
    QProgressDialog progress(QStringLiteral("Membuat kewajiban pembayaran siswa..."),
                             QStringLiteral("Batal"), 0, 0, this);
    progress.setObjectName(QStringLiteral("progress"));
    progress.setWindowTitle(QStringLiteral("Insert Pembayaran"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without these two settings the box would reset and hide itself on reaching the maximum,
    // before the run has returned. It is closed by hand below.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    m_progress = &progress;
    progress.show();
    GenerationRun run;
    try {
        // Receives the number of students done and the total, and its return value decides whether
        // the run goes on. At 4 of 10 the label says 5 of 10, the student now being worked on; at
        // 10 of 10 qMin() keeps it from saying 11.
        run = generateAllObligations(s.kodesekolah, s.kodethnpelajaran, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            progress.setLabelText(QStringLiteral("Membuat kewajiban pembayaran siswa %1 dari %2")
                                      .arg(qMin(done + 1, total))
                                      .arg(total));
            emit generationProgress(done, total);
            // The window keeps painting and the cancel button is heard between students.
            QApplication::processEvents();
            // Asked after processEvents(), so a click on cancel handled just now already counts.
            return !progress.wasCanceled();
        });
    } catch (...) {
        // Obligations may have been created before the error, so the list is read again before the
        // exception goes on to the guarded caller. Leaving the function also destroys the progress
        // box.
        m_progress = nullptr;
        loadList();
        throw;
    }
    m_progress = nullptr;
    progress.close();
    loadList();
    // A cancelled run reports how far it came, with run.done out of run.enrolments, so the user
    // can tell that students are left.
    if (run.cancelled)
        prompt().information(QStringLiteral("Proses Dibatalkan: %1 dari %2 siswa selesai")
                                 .arg(run.done)
                                 .arg(run.enrolments));
    else
        prompt().information(QStringLiteral("Proses Selesai"));
}

// Passes the kode of the marked row to a database function, which does the deleting; the table is
// not touched directly from here. A refresh is enough afterwards, as student and year are still
// the same.
void Tfspembayaranpersiswa::hapus()
{
    if (m_list->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    if (!prompt().confirm(QStringLiteral("Anda Ingin Hapus Data Pembayaran Siswa?")))
        return;
    execSql(QStringLiteral("select func_hapus_kewajiban(:kode)"),
            {{QStringLiteral("kode"), m_list->value(QStringLiteral("kode"))}});
    m_list->refresh();
}

void Tfspembayaranpersiswa::tambah()
{
    // Without a student on show the dialog is given period 0.
    const qint64 periode
        = m_student->isEmpty() ? 0 : m_student->value(QStringLiteral("kode")).toLongLong();
    auto *dialog = new Tfsettingpembayaransiswa(m_context, periode, this);
    // finished is emitted for accept and reject alike, so the list is read again however the
    // dialog ends. The connection is made before the dialog opens, so its end cannot be missed.
    connect(dialog, &QDialog::finished, this, [this] { guarded([this] { loadList(); }); });
    openModal(dialog);
}

void Tfspembayaranpersiswa::refreshSetting()
{
    openModal(new Tfrefreshsetting(m_context, this));
}

void Tfspembayaranpersiswa::updateDapur()
{
    openModal(new Tfupdatedapur(m_context, this));
}

} // namespace lumbara
