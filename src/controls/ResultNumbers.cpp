#include "controls/ResultNumbers.h"

#include <cmath>

#include "colour/T7NCMTypes.h"
#include "platform/NumberFormat.h"

namespace ResultNumbers {
namespace {

// Colour science marks a missing value with 1.7e308; nothing shown is anywhere near it.
bool isNumber(double value) { return std::isfinite(value) && std::abs(value) < 1e300; }

}  // namespace

QString format(double value, double factor, const QString& pattern, const QLocale& locale) {
  if (!isNumber(value)) return kNotAvailable;
  return NumberFormat::format(T7NCM::roundTo(value, factor), pattern, locale);
}

QString formatInvariant(double value, double factor, const QString& pattern) {
  if (!isNumber(value)) return kNotAvailable;
  return NumberFormat::formatInvariant(T7NCM::roundTo(value, factor), pattern);
}

}  // namespace ResultNumbers
