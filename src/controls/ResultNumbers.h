#pragma once

#include <QLocale>
#include <QString>

// How the result views write a number: rounded first with T7NCM::roundTo, then written with a
// pattern ("##0.0", "##0.00", "##.0", "##0") through NumberFormat, so the pattern never rounds a
// second time. A value that is no number (NaN, an infinity, or colour science's 1.7e308 of no
// value, as a hue error or grayness of equal densities gives) reads "N/A": no cell shows "nan".
namespace ResultNumbers {

inline const QString kNotAvailable = QStringLiteral("N/A");

// In the given locale (the user's current one by default).
QString format(double value, double factor, const QString& pattern, const QLocale& locale = QLocale());
// With a full stop, whatever the locale.
QString formatInvariant(double value, double factor, const QString& pattern);

// One decimal ("##0.0") and two decimals ("##0.00") in the user's locale.
inline QString oneDecimal(double value) { return format(value, 10, QStringLiteral("##0.0")); }
inline QString twoDecimals(double value) { return format(value, 100, QStringLiteral("##0.00")); }

}  // namespace ResultNumbers
