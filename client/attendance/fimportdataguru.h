#pragma once

#include "people/importwindow.h"

namespace lumbara {

// "Import Data Guru": the teachers of a workbook become teachers of the session's school (an
// import window over timportguru).
class Tfimportdataguru : public ImportWindow
{
    Q_OBJECT
public:
    explicit Tfimportdataguru(WindowContext &context, QWidget *parent = nullptr);
};

} // namespace lumbara
