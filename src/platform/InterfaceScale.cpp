#include "platform/InterfaceScale.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

namespace InterfaceScale {

namespace {

// The main window's content and menu bar, and room for a window manager's title bar and border.
constexpr QSize kDesign(1440 + 8, 850 + 30 + 36);

bool gFitting = false;

}  // namespace

double factorFor(const QSize& available) {
  if (available.isEmpty()) return 1.0;
  const double fit = std::min(double(available.width()) / kDesign.width(),
                              double(available.height()) / kDesign.height());
  if (fit >= 1.0) return 1.0;
  return std::max(kSmallest, std::floor(fit * 100.0) / 100.0);
}

void fitToScreens() { gFitting = true; }

double forScreen(const QScreen* screen) {
  if (!gFitting || !screen) return 1.0;
  return factorFor(screen->availableGeometry().size());
}

}  // namespace InterfaceScale
