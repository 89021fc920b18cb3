#pragma once

#include "people/personentry.h"
#include "people/personlist.h"

namespace lumbara {

// "Input Data Guru", the list: the teachers of the session's school, found by staff number or
// name.
const PersonListMember &teacherListMember();

// "Input Data Guru", the entry: a new teacher of the session's school, or a teacher's columns.
// The photo is written with the teacher on "Simpan".
class Tfinputdataguru2 : public PersonEntry
{
    Q_OBJECT
public:
    Tfinputdataguru2(WindowContext &context, Mode mode, qint64 kodeguru = 0,
                     QWidget *parent = nullptr);

    Dataset *teacher() const { return m_row; }

    void simpan() override;

private:
    QString m_storedBarcode;
};

} // namespace lumbara
