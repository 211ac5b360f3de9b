#pragma once

#include <QLocale>
#include <QString>

// Numbers written with the pattern notation used throughout the program's texts:
// "#" an optional digit, "0" a required digit, "." the decimal separator, "," grouping of
// thousands, "%" multiplies by 100, "+" / "-" sign placement, "\x" a literal x, other
// characters copied; up to three sections "positive;negative;zero".
// Rounding is half away from zero at the last shown decimal.
namespace NumberFormat {

// Separators of the given locale (the user's current locale by default).
QString format(double value, const QString& pattern, const QLocale& locale = QLocale());

// Full stop as decimal separator and comma for grouping, whatever the locale.
QString formatInvariant(double value, const QString& pattern);

}  // namespace NumberFormat
