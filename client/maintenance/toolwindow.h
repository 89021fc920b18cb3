#pragma once

#include "maintenance/toolrunner.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumbara {

class WindowContext;
class WindowFrame;

// The design "Backup Database" and "Restore Database" share: the file path with "Browse", the
// tool's output as it arrives, the action button and "Keluar". While a tool runs every button
// is disabled and the window cannot be closed, so the run always ends in its closing line.
class DatabaseToolWindow : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *location() const { return m_location; }
    QPlainTextEdit *output() const { return m_output; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *exitButton() const { return m_exit; }
    ToolRunner &runner() { return m_runner; }

    void reject() override;

protected:
    DatabaseToolWindow(WindowContext &context, const char *form, const QString &title,
                       const QString &subtitle, const char *actionName, const QString &action,
                       QWidget *parent);

    void closeEvent(QCloseEvent *event) override;

    // Runs one tool with the session's server and password; its output goes to the box.
    bool runTool(const QString &tool, const QStringList &arguments);
    // The connection options every tool takes: server, port, user.
    QStringList serverArguments() const;
    // Appends a line of the window's own (a closing line, or a note between two tools) below
    // the tool's output; the output of a tool run after it starts on a line of its own.
    void appendLine(const QString &line);
    // Appends a piece of the tool's output as it came, without a separator.
    void appendOutput(const QString &chunk);
    void setRunning(bool running);

    // The file dialog of "Browse", opened through openModal so that tests can answer it.
    void openFileDialog(bool save, const QString &proposed);

    WindowContext &m_context;

private:
    QLineEdit *m_location;
    QPlainTextEdit *m_output;
    QPushButton *m_browse;
    QPushButton *m_action;
    QPushButton *m_exit;
    ToolRunner m_runner;
    // The box ends with a line of the window's own.
    bool m_lineEnded = false;
};

} // namespace lumbara
