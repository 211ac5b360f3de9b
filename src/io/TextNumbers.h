#pragma once

#include <QString>
#include <optional>

namespace TextNumbers {

// A number written with a full stop as decimal separator, whatever the locale, filling the
// whole trimmed text; nothing for any other text, and for infinities and NaN.
std::optional<double> strict(const QString& text);

}  // namespace TextNumbers
