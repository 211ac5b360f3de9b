/*
 * Turns each colour into a relative luminance and compares the two, which also decides between
 * black and white text. Alpha plays no part.
 */
#include "colour/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace ColourContrast {

namespace {

// The relative luminance of an sRGB colour (WCAG 2).
double luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

double ratio(const QColor& first, const QColor& second) {
  const double a = luminance(first);
  const double b = luminance(second);
  // Putting the larger luminance on top makes the argument order irrelevant; black on white gives
  // 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor onPatch(const QColor& patch) {
  // A tie goes to black.
  return ratio(Qt::black, patch) >= ratio(Qt::white, patch) ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace ColourContrast
