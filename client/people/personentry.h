#pragma once

#include "people/photos.h"

#include <QByteArray>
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

} // namespace lumbara
