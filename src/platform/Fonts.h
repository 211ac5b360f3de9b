#pragma once

#include <QFont>
#include <QString>

// The program's layouts name font faces as "Arial", "Arial Bold", "Arial Narrow",
// "Courier New Bold" or "System". Each maps to an installed metric-compatible family and weight,
// so that text measures the same as in the layouts' design.
namespace Fonts {

// The font of a face name at a size in layout points. Layout points are device-independent
// pixels, the unit of every position and size in the layouts, so the size is set in pixels.
// A trailing " Bold" asks for the bold weight; "System" is the application's default family;
// a face without a known counterpart is asked for by its own name.
QFont font(const QString& face, double size);

}  // namespace Fonts
