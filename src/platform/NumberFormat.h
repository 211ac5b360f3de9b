#pragma once

#include <QLocale>
#include <QString>

// Numbers written with the pattern notation used throughout the program's texts:
// "#" an optional digit, "0" a required digit, "." the decimal separator, "," grouping of
// thousands, "%" multiplies by 100, "+" / "-" sign placement, "\x" a literal x, other
// characters copied; up to three sections "positive;negative;zero".
// Every integer digit is shown, also beyond the pattern's placeholders. A negative value in a
// section without "+" or "-" gets a leading minus; a negative section shows the magnitude.
// A value that rounds to zero shows no minus sign. The decimal separator is left out when no
// decimal digit follows it ("#.##" writes 1 as "1").
// Rounding is half away from zero at the last shown decimal, applied to the value's shortest
// decimal text (1.005 shows as 1.01 with "0.00"). NaN and infinities write "NaN", "Infinity",
// "-Infinity".
namespace NumberFormat {

// Separators of the given locale (the user's current locale by default).
QString format(double value, const QString& pattern, const QLocale& locale = QLocale());

// Full stop as decimal separator and comma for grouping, whatever the locale.
QString formatInvariant(double value, const QString& pattern);

}  // namespace NumberFormat
