#include "attendance/fimportdataguru.h"

#include "attendance/teacherimport.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "students/importsheet.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/windowframe.h"
#include "widgets/workprogress.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

Tfimportdataguru::Tfimportdataguru(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_staged(new Dataset(this))
{
    setObjectName(QStringLiteral("fimportdataguru"));
    setWindowTitle(QStringLiteral("Import Data Guru"));
    resize(900, 520);
    auto *frame = new WindowFrame(this, QStringLiteral("Import Data Guru"),
                                  QStringLiteral("Untuk Memasukkan Data Guru Dari File Excel"),
                                  themedIcon("document-import", QStyle::SP_DialogOpenButton));
    m_grid = new DataGrid(
        m_staged,
        {{QStringLiteral("nip"), QStringLiteral("NIP/ID Guru")},
         {QStringLiteral("nuptk"), QStringLiteral("NUPTK")},
         {QStringLiteral("nama"), QStringLiteral("Nama")},
         {QStringLiteral("tmp_lahir"), QStringLiteral("TTL|Tmp Lahir")},
         {QStringLiteral("tgl_lahir"), QStringLiteral("TTL|Tgl Lahir"), DisplayFormat::ShortDate},
         {QStringLiteral("alamat"), QStringLiteral("Alamat")}},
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
    connectGuarded(btnOpen, this, &Tfimportdataguru::open);
    connectGuarded(btnImport, this, &Tfimportdataguru::import);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    guarded([this] { reload(); });
}

void Tfimportdataguru::reload()
{
    // The view shows this session's staged rows only.
    openQuery(*m_staged, QStringLiteral("select * from timportguru order by baris, kode"));
}

void Tfimportdataguru::open()
{
    chooseImportWorkbook(this, [this](const QString &path) { openFile(path); });
}

bool Tfimportdataguru::openFile(const QString &path)
{
    const TeacherWorkbook workbook = readTeacherWorkbook(path);
    if (reportUnreadableWorkbook(workbook.failure, workbook.problems))
        return false;
    stageTeachers(workbook.rows);
    reload();
    return true;
}

void Tfimportdataguru::import()
{
    if (!m_staged->isOpen() || m_staged->isEmpty())
        return;
    const SessionContext session = m_context.session();
    WorkProgress progress(this, QStringLiteral("Import Data Guru"), m_staged->recordCount());
    runInTransaction(
        [&] {
            // Teachers written elsewhere with keys of their own are passed first.
            syncKeySequence(QStringLiteral("tguru"));
            placeStagedRows(
                QStringLiteral("select func_inputguru_from_import(:sekolah, :thn, :batas)"),
                session, progress);
            // The function leaves none of this session's rows; nothing of another's goes.
            execSql(QStringLiteral("delete from timportguru"));
        },
        [this] { reload(); });
    reload();
}

} // namespace lumbara
