#pragma once

#include "printing/report.h"

#include <QDialog>

class QLabel;

namespace lumbara {

class Dataset;
class DataGrid;
class GridFooter;
class LookupCombo;
class WindowContext;

// The students of the session's school and year who still owe for one payment type, one
// window for each kind of type: monthly (over a range of months), installment, per item and
// voluntary (for one payment item). Every figure comes from the server; "Filter" narrows the
// list to one class of the school, "Print" prints it. "Kirim Pengingat" (monthly, installment
// and per-item lists) sends each listed student's guardian a notice of what is owed over the SMS
// link, logs every notice on the server and shows what was sent.
class Tftunggakanpembayaran : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Bulanan, Angsuran, PerItem, Sukarela };

    Tftunggakanpembayaran(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Dataset *list() const { return m_list; }
    Dataset *items() const { return m_items; }
    DataGrid *grid() const { return m_grid; }
    GridFooter *footer() const { return m_footer; }
    LookupCombo *typeBox() const { return m_jenis; }
    LookupCombo *itemBox() const { return m_uraian; }
    LookupCombo *fromMonthBox() const { return m_dariBulan; }
    LookupCombo *toMonthBox() const { return m_sampaiBulan; }
    qint32 fromMonth() const { return m_dari; }
    qint32 toMonth() const { return m_sampai; }

    void tampilkan();
    // Opens the class dialog; on "Ok" the list of the class.
    void filter();
    void filterClass(const QString &skelas);
    void print();
    // Sends the reminders of the list shown, with progress and "Batal"; a family reminded today
    // already is sent to again only when the user says so. Ends with the report of the run.
    void kirimPengingat();

    printing::Report report() const;
    // The notices of the last run as logged: who, which number, how much, sent or not.
    printing::Report reminderReport() const;
    // What the last "Kirim Pengingat" read from the server, and what it logged.
    Dataset *notices() const { return m_notices; }
    Dataset *logged() const { return m_logged; }

private:
    void reloadItems();
    // A report of the window over rows: the letterhead, the user and the type's name.
    printing::Report reportOver(printing::ReportTemplate layout, Dataset &rows) const;
    void openList(const QString &skelas, bool byClass);

    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_list;
    Dataset *m_notices;
    Dataset *m_logged;
    // The list shown: of one class ("Filter") or of every class.
    QString m_kelas;
    bool m_byClass = false;
    Dataset *m_items = nullptr;
    DataGrid *m_grid = nullptr;
    GridFooter *m_footer = nullptr;
    QLabel *m_filterLabel = nullptr;
    LookupCombo *m_jenis = nullptr;
    LookupCombo *m_uraian = nullptr;
    LookupCombo *m_dariBulan = nullptr;
    LookupCombo *m_sampaiBulan = nullptr;
    qint32 m_dari = 0;
    qint32 m_sampai = 0;
};

} // namespace lumbara
