#include "students/fimportdatasiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "students/importsheet.h"
#include "students/studentimport.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/windowframe.h"
#include "widgets/workprogress.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tfimportdatasiswa::Tfimportdatasiswa(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_staged(new Dataset(this))
{
    setObjectName(QStringLiteral("fimportdatasiswa"));
    setWindowTitle(QStringLiteral("Import Data Siswa"));
    resize(980, 560);
    auto *frame = new WindowFrame(this, QStringLiteral("Import Data Siswa"),
                                  QStringLiteral("Untuk Memasukkan Data Siswa Dari File Excel"),
                                  themedIcon("document-import", QStyle::SP_DialogOpenButton));
    m_grid = new DataGrid(
        m_staged,
        {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
         {QStringLiteral("nisn"), QStringLiteral("NISN")},
         {QStringLiteral("nama"), QStringLiteral("Nama")},
         {QStringLiteral("tmp_lahir"), QStringLiteral("TTL|Tmp Lahir")},
         {QStringLiteral("tgl_lahir"), QStringLiteral("TTL|Tgl Lahir"), DisplayFormat::ShortDate},
         {QStringLiteral("alamat"), QStringLiteral("Alamat")},
         {QStringLiteral("wali"), QStringLiteral("Nama Wali")},
         {QStringLiteral("nohpwali"), QStringLiteral("No. HP Wali")},
         {QStringLiteral("kelas"), QStringLiteral("Kelas")}},
        frame->body());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *column = new QVBoxLayout(frame->body());
    column->addWidget(m_grid, 1);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnOpen = buttons->addButton("btnOpen", QStringLiteral("Open"), "document-open",
                                              QStyle::SP_DialogOpenButton);
    QPushButton *btnImport = buttons->addButton("btnImport", QStringLiteral("Import"),
                                                "document-import", QStyle::SP_ArrowDown);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnOpen, this, &Tfimportdatasiswa::open);
    connectGuarded(btnImport, this, &Tfimportdatasiswa::import);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    guarded([this] { reload(); });
}

void Tfimportdatasiswa::reload()
{
    // The view shows this session's staged rows only.
    openQuery(*m_staged, QStringLiteral("select * from timportsiswa order by baris, kode"));
}

void Tfimportdatasiswa::open()
{
    chooseImportWorkbook(this, [this](const QString &path) { openFile(path); });
}

bool Tfimportdatasiswa::openFile(const QString &path)
{
    const StudentWorkbook workbook = readStudentWorkbook(path);
    if (reportUnreadableWorkbook(workbook.failure, workbook.problems))
        return false;
    stageStudents(workbook.rows);
    reload();
    return true;
}

void Tfimportdatasiswa::import()
{
    if (!m_staged->isOpen() || m_staged->isEmpty())
        return;
    const SessionContext session = m_context.session();
    const int total = m_staged->recordCount();
    WorkProgress progress(this, QStringLiteral("Import Data Siswa"), total);
    runInTransaction(
        [&] {
            // Keys written elsewhere with keys of their own are passed first.
            syncKeySequence(QStringLiteral("tsiswa"));
            syncKeySequence(QStringLiteral("tperiode"));
            syncKeySequence(QStringLiteral("tspembayaranpersiswa"));
            placeStagedRows(
                QStringLiteral("select func_inputsiswa_from_import(:sekolah, :thn, :batas)"),
                session, progress);
        },
        [this] { reload(); });
    reload();
}

} // namespace lumbara
