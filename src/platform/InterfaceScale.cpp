#include "platform/InterfaceScale.h"

#include "platform/ProcessState.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

namespace InterfaceScale {

namespace {

// The main window's content and menu bar, and room for a window manager's title bar and border.
constexpr QSize kDesign(1440 + 8, 850 + 30 + 36);

bool gFitting = false;
double gDrawnAt = 1.0;

void drawAtOwnSize() { gDrawnAt = 1.0; }
const ProcessState::OnReset kResetWithTheProcess(&drawAtOwnSize);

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

void drawAt(double factor) { gDrawnAt = std::isfinite(factor) && factor > 0 ? std::min(factor, 1.0) : 1.0; }

double smallestFontSize() {
  if (gDrawnAt >= 1.0) return 1.0;
  // 9 / 0.75 is 12: an error in the last bit of the division must not make it 13.
  return std::ceil(kSmallestDrawnText / gDrawnAt - 1e-9);
}

}  // namespace InterfaceScale
