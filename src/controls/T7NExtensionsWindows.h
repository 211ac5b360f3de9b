#pragma once

class QWidget;

// Placement of windows, shared by the program's windows and dialogs.
namespace T7NExtensions {

// Centres `window` over `over`: left = over's left + over's width / 2 - own width / 2, top
// likewise, truncated toward zero. Without `over`, over the frontmost visible window; with no
// window visible, the window stays where it is.
void CenterMeOver(QWidget* window, QWidget* over);

}  // namespace T7NExtensions
