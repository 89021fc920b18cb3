#pragma once

#include <QByteArray>
#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;

namespace lumbara {

class Dataset;
class DataGrid;
class WindowContext;

// "Input Data Guru", the list: the teachers of the session's school, found by staff number or
// name; "Tambah" and "Edit" open the entry window and the list is searched again after a
// "Simpan".
class Tfinputdataguru1 : public QDialog
{
    Q_OBJECT
public:
    explicit Tfinputdataguru1(WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    DataGrid *grid() const { return m_grid; }
    Dataset *list() const { return m_list; }

    void search();
    void tambah();
    void edit();

private:
    WindowContext &m_context;
    Dataset *m_list;
    QLineEdit *m_search = nullptr;
    DataGrid *m_grid = nullptr;
};

// "Input Data Guru", the entry: a new teacher of the session's school, or a teacher's columns.
// The photo is kept like the students' photos, as <client>/<school>/photoGuru/<card code>.jpg,
// written on "Simpan".
class Tfinputdataguru2 : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Adding, Editing };

    Tfinputdataguru2(WindowContext &context, Mode mode, qint64 kodeguru = 0,
                     QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    Dataset *teacher() const { return m_guru; }
    QLineEdit *cardCode() const { return m_barcode; }
    QWidget *input(const QString &field) const { return m_inputs.value(field); }
    QLabel *photoBox() const { return m_photo; }

    // Loads a picture file into the photo box as "Photo Guru" does; it is written on "Simpan".
    // False when the file is not a picture.
    bool loadPhoto(const QString &fileName);

    void simpan();

private:
    void choosePhoto();
    void showPhoto(const QByteArray &jpeg);

    WindowContext &m_context;
    Mode m_mode;
    Dataset *m_guru;
    QString m_storedBarcode;
    QLineEdit *m_barcode = nullptr;
    QLabel *m_photo = nullptr;
    QByteArray m_newPhoto;
    QHash<QString, QWidget *> m_inputs;
};

} // namespace lumbara
