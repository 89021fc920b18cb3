#pragma once

#include "data/datasetmodel.h"

#include <QDialog>
#include <QSize>
#include <QStyle>
#include <QVector>

#include <functional>

class QLineEdit;

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;
struct SessionContext;

// What one list of people (the school's students of the year, its teachers, the students who
// left) does differently from the others: its captions, columns, search and entry window.
struct PersonListMember
{
    const char *form; // objectName of the window ("finputdatasiswa1")
    QString title; // caption and header title
    QString subtitle;
    const char *icon; // theme icon of the header, and the style's icon without a theme
    QStyle::StandardPixmap fallbackIcon;
    QString searchLabel; // "No. Induk/Nama Siswa :"
    // "Hapus" is shown, disabled: the entry lists have always shown it.
    bool showsHapus;
    QSize size;
    QVector<ColumnSpec> columns;
    // Fills the list with the people whose number or name holds the typed text, every one for
    // an empty text.
    std::function<void(Dataset &list, const SessionContext &session, const QString &typed)> search;
    // The entry window for a new person (no current row) or for the list's current row.
    std::function<QDialog *(WindowContext &context, const Dataset *current, QWidget *parent)> entry;
};

// A list of people to enter: the search row, the list, and "Tambah" and "Edit" opening the
// member's entry window (Enter or a double click on a row edits it); the list is searched again
// after a "Simpan". People are not deleted from here: enrolments, payments and attendance hang
// on them. One class for the students, the teachers and the transfers; each window carries its
// member's form name as objectName.
class PersonList : public QDialog
{
    Q_OBJECT
public:
    PersonList(WindowContext &context, const PersonListMember &member, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    DataGrid *grid() const { return m_grid; }
    Dataset *list() const { return m_list; }

    void search();
    void tambah();
    void edit();

private:
    void openEntry(const Dataset *current);

    WindowContext &m_context;
    const PersonListMember &m_member;
    Dataset *m_list;
    QLineEdit *m_search = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace lumbara
