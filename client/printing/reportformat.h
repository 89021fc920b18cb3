#pragma once

#include "base/rupiah.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace lumbara::printing {

// The report money format: the workstation's currency without decimals, "Rp1.200.000".
inline const QString kMoneyFormat = QStringLiteral("%2.0m");

// Reports print in the workstation's Indonesian conventions whatever the system locale is.
QLocale reportLocale();

struct FormattedValue
{
    QString text;
    bool isNumber = false;
    double number = 0;
    quint16 numberFlags = 0; // MoneyNumber / GroupedNumber, see prepareddocument.h
};

// Display formats of the templates:
//   "%w.dm"  currency with d decimals ("%2.0m" -> "Rp1.200.000")
//   "%w.dn"  number with thousands grouping and d decimals
//   "%w.df"  fixed number without grouping
//   "#,###"  grouped whole number, empty for 0 ("#,##0" keeps the 0)
//   date patterns in the system's letters: "dd mmmm yyyy", "dd-mm-yy", "hh:nn"
//   ""       plain: numbers as they are, dates in the short date format
FormattedValue formatValue(const QVariant &value, const QString &format);
QString formatMoney(double amount);
QString formatMoney(Rupiah amount);

// "dd mmmm yyyy" -> "dd MMMM yyyy": months are m, minutes n, as the templates write them.
QString toQtDateFormat(const QString &pattern);

} // namespace lumbara::printing
