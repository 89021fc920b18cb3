/*
 * Moves the ticked enrolments of a class into another academic year, in three steps over one
 * shared list. On the first page ok() lists a class and the ticks are stored in tperiode.ispilih;
 * starting a process reloads the list from those stored ticks and turns to the promotion or
 * graduation page; post() checks the target, asks, and lets run() send the listed keys to the
 * server in batches within one transaction. Since the three grids show the same dataset, a reload
 * shows on each page, and what is listed at the moment of post() is what gets processed.
 */
#include "students/fnaikkelas.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"
#include "widgets/workprogress.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumbara {

namespace {
// Enrolments moved per statement, between two steps of the progress box.
constexpr int kRunBatch = 200;

// Writes the keys as a PostgreSQL array literal for a cast to bigint[]: 5, 8 and 13 become
// {5,8,13}, and an empty list becomes {}. Only numbers go in, so nothing needs quoting.
QString keyArray(const QList<qint64> &keys)
{
    QStringList texts;
    texts.reserve(keys.size());
    for (const qint64 k : keys)
        texts << QString::number(k);
    return u'{' + texts.join(u',') + u'}';
}
} // namespace

Tfnaikkelas::Tfnaikkelas(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_list(new Dataset(this))
    , m_years(new Dataset(this))
{
    setObjectName(QStringLiteral("fnaikkelas"));
    setWindowTitle(QStringLiteral("Naik Kelas"));
    resize(640, 560);
    // The list's query joins two sources; ispilih, the column that is ticked, belongs to tperiode.
    m_list->setTableName(QStringLiteral("tperiode"));
    m_frame = new WindowFrame(this, QStringLiteral("Naik Kelas"),
                              QStringLiteral("Untuk Proses Naik Kelas"),
                              themedIcon("go-up", QStyle::SP_ArrowUp));
    // Together with the page the frame starts with, these make the three that Page numbers from 0.
    m_frame->addPage();
    m_frame->addPage();
    Dataset *classes = context.lists().adosettingkelas;
    const QVector<ColumnSpec> columns {
        {QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
        {QStringLiteral("nama"), QStringLiteral("Nama")},
        {QStringLiteral("ispilih"), QStringLiteral("Pilih"), DisplayFormat::Check, true}};
    // p runs through the values of Page. Selection gets a class box, Graduation a year box and
    // Promotion both, so each pointer to a box is set in exactly one pass.
    for (int p = 0; p < 3; ++p) {
        QWidget *body = m_frame->body(p);
        auto *form = new QFormLayout;
        if (p != Selection) {
            auto *year = new LookupCombo(m_years, QStringLiteral("thnpelajaran"), body);
            year->setObjectName(QStringLiteral("cbThnPelajaran"));
            form->addRow(QStringLiteral("Thn Pelajaran :"), year);
            (p == Promotion ? m_yearPromotion : m_yearGraduation) = year;
        }
        if (p != Graduation) {
            auto *kelas = new LookupCombo(classes, QStringLiteral("skelas"), body);
            kelas->setObjectName(QStringLiteral("cbKelas"));
            kelas->setMinimumWidth(220);
            form->addRow(QStringLiteral("Kelas :"), kelas);
            (p == Selection ? m_classBox : m_newClassBox) = kelas;
        }
        m_grids[p] = new DataGrid(m_list, columns, body);
        m_grids[p]->setObjectName(QStringLiteral("grid"));
        m_grids[p]->setFitColumnsToContents(true);
        auto *column = new QVBoxLayout(body);
        column->addLayout(form);
        column->addWidget(m_grids[p], 1);
    }

    ButtonRow *first = m_frame->buttons(Selection);
    QPushButton *btnOk
        = first->addButton("btnOk", QStringLiteral("Ok"), "dialog-ok", QStyle::SP_DialogOkButton);
    QPushButton *btnSemua = first->addButton("btnPilihSemua", QStringLiteral("Pilih Semua"),
                                             "edit-select-all", QStyle::SP_DialogApplyButton);
    QPushButton *btnNaik = first->addButton("btnNaikKelas", QStringLiteral("Proses Naik Kelas"),
                                            "go-up", QStyle::SP_ArrowUp);
    QPushButton *btnAlumni = first->addButton("btnAlumni", QStringLiteral("Proses Alumni"),
                                              "go-last", QStyle::SP_ArrowRight);
    QPushButton *btnKeluar = first->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnOk, this, &Tfnaikkelas::ok);
    connectGuarded(btnSemua, this, &Tfnaikkelas::pilihSemua);
    connectGuarded(btnNaik, this, &Tfnaikkelas::prosesNaikKelas);
    connectGuarded(btnAlumni, this, &Tfnaikkelas::prosesAlumni);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    // Both process pages use the same two slots; post() finds out from page() which process it is
    // to run.
    for (const Page p : {Promotion, Graduation}) {
        QPushButton *btnPost = m_frame->buttons(p)->addButton(
            "btnPost", QStringLiteral("Post"), "document-save", QStyle::SP_DialogSaveButton);
        QPushButton *btnBatal = m_frame->buttons(p)->addRightButton(
            "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);
        m_frame->addCancelButton(btnBatal);
        connectGuarded(btnPost, this, &Tfnaikkelas::post);
        connectGuarded(btnBatal, this, &Tfnaikkelas::batal);
    }

    guarded([&] {
        openQuery(*m_years, QStringLiteral("select * from tmthnpelajaran order by kode"));
        openSchoolClasses(*classes, context.session().kodesekolah);
    });
    showPage(Selection);
}

int Tfnaikkelas::page() const
{
    return m_frame->page();
}

void Tfnaikkelas::showPage(Page page)
{
    m_frame->setPage(page);
}

// The condition is placed right after "where" and is followed by "and", so it must not be empty,
// and one with an "or" at its top level would need parentheses. The join goes by enrolment key and
// leaves out an enrolment that the view does not have.
void Tfnaikkelas::loadList(const QString &condition, qint64 kodeskelas)
{
    const SessionContext &s = m_context.session();
    // The condition is one of this window's constants.
    openQuery(*m_list,
              QStringLiteral("select p.*, d.noinduk, d.nama from tperiode p "
                             "join qrdaftarsiswa d on d.kode=p.kode where ")
                  + condition
                  + QStringLiteral(" and p.kodesekolah=:sekolah and p.kodethnpelajaran=:thn "
                                   "and p.kodeskelas=:kelas order by d.noinduk, p.kode"),
              {{QStringLiteral("sekolah"), s.kodesekolah},
               {QStringLiteral("thn"), s.kodethnpelajaran},
               {QStringLiteral("kelas"), kodeskelas}});
}

// Lists ticked and unticked students alike, so that ticks can still be changed. Without a chosen
// class the earlier list stays.
void Tfnaikkelas::ok()
{
    const QVariant kelas = m_classBox->currentKey();
    if (!kelas.isValid())
        return;
    loadList(QStringLiteral("p.isaktif and not p.ispost"), kelas.toLongLong());
}

void Tfnaikkelas::pilihSemua()
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    // Every listed student at once, or none when all were ticked already.
    bool all = true;
    QStringList keys;
    // The loop runs to the end even when an unticked row has settled the answer, because the keys
    // of the later rows are needed too.
    for (int r = 0; r < m_list->recordCount(); ++r) {
        all = all && m_list->valueAt(r, QStringLiteral("ispilih")).toBool();
        keys << QString::number(m_list->valueAt(r, QStringLiteral("kode")).toLongLong());
    }
    // With ticks yes, no, yes, all is false and :pilih true, so the three get ticked; a second
    // press finds all true and clears them. The keys limit this to the rows listed.
    execSql(QStringLiteral("update tperiode set ispilih=:pilih "
                           "where kode = any(cast(:keys as bigint[]))"),
            {{QStringLiteral("pilih"), !all},
             {QStringLiteral("keys"), QStringLiteral("{%1}").arg(keys.join(u','))}});
    m_list->refresh();
}

// Turns the selection into the batch to process: the reload keeps the ticked enrolments alone, and
// run() later takes its keys from that list. The ticks are read from the table, so one not yet
// stored there would not count.
void Tfnaikkelas::startProcess(Page page)
{
    // Per-student payment settings are written with keys of their own elsewhere: their
    // sequence is moved past them before enrolments are added.
    syncKeySequence(QStringLiteral("tspembayaranpersiswa"));
    m_listedClass = m_context.lists().adosettingkelas->value(QStringLiteral("kode")).toLongLong();
    showPage(page);
    loadList(QStringLiteral("p.isaktif and p.ispilih and not p.ispost"), m_listedClass);
}

void Tfnaikkelas::prosesNaikKelas()
{
    startProcess(Promotion);
}

void Tfnaikkelas::prosesAlumni()
{
    startProcess(Graduation);
}

Tfnaikkelas::RunResult Tfnaikkelas::run(qint64 year, const QVariant &newClass, bool alumni)
{
    QList<qint64> keys;
    for (int r = 0; r < m_list->recordCount(); ++r)
        keys << m_list->valueAt(r, QStringLiteral("kode")).toLongLong();
    const SessionContext session = m_context.session();
    WorkProgress progress(this, QStringLiteral("Proses Naik Kelas"), int(keys.size()));
    RunResult result;
    runInTransaction(
        [&] {
            // Cleared inside the block, so that a repeated run of it would not add to the counts
            // of the one before.
            result = {};
            syncKeySequence(QStringLiteral("tperiode"));
            // With 450 keys start takes 0, 200 and 400 and the statements carry 200, 200 and 50
            // keys; mid() shortens the last one and qMin() holds the progress at 450, not 600.
            for (qsizetype start = 0; start < keys.size(); start += kRunBatch) {
                // The server checks the year and the class, takes the rows' locks and marks
                // only the enrolments it moved: one that another run moved meanwhile is not
                // moved twice, and a student already enrolled in the target year is reported.
                QSqlQuery q(QSqlDatabase::database());
                // For alumni the class goes as a null of type bigint. The left join keeps an
                // answer whose enrolment is missing from the view, so it is still counted.
                runStatement(
                    q,
                    QStringLiteral("select hasil, d.noinduk, d.nama from func_naik_kelas("
                                   ":sekolah, :thnlama, :thn, cast(:kelas as bigint), :alumni, "
                                   "cast(:keys as bigint[])) r "
                                   "left join qrdaftarsiswa d on d.kode=r.kodeperiode "
                                   "order by d.noinduk, r.kodeperiode"),
                    {{QStringLiteral("keys"), keyArray(keys.mid(start, kRunBatch))},
                     {QStringLiteral("sekolah"), session.kodesekolah},
                     {QStringLiteral("thnlama"), session.kodethnpelajaran},
                     {QStringLiteral("thn"), year},
                     {QStringLiteral("kelas"),
                      alumni || !newClass.isValid() ? QVariant(QMetaType(QMetaType::LongLong))
                                                    : newClass},
                     {QStringLiteral("alumni"), alumni}});
                while (q.next()) {
                    // An answer other than dipindah is taken as already enrolled and remembered as
                    // number and name for the message in post().
                    if (q.value(0).toString() == QLatin1String("dipindah"))
                        ++result.moved;
                    else
                        result.enrolled << q.value(1).toString() + u' ' + q.value(2).toString();
                }
                progress.setValue(int(qMin(keys.size(), start + kRunBatch)));
            }
        },
        [this] { m_list->refresh(); });
    return result;
}

void Tfnaikkelas::post()
{
    const bool alumni = page() == Graduation;
    // The local variable hides the method of the same name from its own initialiser on, so this->
    // is required.
    LookupCombo *yearBox = this->yearBox(alumni ? Graduation : Promotion);
    const QVariant year = yearBox->currentKey();
    if (!year.isValid()) {
        prompt().warning(QStringLiteral("Pilih Dahulu Thn Pelajaran"));
        return;
    }
    QVariant newClass;
    if (!alumni) {
        newClass = m_newClassBox->currentKey();
        if (!newClass.isValid()) {
            prompt().warning(QStringLiteral("Pilih Dahulu Kelas Baru"));
            return;
        }
    }
    const int listed = m_list->recordCount();
    if (listed > 0) {
        // The two texts go into one arg() call, so a %2 inside a class name would not be taken for
        // a placeholder; for the same reason the count is filled in before the target in the
        // question below.
        const QString target = alumni
            ? QStringLiteral("alumni Thn Pelajaran %1").arg(yearBox->currentText())
            : QStringLiteral("kelas %1 Thn Pelajaran %2")
                  .arg(m_newClassBox->currentText(), yearBox->currentText());
        if (!prompt().confirm(
                QStringLiteral("Proses %1 siswa menjadi %2?").arg(listed).arg(target)))
            return;
    }
    const RunResult result = run(year.toLongLong(), newClass, alumni);
    if (!result.enrolled.isEmpty())
        prompt().warning(QStringLiteral("%1 siswa sudah terdaftar di Thn Pelajaran tujuan dan "
                                        "tidak diproses:\n%2")
                             .arg(result.enrolled.size())
                             .arg(result.enrolled.join(u'\n')));
    if (!alumni)
        prompt().information(QStringLiteral("Periode Sip"));
    showPage(Selection);
    m_classBox->setCurrentIndex(-1);
    loadList(QStringLiteral("p.isaktif and p.ispilih and not p.ispost"),
             m_context.lists().adosettingkelas->value(QStringLiteral("kode")).toLongLong());
}

void Tfnaikkelas::batal()
{
    // Going back needs no undoing: the ticks stay stored in tperiode, and nothing is moved before
    // post().
    showPage(Selection);
    loadList(QStringLiteral("p.isaktif"),
             m_context.lists().adosettingkelas->value(QStringLiteral("kode")).toLongLong());
}

} // namespace lumbara
