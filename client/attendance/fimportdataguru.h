#pragma once

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;

// "Import Data Guru": stages the teachers of a workbook (.xls or .xlsx) for this session and
// turns every staged row into a teacher of the session's school, in one transaction.
class Tfimportdataguru : public QDialog
{
    Q_OBJECT
public:
    explicit Tfimportdataguru(WindowContext &context, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    Dataset *staged() const { return m_staged; }

    // "Open": asks for the file.
    void open();
    // Reads a workbook and stages its rows; a file that cannot be read, or rows that cannot,
    // are reported and nothing is staged. False then.
    bool openFile(const QString &path);
    // "Import".
    void import();

private:
    void reload();

    WindowContext &m_context;
    Dataset *m_staged;
    DataGrid *m_grid = nullptr;
};

} // namespace lumbara
