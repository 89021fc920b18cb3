#pragma once

#include <QDialog>

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;

// "Import Data Siswa": stages the students of a workbook (.xls or .xlsx) for this session and
// turns every staged row into a student of the session's school enrolled in its year, in one
// transaction.
class Tfimportdatasiswa : public QDialog
{
    Q_OBJECT
public:
    explicit Tfimportdatasiswa(WindowContext &context, QWidget *parent = nullptr);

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
