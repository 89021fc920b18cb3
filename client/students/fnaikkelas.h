#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class WindowContext;
class WindowFrame;

// "Naik Kelas": the active, not yet processed enrolments of one class of the session's year;
// the students ticked ("Pilih") are moved, in one run, into a class of another academic year
// (promotion) or recorded there as alumni (graduation), and their old enrolments are marked
// as processed.
class Tfnaikkelas : public QDialog
{
    Q_OBJECT
public:
    enum Page { Selection, Promotion, Graduation };

    explicit Tfnaikkelas(WindowContext &context, QWidget *parent = nullptr);

    int page() const;
    Dataset *list() const { return m_list; }
    DataGrid *grid(Page page) const { return m_grids[page]; }
    LookupCombo *classBox() const { return m_classBox; }
    LookupCombo *newClassBox() const { return m_newClassBox; }
    LookupCombo *yearBox(Page page) const
    {
        return page == Promotion ? m_yearPromotion : m_yearGraduation;
    }

    void ok();
    // "Pilih Semua": ticks every listed student (or, when all are ticked, none).
    void pilihSemua();
    void prosesNaikKelas();
    void prosesAlumni();
    void post();
    void batal();

private:
    void showPage(Page page);
    void loadList(const QString &condition, qint64 kodeskelas);
    void startProcess(Page page);
    struct RunResult
    {
        int moved = 0;
        // "noinduk nama" of the students already enrolled in the target year: not moved, and
        // their enrolments stay in the list, unmarked.
        QStringList enrolled;
    };
    // One run over the listed enrolments, through the server, which checks the target year
    // and class.
    RunResult run(qint64 year, const QVariant &newClass, bool alumni);

    WindowContext &m_context;
    WindowFrame *m_frame = nullptr;
    Dataset *m_list;
    Dataset *m_years;
    DataGrid *m_grids[3] = {};
    LookupCombo *m_classBox = nullptr;
    LookupCombo *m_newClassBox = nullptr;
    LookupCombo *m_yearPromotion = nullptr;
    LookupCombo *m_yearGraduation = nullptr;
    // The class whose students page 1 listed when the processing began.
    qint64 m_listedClass = 0;
};

} // namespace lumbara
