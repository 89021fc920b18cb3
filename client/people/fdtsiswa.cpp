/*
 * Lets the user search for a student and hands the chosen one to a callback, and gives cashier
 * windows a barcode box that opens this picker. Every search refills the one dataset the grid
 * shows, beginning with a search in the constructor. The button, a double click and Enter all end
 * in ok(), which closes the dialog and then runs the hand-over. The barcode box reports through
 * two signals, one for a code entered and one for a student picked.
 */
#include "people/fdtsiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbara {

Tfdtsiswa::Tfdtsiswa(WindowContext &context, StudentHandOver handOver, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_handOver(std::move(handOver))
    , m_list(new Dataset(this))
{
    setObjectName(QStringLiteral("fdtsiswa"));
    setWindowTitle(QStringLiteral("Daftar Siswa"));
    resize(560, 480);
    auto *frame
        = new WindowFrame(this, QStringLiteral("Daftar Siswa"), QStringLiteral("Daftar Siswa"),
                          themedIcon("system-users", QStyle::SP_DirHomeIcon));

    QWidget *body = frame->body();
    auto *searchRow = new SearchRow(body, QStringLiteral("No. Induk/Nama Siswa :"));
    m_search = searchRow->box();

    m_grid = new DataGrid(m_list,
                          {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                           {QStringLiteral("nama"), QStringLiteral("Nama")},
                           {QStringLiteral("skelas"), QStringLiteral("Kelas")}},
                          body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    // The grid receives key presses while it has the focus, so Enter can only be caught by
    // filtering its events.
    m_grid->installEventFilter(this);

    auto *column = new QVBoxLayout(body);
    column->addLayout(searchRow);
    column->addWidget(m_grid, 1);

    QPushButton *btnOk = frame->buttons()->addButton("btnOk", QStringLiteral("Ok"), "dialog-ok",
                                                     QStyle::SP_DialogOkButton);
    QPushButton *btnBatal = frame->buttons()->addRightButton(
        "btnBatal", QStringLiteral("Batal"), "process-stop", QStyle::SP_DialogCancelButton);

    searchRow->onSearch(this, &Tfdtsiswa::search);
    connectGuarded(btnOk, this, &Tfdtsiswa::ok);
    connectGuarded(m_grid, &DataGrid::rowActivated, this, &Tfdtsiswa::ok);
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);

    m_search->setFocus();
    // Comes last because search() reads m_search, set above. The box is still empty, so the first
    // list is opened without a search text.
    guarded([this] { search(); });
}

// Nothing is returned: the choice arrives through handOver alone, and a cancelled picker does not
// call it.
void Tfdtsiswa::pick(WindowContext &context, QWidget *parent, StudentHandOver handOver)
{
    openModal(new Tfdtsiswa(context, std::move(handOver), parent));
}

void Tfdtsiswa::search()
{
    openStudentSearch(*m_list, StudentView::Daftar, m_context.session(), m_search->text());
}

// Copies the current row's values before the dialog closes. With an empty list the hand-over still
// runs, with a student not filled from any row, so openers must be ready for that.
void Tfdtsiswa::ok()
{
    PickedStudent student;
    if (m_list->isOpen() && !m_list->isEmpty()) {
        student.barcode = m_list->value(QStringLiteral("barcode")).toString();
        student.kode = m_list->value(QStringLiteral("kode")).toLongLong();
        student.kodesiswa = m_list->value(QStringLiteral("kodesiswa")).toLongLong();
    }
    // Closed first, so that a window the hand-over opens is not stacked on the picker; the
    // picker is only deleted later, but the hand-over is held here all the same.
    const StudentHandOver handOver = m_handOver;
    accept();
    // Calling an empty std::function would throw, so a picker opened without a hand-over just
    // closes.
    if (handOver)
        handOver(student);
}

bool Tfdtsiswa::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the list chooses, as a double click does.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { ok(); });
            // Stops the event here; passed on, the same key press could also reach the dialog's
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

StudentCardBox::StudentCardBox(WindowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_edit(new QLineEdit(this))
    , m_pick(findButton(this))
{
    m_edit->setObjectName(QStringLiteral("edBarcode"));
    m_edit->setMaxLength(75);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_pick);
    // Focus given to the whole widget goes to the edit, so a window can treat this box as a single
    // field.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit barcodeEntered(barcode()); });
    connect(m_pick, &QToolButton::clicked, this, [this] {
        Tfdtsiswa::pick(m_context, window(),
                        [box = QPointer<StudentCardBox>(this)](const PickedStudent &student) {
                            // The box may be destroyed while the picker is open; the QPointer is
                            // null then and the choice is dropped.
                            if (!box)
                                return;
                            // Set before the signal, so a slot that calls barcode() reads the new
                            // code. setText() does not emit returnPressed, so a pick does not also
                            // send barcodeEntered.
                            box->m_edit->setText(student.barcode);
                            emit box->picked(student);
                        });
    });
}

QString StudentCardBox::barcode() const
{
    return m_edit->text().trimmed();
}

} // namespace lumbara
