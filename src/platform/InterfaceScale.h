#pragma once

#include <QSize>

// The program's windows are laid out for 1440 x 850 layout pixels and a menu bar. On a screen
// whose available area is smaller, the whole interface is drawn smaller by one factor, so that
// every control stays in view; Qt's own high-DPI scaling does the drawing, told through
// QT_SCALE_FACTOR, which it reads only while the application object is made.
namespace InterfaceScale {

// Below this the interface would be too small to read: the content scrolls instead.
constexpr double kSmallest = 0.75;

// The factor for an available area: 1 where the design fits, else the largest (in hundredths,
// rounded down) at which it fits, but never below kSmallest.
double factorFor(const QSize& available);

// Asks the platform for the primary screen's available area, through an application object made
// and dropped for the purpose, and sets QT_SCALE_FACTOR for the application object made next.
// Nothing when the user has set a scale of their own. Call before the application object.
void fitToScreen(int argc, char** argv);

// After the application object is made: clears what fitToScreen set, so that programs started
// from this one (a browser) are not scaled by it.
void settle();

// The factor fitToScreen chose; 1 when it set none.
double chosen();

}  // namespace InterfaceScale
