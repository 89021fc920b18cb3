#pragma once

#include <QDateEdit>

namespace lumbara {

// A date with a calendar drop-down, shown as "dd/MM/yyyy" and starting at today.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    explicit DateEdit(const QDate &date, QWidget *parent = nullptr);
};

} // namespace lumbara
