/*
 * Both constructors end in the dated one, which turns the pop-up on before configuring it, because
 * calendarWidget() returns null without it.
 */
#include "widgets/dateedit.h"

#include <QCalendarWidget>

namespace lumbara {

DateEdit::DateEdit(QWidget *parent)
    : DateEdit(QDate::currentDate(), parent)
{ }

DateEdit::DateEdit(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    calendarWidget()->setGridVisible(true);
}

} // namespace lumbara
