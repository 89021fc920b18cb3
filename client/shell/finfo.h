#pragma once

#include <QDialog>

namespace lumbara {

// "Info": the software's name and a picture; "Ok" closes it.
class Tfinfo : public QDialog
{
    Q_OBJECT
public:
    explicit Tfinfo(QWidget *parent = nullptr);
};

} // namespace lumbara
