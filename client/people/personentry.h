#pragma once

#include "people/photos.h"

#include <QByteArray>
#include <QDialog>
#include <QFormLayout>
#include <QHash>
#include <QList>
#include <QVBoxLayout>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumbara {

class Dataset;
class WindowContext;
class WindowFrame;

// Pieces of the student and teacher entry windows.

// A text box bound to a column of the person's row, named "ed<column>".
QLineEdit *boundLine(Dataset *row, const char *field, int maxLength, QWidget *parent);

// The right column of an entry window: labelled inputs bound to the person's row, found by their
// column and reached by Tab in the order they were added.
class PersonForm : public QFormLayout
{
public:
    PersonForm(Dataset *row, QWidget *body);

    // A text box for a column ("Nama :", "nama", 150).
    QLineEdit *addLine(const char *label, const char *field, int maxLength);
    // Any input; `field` names it for input() (none for an input not bound to the row).
    void addInput(const char *label, QWidget *input, const char *field = nullptr);
    // "TTL :", the place and the date of birth side by side (a date not given yet shows blank,
    // not today), and "Alamat :", a few lines high.
    void addBirthAndAddress();

    QWidget *input(const QString &field) const { return m_byField.value(field); }
    // Every input, in the order of the keyboard.
    const QList<QWidget *> &inputs() const { return m_order; }

private:
    Dataset *m_row;
    QWidget *m_body;
    QHash<QString, QWidget *> m_byField;
    QList<QWidget *> m_order;
};

// Tab goes from each widget to the next.
void chainTabOrder(const QList<QWidget *> &order);

// The left column of an entry window: the card code under a barcode sign, then a box and a
// button for each kind of photo the person has. A photo chosen shows at once and is written
// with the person (storeChosen, in the save's transaction).
class CardAndPhotos : public QVBoxLayout
{
public:
    struct Photo
    {
        PhotoKind kind;
        const char *box; // objectName of the picture ("imgPhoto")
        const char *button; // objectName of its button ("btnPhoto")
        QString caption; // "P&hoto Siswa"
    };

    CardAndPhotos(QWidget *body, const QVector<Photo> &photos);

    QLineEdit *cardCode() const { return m_card; }
    QLabel *photoBox(int which) const { return m_boxes.value(which); }
    QPushButton *photoButton(int which) const { return m_buttons.value(which); }

    // A picture file into the box, as its button does. False when the file is not a picture.
    bool loadPhoto(int which, const QString &fileName);
    // The photos the person has.
    void showStored(qint64 owner);
    // The photos chosen since, in the caller's transaction: one the database refuses is an
    // error, so the save is undone and said.
    void storeChosen(qint64 owner) const;

private:
    void choose(int which);
    void show(int which, const QByteArray &jpeg);

    QWidget *m_body;
    QVector<Photo> m_photos;
    QLineEdit *m_card;
    QVector<QLabel *> m_boxes;
    QVector<QPushButton *> m_buttons;
    QVector<QByteArray> m_chosen;
};

// Whether a card code may be given to a person of the school ("tsiswa" or "tguru"; `except`
// the person's own key, or -1): one that is no code, or one another person of the school
// holds, is said and the focus goes back to the box.
bool cardCodeAccepted(QLineEdit *box, const QString &code, const QString &table,
                      const QVariant &school, const QVariant &except);

// An entry window of a person: the card code and the photos on the left, the person's columns
// on the right, "Simpan" and "Batal" below. The window of each kind (a student, a teacher) adds
// its inputs to the form, opens its row and saves it; nothing is written before "Simpan".
class PersonEntry : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Adding, Editing };

    Mode mode() const { return m_mode; }
    QLineEdit *cardCode() const { return m_card->cardCode(); }
    QWidget *input(const QString &field) const { return m_form->input(field); }
    QLabel *photoBox(int which = 0) const { return m_card->photoBox(which); }
    // Loads a picture file into a photo box (0 the first), as the button under it does; it is
    // written on "Simpan". False when the file is not a picture.
    bool loadPhoto(int which, const QString &fileName)
    {
        return m_card->loadPhoto(which, fileName);
    }
    bool loadPhoto(const QString &fileName) { return loadPhoto(0, fileName); }

    virtual void simpan() = 0;

protected:
    // The window with its card and photos and an empty form over a row of `table`.
    PersonEntry(WindowContext &context, Mode mode, const char *form, const QString &title,
                const QString &subtitle, const QString &table,
                const QVector<CardAndPhotos::Photo> &photos, QWidget *parent);

    // Once the form holds the window's inputs: "Simpan" and "Batal", the keyboard order (the card
    // code, the inputs top to bottom, the photo buttons, then "Simpan" and "Batal"), and the
    // photos this workstation kept as files brought into the database, once.
    void finishLayout();

    WindowContext &m_context;
    Mode m_mode;
    Dataset *m_row;
    WindowFrame *m_frame;
    CardAndPhotos *m_card;
    PersonForm *m_form;
};

} // namespace lumbara
