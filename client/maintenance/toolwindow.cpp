/*
 * Builds the dialog around a command-line tool run and shows the tool's output as it arrives. A
 * derived window calls runTool(), which locks the buttons, passes arguments, folder and password
 * to the runner, and unlocks the buttons once the run is over. Meanwhile the runner hands its
 * chunks to appendOutput(), while appendLine() adds the window's own text; the two share
 * m_lineEnded to keep both kinds of text on separate lines. The file dialog only fills in the path
 * and starts nothing.
 */
#include "maintenance/toolwindow.h"

#include "context/windowcontext.h"
#include "widgets/icons.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace lumbara {

// Only "Keluar" is connected here. "Browse" and the action button get no handler, so the derived
// window has to connect them.
DatabaseToolWindow::DatabaseToolWindow(WindowContext &context, const char *form,
                                       const QString &title, const QString &subtitle,
                                       const char *actionName, const QString &action,
                                       QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QString::fromLatin1(form));
    setWindowTitle(title);
    auto *frame = new WindowFrame(this, title, subtitle,
                                  themedIcon("drive-harddisk", QStyle::SP_DriveHDIcon));
    auto *body = new QVBoxLayout(frame->body());
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Lokasi Database :"), frame->body()));
    m_location = new QLineEdit(frame->body());
    m_location->setObjectName(QStringLiteral("edLokasi"));
    m_location->setReadOnly(true);
    m_location->setMinimumWidth(360);
    row->addWidget(m_location, 1);
    m_browse = new QPushButton(QStringLiteral("Browse"), frame->body());
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_browse->setIcon(themedIcon("folder-open", QStyle::SP_DirOpenIcon));
    row->addWidget(m_browse);
    body->addLayout(row);
    m_output = new QPlainTextEdit(frame->body());
    m_output->setObjectName(QStringLiteral("memo"));
    m_output->setReadOnly(true);
    // A bar that appeared only when needed would narrow the text area and rewrap the lines in the
    // middle of a run.
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_output->setMinimumSize(520, 260);
    body->addWidget(m_output, 1);

    m_action = frame->buttons()->addButton(actionName, action, "system-run",
                                           QStyle::SP_DialogApplyButton);
    m_exit = frame->buttons()->addRightButton("btnKeluar", QStringLiteral("Keluar"),
                                              "application-exit", QStyle::SP_DialogCloseButton);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::close);
    // The box is empty whenever the window opens.
    m_output->clear();
}

// Esc reaches a dialog here without a close event, so the running check is needed both here and in
// closeEvent().
void DatabaseToolWindow::reject()
{
    if (!m_runner.isRunning())
        QDialog::reject();
}

void DatabaseToolWindow::closeEvent(QCloseEvent *event)
{
    if (m_runner.isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QStringList DatabaseToolWindow::serverArguments() const
{
    const ServerSettings s = m_context.server();
    // Each option and its value are separate list items, such as "-p" and "5432", so a user name
    // with a space needs no quoting. The password is left out; runTool() passes it on its own.
    return {QStringLiteral("-h"), s.host, QStringLiteral("-p"), s.port,
            QStringLiteral("-U"), s.user};
}

bool DatabaseToolWindow::runTool(const QString &tool, const QStringList &arguments)
{
    // The runner spins an event loop while it waits. With the buttons still enabled, a click could
    // start a second run inside the first.
    setRunning(true);
    const bool ok
        = m_runner.run(tool, arguments, m_context.exeFolder(), m_context.server().password,
                       [this](const QString &chunk) { appendOutput(chunk); });
    setRunning(false);
    return ok;
}

// Chunks are cut by size, not by line, so they are joined as they come: "sav" and "ing" give
// "saving". Only the first chunk after appendLine() opens a new block, because the flag is cleared
// at once.
void DatabaseToolWindow::appendOutput(const QString &chunk)
{
    // A cursor of its own, set to the end: the box's visible cursor may stand wherever the user
    // last clicked.
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    // A tool run after a line of the window's own starts below it.
    if (m_lineEnded && !m_output->document()->isEmpty())
        cursor.insertBlock();
    m_lineEnded = false;
    cursor.insertText(chunk);
    m_output->moveCursor(QTextCursor::End);
    m_output->ensureCursorVisible();
    // The runner may deliver many chunks in a row without returning to its event loop, so the box
    // is repainted here. User input stays queued until later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void DatabaseToolWindow::appendLine(const QString &line)
{
    m_output->appendPlainText(line);
    m_lineEnded = true;
    m_output->moveCursor(QTextCursor::End);
    m_output->ensureCursorVisible();
}

void DatabaseToolWindow::setRunning(bool running)
{
    m_browse->setEnabled(!running);
    m_action->setEnabled(!running);
    m_exit->setEnabled(!running);
}

void DatabaseToolWindow::openFileDialog(bool save, const QString &proposed)
{
    auto *dialog = new QFileDialog(this, windowTitle());
    dialog->setObjectName(QStringLiteral("dlgFile"));
    // Qt's own dialog: the same everywhere, and a test can answer it offscreen.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Backup File (*.backup)"));
    dialog->setDefaultSuffix(QStringLiteral("backup"));
    dialog->setDirectory(m_context.exeFolder());
    // A proposed path replaces the program folder as the starting point; without one the dialog
    // opens in the program folder with no file chosen.
    if (!proposed.isEmpty()) {
        dialog->setDirectory(QFileInfo(proposed).absolutePath());
        dialog->selectFile(proposed);
    }
    // Cancelling emits no fileSelected, so the path chosen earlier stays in place.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &file) { m_location->setText(QDir::toNativeSeparators(file)); });
    openModal(dialog);
}

} // namespace lumbara
