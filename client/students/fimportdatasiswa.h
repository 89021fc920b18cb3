#pragma once

#include "people/importwindow.h"

namespace lumbara {

// "Import Data Siswa": the students of a workbook become students of the session's school
// enrolled in its year (an import window over timportsiswa).
class Tfimportdatasiswa : public ImportWindow
{
    Q_OBJECT
public:
    explicit Tfimportdatasiswa(WindowContext &context, QWidget *parent = nullptr);
};

} // namespace lumbara
