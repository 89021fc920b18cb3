/*
 * Takes workbook rows into a staging view, has the server give each an outcome in "hasil", and
 * lets the server place the accepted ones. openFile() and hapus() change the staged rows and run
 * check() in one transaction, then reload(); import() checks again, counts, asks and only then
 * places. The grid, the counts and the summary line all come from m_staged, so they are as fresh
 * as the last reload(). What differs from one kind of workbook to another (view, columns, SQL,
 * sequences) is taken from m_member.
 */
#include "people/importwindow.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/prompt.h"
#include "widgets/windowframe.h"
#include "widgets/workprogress.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

namespace {

// The reading was stopped while rows were being staged: the transaction gives them up.
struct StagingStopped
{
};

// The outcomes in the order they are counted and shown.
const char *const kOutcomes[]
    = {"Baru", "Sudah Ada", "Dibuat", "Didaftarkan", "Sudah Terdaftar", "Ditolak"};

} // namespace

ImportWindow::ImportWindow(WindowContext &context, const ImportMember &member, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_member(member)
    , m_staged(new Dataset(this))
{
    setObjectName(QLatin1String(member.form));
    setWindowTitle(member.title);
    resize(1000, 580);
    auto *frame = new WindowFrame(this, member.title, member.subtitle,
                                  themedIcon("document-open", QStyle::SP_DialogOpenButton));
    QVector<ColumnSpec> columns {{QStringLiteral("baris"), QStringLiteral("Baris")},
                                 {QStringLiteral("hasil"), QStringLiteral("Hasil")}};
    // The member's columns stand between the row number with its outcome and the reason, which
    // come from the staging view for each kind of workbook.
    columns += member.columns;
    columns.append({QStringLiteral("alasan"), QStringLiteral("Keterangan")});
    m_grid = new DataGrid(m_staged, columns, frame->body());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    m_summary = new QLabel(frame->body());
    m_summary->setObjectName(QStringLiteral("lblHasil"));
    auto *column = new QVBoxLayout(frame->body());
    column->addWidget(m_grid, 1);
    column->addWidget(m_summary);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnOpen = buttons->addButton("btnOpen", QStringLiteral("Open"), "document-open",
                                              QStyle::SP_DialogOpenButton);
    QPushButton *btnImport = buttons->addButton("btnImport", QStringLiteral("Import"),
                                                "document-open", QStyle::SP_ArrowDown);
    QPushButton *btnHapus = buttons->addButton("btnHapus", QStringLiteral("Hapus"), "edit-delete",
                                               QStyle::SP_TrashIcon);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnOpen, this, &ImportWindow::open);
    connectGuarded(btnImport, this, &ImportWindow::import);
    connectGuarded(btnHapus, this, &ImportWindow::hapus);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // Rows this session staged earlier are listed as soon as the window opens, so they can be
    // imported or removed without reading the workbook again.
    guarded([this] { reload(); });
}

// Sorting by "kode" after "baris" keeps rows with the same row number in a fixed order from one
// reload to the next.
void ImportWindow::reload()
{
    // The view shows this session's staged rows only.
    openQuery(*m_staged,
              QStringLiteral("select * from %1 order by baris, kode").arg(m_member.layout.view));
    // Comes after the query, because outcomeText() counts the rows m_staged holds at that moment.
    m_summary->setText(outcomeText());
}

// An outcome no row has is missing from the map, so callers read it with value(), which gives 0
// for a missing key.
QMap<QString, int> ImportWindow::outcomeCounts() const
{
    QMap<QString, int> counts;
    for (int r = 0; r < m_staged->recordCount(); ++r)
        ++counts[m_staged->valueAt(r, QStringLiteral("hasil")).toString()];
    return counts;
}

// Outcomes with no rows are left out, and one not listed in kOutcomes is counted but not shown.
// With 12 new rows and 3 refused the text is "Baru: 12    Ditolak: 3"; with nothing staged it is
// empty.
QString ImportWindow::outcomeText() const
{
    const QMap<QString, int> counts = outcomeCounts();
    QStringList parts;
    for (const char *outcome : kOutcomes) {
        const QString name = QString::fromUtf8(outcome);
        if (counts.value(name) > 0)
            parts << QStringLiteral("%1: %2").arg(name, QLocale().toString(counts.value(name)));
    }
    return parts.join(QStringLiteral("    "));
}

// The server writes the outcomes into the staged rows and the value returned is not used, so the
// grid shows them only after a reload().
void ImportWindow::check()
{
    const SessionContext &s = m_context.session();
    scalar(
        m_member.checkSql,
        {{QStringLiteral("sekolah"), s.kodesekolah}, {QStringLiteral("thn"), s.kodethnpelajaran}});
}

