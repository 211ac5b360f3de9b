#pragma once

#include <QSize>

class QScreen;

// The program's main window is laid out for 1440 x 850 layout pixels and a menu bar. On a screen
// whose available area is smaller, its content is drawn smaller by one factor, so that every
// control stays in view. The program fits to its screen; test runs draw at the layouts' own size
// unless they ask to fit, whatever the size of their offscreen screen.
namespace InterfaceScale {

// Below this the interface would be too small to read: the content scrolls instead.
constexpr double kSmallest = 0.75;

// The factor for an available area: 1 where the design fits, else the largest (in hundredths,
// rounded down) at which it fits, but never below kSmallest.
double factorFor(const QSize& available);

// From now on, windows are fitted to their screen.
void fitToScreens();

// The factor for a window opening on the screen: factorFor its available area once fitting was
// asked for, else 1.
double forScreen(const QScreen* screen);

}  // namespace InterfaceScale
