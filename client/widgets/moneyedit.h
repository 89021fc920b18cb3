#pragma once

#include <QLineEdit>

namespace lumbara {

// An amount of rupiah typed with thousands separators that appear while typing
// ("1.200.000" in the Indonesian locale). Only whole amounts; a leading minus is allowed
// when negative amounts are allowed.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    void setAllowNegative(bool allow) { m_allowNegative = allow; }

signals:
    // The user changed the amount (not emitted by setValue).
    void valueEdited(double value);

private:
    void reformat(const QString &typed);
    QString format(double value) const;

    double m_value = 0;
    bool m_allowNegative = false;
};

} // namespace lumbara
