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
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumbara {

namespace {
// Enrolments moved per statement, between two steps of the progress box.
constexpr int kRunBatch = 200;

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
    m_list->setTableName(QStringLiteral("tperiode"));
    m_frame = new WindowFrame(this, QStringLiteral("Naik Kelas"),
                              QStringLiteral("Untuk Proses Naik Kelas"),
                              themedIcon("go-up", QStyle::SP_ArrowUp));
    m_frame->addPage();
    m_frame->addPage();
    Dataset *classes = context.lists().adosettingkelas;
    const QVector<ColumnSpec> columns {
        {QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
        {QStringLiteral("nama"), QStringLiteral("Nama")},
        {QStringLiteral("ispilih"), QStringLiteral("Pilih"), DisplayFormat::Check, true}};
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
    QPushButton *btnNaik = first->addButton("btnNaikKelas", QStringLiteral("Proses Naik Kelas"),
                                            "go-up", QStyle::SP_ArrowUp);
    QPushButton *btnAlumni = first->addButton("btnAlumni", QStringLiteral("Proses Alumni"),
                                              "go-last", QStyle::SP_ArrowRight);
    QPushButton *btnKeluar = first->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnOk, this, &Tfnaikkelas::ok);
    connectGuarded(btnNaik, this, &Tfnaikkelas::prosesNaikKelas);
    connectGuarded(btnAlumni, this, &Tfnaikkelas::prosesAlumni);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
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
        openQuery(*classes,
                  QStringLiteral("select * from qrkelas where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  {{QStringLiteral("sekolah"), context.session().kodesekolah}});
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

void Tfnaikkelas::ok()
{
    const QVariant kelas = m_classBox->currentKey();
    if (!kelas.isValid())
        return;
    loadList(QStringLiteral("p.isaktif and not p.ispost"), kelas.toLongLong());
}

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

int Tfnaikkelas::run(qint64 year, qint64 newClass, bool alumni)
{
    QList<qint64> keys;
    for (int r = 0; r < m_list->recordCount(); ++r)
        keys << m_list->valueAt(r, QStringLiteral("kode")).toLongLong();
    const SessionContext session = m_context.session();
    WorkProgress progress(this, QStringLiteral("Proses Naik Kelas"), int(keys.size()));
    int moved = 0;
    runInTransaction(
        [&] {
            moved = 0;
            syncKeySequence(QStringLiteral("tperiode"));
            for (qsizetype start = 0; start < keys.size(); start += kRunBatch) {
                // Marked first, under the rows' locks: an enrolment that another run marked
                // meanwhile is not moved twice, and a student keeps one enrolment a year.
                QSqlQuery q(QSqlDatabase::database());
                runStatement(
                    q,
                    QStringLiteral(
                        "with moved as (update tperiode set ispost=true "
                        "where kode=any(cast(:keys as bigint[])) and isaktif and ispilih and "
                        "not ispost and kodesekolah=:sekolah and kodethnpelajaran=:thnlama "
                        "returning kode, kodesiswa, kodeskelas) "
                        "insert into tperiode (kode, kodesekolah, kodethnpelajaran, kodesiswa, "
                        "kodeskelas, isaktif, isalumni) "
                        "select nextval('tperiode_kode_seq'), :sekolah, :thn, kodesiswa, "
                        "coalesce(cast(:kelas as bigint), kodeskelas), :aktif, :alumni "
                        "from moved order by kode "
                        "on conflict (kodesiswa, kodethnpelajaran, kodesekolah) do nothing"),
                    {{QStringLiteral("keys"), keyArray(keys.mid(start, kRunBatch))},
                     {QStringLiteral("sekolah"), session.kodesekolah},
                     {QStringLiteral("thnlama"), session.kodethnpelajaran},
                     {QStringLiteral("thn"), year},
                     {QStringLiteral("kelas"),
                      alumni ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(newClass)},
                     {QStringLiteral("aktif"), !alumni},
                     {QStringLiteral("alumni"), alumni}});
                moved += q.numRowsAffected();
                progress.setValue(int(qMin(keys.size(), start + kRunBatch)));
            }
        },
        [this] { m_list->refresh(); });
    return moved;
}

void Tfnaikkelas::post()
{
    const bool alumni = page() == Graduation;
    const QVariant year = yearBox(alumni ? Graduation : Promotion)->currentKey();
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
    if (year.toLongLong() == m_context.session().kodethnpelajaran)
        return;
    run(year.toLongLong(), newClass.toLongLong(), alumni);
    if (!alumni)
        prompt().information(QStringLiteral("Periode Sip"));
    showPage(Selection);
    m_classBox->setCurrentIndex(-1);
    loadList(QStringLiteral("p.isaktif and p.ispilih and not p.ispost"),
             m_context.lists().adosettingkelas->value(QStringLiteral("kode")).toLongLong());
}

void Tfnaikkelas::batal()
{
    showPage(Selection);
    loadList(QStringLiteral("p.isaktif"),
             m_context.lists().adosettingkelas->value(QStringLiteral("kode")).toLongLong());
}

} // namespace lumbara
