#pragma once

#include <QRect>

class QWidget;

// Placement of windows, shared by the program's windows and dialogs. The confirmation questions
// are in dialogs/T7NExtensionsDialogs.h.
namespace T7NExtensions {

// Centres `window` over `over`: left = over's left + over's width / 2 - own width / 2, top
// likewise, truncated toward zero. Without `over`, over the frontmost visible window; with no
// window visible, the window stays where it is.
void CenterMeOver(QWidget* window, QWidget* over);
// Centres `window` in `area`, such as a display's available area: left = area's left + (area's
// width - own width) / 2, top likewise, truncated toward zero.
void CenterMeIn(QWidget* window, const QRect& area);

}  // namespace T7NExtensions
