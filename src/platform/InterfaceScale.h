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

// The smallest text the screen shows, in its pixels. The layouts' smallest texts are 9 to 11
// layout pixels, which any factor below 1 would draw below it.
constexpr double kSmallestDrawnText = 9.0;

// The interface is drawn at `factor` from now on (1: at its own size): every font the program
// makes is then at least smallestFontSize() layout pixels, so that its text is drawn at
// kSmallestDrawnText or more.
void drawAt(double factor);
// The whole number of layout pixels that the factor draws at kSmallestDrawnText or more; 1 at the
// layouts' own size.
double smallestFontSize();

}  // namespace InterfaceScale
