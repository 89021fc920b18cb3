#pragma once

#include "data/datasetmodel.h"
#include "people/importsheet.h"

#include <QDialog>
#include <QMap>
#include <QMetaType>
#include <QStringList>
#include <QVector>

#include <functional>

class QLabel;

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;

// One kind of import workbook (students, teachers): what the window shows and how its rows are
// read, staged on this session, looked at and placed by the server.
struct ImportMember
{
    const char *form;
    QString title;
    QString subtitle;
    // The workbook's columns as the grid shows them (after "Baris" and "Hasil").
    QVector<ColumnSpec> columns;
    // Where the workbook's rows are and where they are staged.
    const ImportLayout &layout;
    // Says what every staged row would become (:sekolah, :thn); places rows still to be
    // placed (:sekolah, :thn, :batas) and returns how many it took.
    QString checkSql;
    QString placeSql;
    // Key sequences passed over rows written elsewhere with keys of their own, before placing.
    QStringList sequences;
};
// An import window: "Open" reads a workbook (.xls or .xlsx) with progress and a way to stop,
// replaces what this workstation staged and shows what every row would become with its row
// number: "Baru", "Sudah Ada" or "Ditolak" with the reason. "Hapus" removes the highlighted
// row. "Import" says how many rows of each it will place and asks first, places them in one
// transaction, and shows what became of every row ("Dibuat", known, "Ditolak"); refused rows stay
// listed until the corrected workbook is opened or they are removed.
class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    // The member outlives the window (each is a static description).
    ImportWindow(WindowContext &context, const ImportMember &member, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    Dataset *staged() const { return m_staged; }
    QLabel *summary() const { return m_summary; }

    // "Open": asks for the file.
    void open();
    // Reads a workbook and stages its rows in place of those staged before; a file that cannot
    // be read, or rows that cannot, are reported and the stage is left as it was. False then,
    // and when the user stopped the reading.
    bool openFile(const QString &path);
    // "Hapus": the highlighted staged row goes.
    void hapus();
    // "Import".
    void import();

    // How many staged rows have each outcome, in the order they are shown.
    QString outcomeText() const;
    QMap<QString, int> outcomeCounts() const;

private:
    void reload();
    void check();

    WindowContext &m_context;
    const ImportMember &m_member;
    Dataset *m_staged;
    DataGrid *m_grid = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace lumbara
