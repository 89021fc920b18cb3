#pragma once

#include "base/rupiah.h"

#include <QLineEdit>

namespace lumbara {

// An amount of whole rupiah, shown with thousands separators that appear while typing
// ("1.200.000"). It reads the forms a cashier types or pastes ("Rp 1.250.000,00",
// "1.250.000,-", "-5.000" where negatives are allowed) and refuses any other text whole: the
// box keeps what it had and says why, so a pasted amount is never read as another one.
//
// The rule for dots: a typed key or a deletion leaves the dots to the box, which regroups the
// digits after each key. A paste (or a drop) must read as a whole, with dots only between
// groups of three digits, so "1.5" or "12.34.567" are refused as ambiguous; pasted into an
// amount it may bring digits only.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    Rupiah value() const { return m_value; }
    void setValue(Rupiah value);
    void setAllowNegative(bool allow) { m_allowNegative = allow; }
    bool allowNegative() const { return m_allowNegative; }

    // The most digits an amount may have: the money columns are double precision, and beyond
    // this a double no longer holds every whole number.
    static constexpr int maxDigits = 15;

signals:
    // The user changed the amount (not emitted by setValue).
    void valueEdited(Rupiah value);
    // An edit was undone because it did not read as an amount; the reason is for the user.
    void refused(const QString &reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void edited(const QString &text);
    void refuse(const QString &reason);
    void rememberCursor();
    void textChangedElsewhere();
    void finishEditing();
    void showText(const QString &text);

    Rupiah m_value;
    bool m_allowNegative = false;
    // What the box showed before the edit now being read, with its cursor and selection:
    // a refused edit puts them back.
    QString m_accepted;
    int m_cursor = 0;
    int m_selectionStart = -1;
    int m_selectionLength = 0;
    // The edit under way comes from one typed key (or an input method's single character).
    bool m_keyTyped = false;
    // The box itself is changing its text.
    bool m_busy = false;
};

} // namespace lumbara
