#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class LookupCombo;
class WindowContext;

// The recaps of what the students of one class (for a kitchen fee, of one kitchen) paid for one
// payment type in the session's school and year: one line per student, one column per month,
// installment or item part. "Print 1" prints the amounts, "Print 2" the dates they were paid.
class Tfrekappembayaran : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Bulanan, Angsuran, PerItem };
    enum Content { Amounts, Dates };

    Tfrekappembayaran(WindowContext &context, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Dataset *list() const { return m_list; }
    Dataset *items() const { return m_items; }
    LookupCombo *typeBox() const { return m_jenis; }
    LookupCombo *classBox() const { return m_kelas; }
    LookupCombo *kitchenBox() const { return m_dapur; }
    LookupCombo *itemBox() const { return m_uraian; }

    // Reopens the recap's rows and, when there is something to show, its preview.
    void print(Content content);
    // Reopens the rows of the current choices.
    void reload();
    printing::Report report(Content content) const;

private:
    void typeChosen();
    void reloadItems();
    bool kitchenFee() const;

    WindowContext &m_context;
    Kind m_kind;
    Dataset *m_list;
    Dataset *m_items = nullptr;
    LookupCombo *m_jenis = nullptr;
    LookupCombo *m_kelas = nullptr;
    LookupCombo *m_dapur = nullptr;
    LookupCombo *m_uraian = nullptr;
};

} // namespace lumbara
