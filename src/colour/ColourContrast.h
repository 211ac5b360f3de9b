#pragma once

#include <QColor>

// The contrast ratio of WCAG 2, shared by the screen's texts and the printed report's: one rule
// for what can be read on a colour, wherever it is drawn.
namespace ColourContrast {

// The contrast ratio of two colours, from 1 (the same luminance) to 21 (black on white).
double ratio(const QColor& first, const QColor& second);

// The colour of a text on a measured or reference colour: black or white, whichever stands out
// more; one of the two reaches 4.5:1 on any colour.
QColor onPatch(const QColor& patch);

}  // namespace ColourContrast
