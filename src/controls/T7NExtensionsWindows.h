#pragma once

#include <QRect>
#include <QString>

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
// Brings a shown window, frame included, inside `area`, such as a display's available area:
// smaller where the area is smaller, down to the window's minimum size, and moved no further
// than it takes. Nothing where even the minimum size would not fit, as no place would help.
void FitWithin(QWidget* window, const QRect& area);

// A text as a title bar shows it: on one line, without control characters (a line break in a
// two-line caption would show as a box glyph); the program's name where nothing is left, so that
// no window is untitled.
QString WindowTitle(const QString& text);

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
