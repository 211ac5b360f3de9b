#include "io/TextNumbers.h"

#include <QLocale>
#include <cmath>

namespace TextNumbers {

std::optional<double> strict(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace TextNumbers
