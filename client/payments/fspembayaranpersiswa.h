#pragma once

#include <QDialog>

class QLineEdit;
class QProgressDialog;

namespace lumbara {

class Dataset;
class DataGrid;
class StudentCardBox;
class WindowContext;
struct PickedStudent;

// "Setting Pembayaran Per Siswa": one student's obligations, found by card code or picker,
// with their discounts, deletion, the adjustment dialogs, and the generation of the
// obligations of the next student without any or of every such student at once.
class Tfspembayaranpersiswa : public QDialog
{
    Q_OBJECT
public:
    Tfspembayaranpersiswa(WindowContext &context, QWidget *parent = nullptr);

    StudentCardBox *cardBox() const { return m_card; }
    Dataset *student() const { return m_student; }
    Dataset *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    // The progress box of a whole-school run while it runs.
    QProgressDialog *progress() const { return m_progress; }

    void baru();
    void findByBarcode();
    void insertPembayaran();
    void insertSemua();
    void hapus();
    void tambah();
    void refreshSetting();
    void updateDapur();

signals:
    // A whole-school run is about to take the next enrolment (done of total).
    void generationProgress(int done, int total);

private:
    void showStudent(const PickedStudent &picked);
    // The student row was (re)opened: shows it and his obligations.
    void studentLoaded();
    void loadList();

    WindowContext &m_context;
    Dataset *m_student;
    Dataset *m_list;
    StudentCardBox *m_card = nullptr;
    DataGrid *m_grid = nullptr;
    QList<QLineEdit *> m_fields;
    QProgressDialog *m_progress = nullptr;
};

} // namespace lumbara
