/*
 * Turns text into a finite double by copying it as ASCII to the stack and parsing it there.
 */
#include "io/TextNumbers.h"

#include <charconv>
#include <cmath>

namespace TextNumbers {

std::optional<double> strict(const QString& text) {
  // Files hold many thousands of numbers: read them without a locale.
  QStringView view = QStringView(text).trimmed();
  // std::from_chars accepts a minus sign but no plus.
  if (view.startsWith(u'+')) view = view.mid(1);
  char buffer[64];
  if (view.isEmpty() || view.size() > qsizetype(sizeof buffer)) return std::nullopt;
  for (qsizetype i = 0; i < view.size(); ++i) {
    const char16_t c = view[i].unicode();
    // Narrowing would otherwise turn U+0131 into 0x31, the digit 1.
    if (c > 0x7F) return std::nullopt;
    buffer[i] = char(c);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(buffer, buffer + view.size(), value);
  if (error != std::errc() || end != buffer + view.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace TextNumbers
