#pragma once

#include "people/studentsearch.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;

// What the window that opened a picker does with the student chosen: put the card code in its
// barcode box, reload its own student row by the key, refresh itself. Each window gives its
// own; the picker knows none of them.
using StudentHandOver = std::function<void(const PickedStudent &)>;

// The student picker "Daftar Siswa": the enrolments of the session's school and year,
// narrowed by registration number or name. "Ok", Enter on the list or a double click hands
// the current row to the opener and closes; "Batal", Esc or the close box close it without
// handing anything over.
class Tfdtsiswa : public QDialog
{
    Q_OBJECT
public:
    Tfdtsiswa(WindowContext &context, StudentHandOver handOver, QWidget *parent = nullptr);

    // Opens a picker modally (see modal.h); the hand-over runs when the user chooses.
    static void pick(WindowContext &context, QWidget *parent, StudentHandOver handOver);

    QLineEdit *searchBox() const { return m_search; }
    DataGrid *grid() const { return m_grid; }
    Dataset *list() const { return m_list; }

    void search();
    void ok();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowContext &m_context;
    StudentHandOver m_handOver;
    Dataset *m_list;
    QLineEdit *m_search = nullptr;
    DataGrid *m_grid = nullptr;
};

// The barcode box of a cashier window with the picker's button beside it. Enter in the box
// or a pick from the picker tells the window which student to load.
class StudentCardBox : public QWidget
{
    Q_OBJECT
public:
    StudentCardBox(WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *pickButton() const { return m_pick; }
    QString barcode() const;

signals:
    // Enter in the box: the card code typed or scanned, without surrounding blanks.
    void barcodeEntered(const QString &barcode);
    // A student chosen in the picker; the box already shows his card code.
    void picked(const lumbara::PickedStudent &student);

private:
    WindowContext &m_context;
    QLineEdit *m_edit;
    QToolButton *m_pick;
};

} // namespace lumbara
