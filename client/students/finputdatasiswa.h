#pragma once

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class WindowContext;

// "Input Data Siswa", the list: the enrolments of the session's school and year, found by
// registration number or name; "Tambah" and "Edit" open the entry window and the list is
// searched again after a "Simpan".
class Tfinputdatasiswa1 : public QDialog
{
    Q_OBJECT
public:
    explicit Tfinputdatasiswa1(WindowContext &context, QWidget *parent = nullptr);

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

// "Input Data Siswa", the entry: a new student with his first enrolment, or a student and the
// class of one enrolment. Nothing is written before "Simpan"; the student row, the enrolment
// row and the photos chosen are written in one transaction.
class Tfinputdatasiswa2 : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Adding, Editing };

    // Editing names the enrolment (tperiode) and its student (tsiswa), and the class shown.
    Tfinputdatasiswa2(WindowContext &context, Mode mode, qint64 kodeperiode = 0,
                      qint64 kodesiswa = 0, const QString &skelas = {}, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    Dataset *student() const { return m_siswa; }
    QLineEdit *cardCode() const { return m_barcode; }
    LookupCombo *classBox() const { return m_kelas; }
    LookupCombo *statusBox() const { return m_status; }
    QWidget *input(const QString &field) const { return m_inputs.value(field); }
    QLabel *photoBox(int which) const { return which == 0 ? m_photo : m_photoOrtu; }

    // Loads a picture file into a photo box (0 the student's, 1 the parent's), as the buttons
    // under the boxes do; it is written on "Simpan". False when the file is not a picture.
    bool loadPhoto(int which, const QString &fileName);

    void simpan();

private:
    void choosePhoto(int which);
    void showPhoto(QLabel *box, const QByteArray &jpeg);
    void storePhotos(qint64 kodesiswa);
    // The values of the window's own columns that differ from those loaded.
    QVariantMap changedValues() const;

    WindowContext &m_context;
    Mode m_mode;
    qint64 m_kodeperiode;
    qint64 m_kodesiswa;
    Dataset *m_siswa;
    QVariantMap m_loaded;
    QString m_storedBarcode;
    QLineEdit *m_barcode = nullptr;
    LookupCombo *m_kelas = nullptr;
    LookupCombo *m_status = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_photoOrtu = nullptr;
    QByteArray m_newPhoto[2];
    QHash<QString, QWidget *> m_inputs;
};

} // namespace lumbara
