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

// The window that a modal window opening now belongs to: the modal window in front (a box asked
// by a calibration or connection window belongs to that window), else the active window, else
// the main window; none while no window is open.
QWidget* ModalOwner();
// Makes `window` transient for `owner`, before it is shown: the window manager keeps it above its
// owner and brings it forward when the owner is clicked. The owner does not own it, so a window
// on the stack is never deleted with an owner that closes first. Nothing when `owner` has not
// been shown yet, as there is nothing to stay above.
void BelongTo(QWidget* window, QWidget* owner);

}  // namespace T7NExtensions
