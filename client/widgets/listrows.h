#pragma once

#include "widgets/connectguarded.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace lumbara {

class DateEdit;

// The magnifier button of the list windows and the card box, with its tooltip; reached by Tab.
QToolButton *findButton(QWidget *parent, const char *name = "btnCari",
                        const QString &tip = QStringLiteral("Cari"));

// The search row of the list windows: "<label>" [edCari ..........] [btnCari]. The label is
// the box's buddy; the window adds what else the row holds (a status, a kitchen) after it.
class SearchRow : public QHBoxLayout
{
public:
    SearchRow(QWidget *parent, const QString &label);

    QLineEdit *box() const { return m_box; }
    QToolButton *button() const { return m_button; }

    // Enter in the box and the button both run the window's search, guarded.
    template<typename Receiver, typename Handler> void onSearch(Receiver *receiver, Handler handler)
    {
        connectGuarded(m_button, receiver, handler);
        connectGuarded(m_box, &QLineEdit::returnPressed, receiver, handler);
    }

private:
    QLineEdit *m_box;
    QToolButton *m_button;
};

// The period row of the report and book windows: "Tanggal :" [edTanggal1] "S/D" "Tanggal :"
// [edTanggal2], both starting at today.
class DateRangeRow : public QHBoxLayout
{
public:
    explicit DateRangeRow(QWidget *parent);

    DateEdit *from() const { return m_from; }
    DateEdit *to() const { return m_to; }

private:
    DateEdit *m_from;
    DateEdit *m_to;
};

} // namespace lumbara