void ImportWindow::open()
{
    // The result is not needed here: openFile() itself reports a workbook it could not read.
    chooseImportWorkbook(this, [this](const QString &path) { openFile(path); });
}

// The workbook is read completely into memory before the database is touched, so a stop or a bad
// row during reading leaves the staged rows alone.
bool ImportWindow::openFile(const QString &path)
{
    WorkProgress progress(this, QStringLiteral("Membaca %1 ...").arg(QFileInfo(path).fileName()),
                          1000, WorkProgress::Stoppable);
    const ImportSheet sheet
        = readImportSheet(path, m_member.layout, [&](qint64 done, qint64 total) {
              // The bar counts in thousandths of the workbook: 300 done of 1200 gives 250. The
              // product is taken in 64 bits before it is narrowed, and a total of 0 shows 0
              // instead of dividing by it.
              progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
              return !progress.stopped();
          });
    if (sheet.stopped)
        return false;
    if (reportUnreadableWorkbook(sheet.failure, sheet.problems))
        return false;
    progress.setLabel(
        QStringLiteral("Menyimpan %1 baris ...").arg(QLocale().toString(sheet.rows.size())));
    // From here the bar counts rows instead of thousandths, so it gets a new total and starts
    // again at 0.
    progress.setTotal(int(sheet.rows.size()));
    progress.setValue(0);
    try {
        // The workbook takes the place of what this workstation staged before, whole or not at
        // all, and every row is looked at in the same transaction.
        runInTransaction([&] {
            // Must run before the new rows go in, as it empties the whole view of this session.
            execSql(QStringLiteral("delete from %1").arg(m_member.layout.view));
            stageImportRows(m_member.layout, sheet.rows, QSqlDatabase::database(),
                            [&](qsizetype done) {
                                progress.setValue(int(done));
                                // The callback returns nothing, so an exception is the way out of
                                // stageImportRows(). It has to leave runInTransaction() too, so
                                // that the delete above is undone with the inserts. A stop is
                                // noticed only between statements.
                                if (progress.stopped())
                                    throw StagingStopped();
                            });
            check();
        });
    } catch (const StagingStopped &) {
        reload();
        return false;
    }
    reload();
    return true;
}

void ImportWindow::hapus()
{
    // moveToSelectedRow() is tested last because it makes the highlighted row the current one,
    // which value() reads next.
    if (!m_staged->isOpen() || m_staged->isEmpty() || !m_grid->moveToSelectedRow())
        return;
    const qint64 kode = m_staged->value(QStringLiteral("kode")).toLongLong();
    runInTransaction([&] {
        execSql(QStringLiteral("delete from %1 where kode=:kode").arg(m_member.layout.view),
                {{QStringLiteral("kode"), kode}});
        // A row that repeated the one removed may be the first of its number now.
        check();
    });
    reload();
}

void ImportWindow::import()
{
    if (!m_staged->isOpen() || m_staged->isEmpty())
        return;
    // Looked at again: the school's students or teachers may have changed since "Open".
    check();
    reload();
    // Taken after the reload, so the question below shows the outcomes just worked out and not
    // those from "Open".
    const QMap<QString, int> counts = outcomeCounts();
    const int baru = counts.value(QStringLiteral("Baru"));
    const int ada = counts.value(QStringLiteral("Sudah Ada"));
    const int ditolak = counts.value(QStringLiteral("Ditolak"));
    const QLocale locale;
    if (baru + ada == 0) {
        prompt().information(QStringLiteral("Tidak Ada Baris Yang Dapat Diimport")
                             + (ditolak > 0 ? QStringLiteral("\n%1 baris ditolak: lihat kolom "
                                                             "Keterangan.")
                                                  .arg(locale.toString(ditolak))
                                            : QString()));
        return;
    }
    // Only new and known rows are to be placed: 8 "Baru", 2 "Sudah Ada" and 1 "Ditolak" ask about
    // 10 rows, and the progress box gets 10 as its total.
    if (!prompt().confirm(QStringLiteral("Import %1 baris?\nBaru: %2\nSudah Ada: %3\nDitolak "
                                         "(tidak diimport): %4")
                              .arg(locale.toString(baru + ada), locale.toString(baru),
                                   locale.toString(ada), locale.toString(ditolak))))
        return;
    // One copy serves the whole run, so each batch is placed with the same school and year.
    const SessionContext session = m_context.session();
    WorkProgress progress(this, m_member.title, baru + ada);
    runInTransaction(
        [&] {
            // The sequences are moved on before the first row is placed, so that a new row does
            // not draw a key already in use.
            for (const QString &table : std::as_const(m_member.sequences))
                syncKeySequence(table);
            placeStagedRows(m_member.placeSql, session, progress);
        },
        [this] { reload(); });
    reload();
    prompt().information(QStringLiteral("Import Selesai\n") + outcomeText());
}

} // namespace lumbara
