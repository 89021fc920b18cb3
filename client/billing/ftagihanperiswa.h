#pragma once

#include "printing/report.h"

#include <QDialog>

namespace lumbara {

class Dataset;
class LookupCombo;
class WindowContext;

// "Tagihan Per Siswa": a bill letter to the parents of every student of one class, listing
// what is still owed up to a chosen month, one letter a page.
class Tftagihanperiswa : public QDialog
{
    Q_OBJECT
public:
    explicit Tftagihanperiswa(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *monthBox() const { return m_bulan; }
    LookupCombo *classBox() const { return m_kelas; }
    // The bill lines of the last "Print".
    Dataset *bills() const { return m_tagihan; }

    void print();

    printing::Report report() const;

private:
    WindowContext &m_context;
    Dataset *m_tagihan;
    LookupCombo *m_bulan = nullptr;
    LookupCombo *m_kelas = nullptr;
};

} // namespace lumbara
