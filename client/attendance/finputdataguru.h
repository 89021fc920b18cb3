#pragma once

#include "people/personlist.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace lumbara {

class CardAndPhotos;
class PersonForm;
class Dataset;
class WindowContext;

// "Input Data Guru", the list: the teachers of the session's school, found by staff number or
// name.
const PersonListMember &teacherListMember();

// "Input Data Guru", the entry: a new teacher of the session's school, or a teacher's columns.
// The photo is written with the teacher on "Simpan".
class Tfinputdataguru2 : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Adding, Editing };

    Tfinputdataguru2(WindowContext &context, Mode mode, qint64 kodeguru = 0,
                     QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    Dataset *teacher() const { return m_guru; }
    QLineEdit *cardCode() const;
    QWidget *input(const QString &field) const;
    QLabel *photoBox() const;

    // Loads a picture file into the photo box as "Photo Guru" does; it is written on "Simpan".
    // False when the file is not a picture.
    bool loadPhoto(const QString &fileName);

    void simpan();

private:
    WindowContext &m_context;
    Mode m_mode;
    Dataset *m_guru;
    QString m_storedBarcode;
    CardAndPhotos *m_card = nullptr;
    PersonForm *m_form = nullptr;
};

} // namespace lumbara
