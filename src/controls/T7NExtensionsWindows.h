#pragma once

#include <QRect>
#include <QString>

class QWidget;

// Placement of windows, shared by the program's windows and dialogs.
namespace T7NExtensions {

// Centres `window` over `over`: left = over's left + over's width / 2 - own width / 2, top
// likewise, truncated toward zero. Without `over`, over the frontmost visible window; with no
// window visible, the window stays where it is.
void CenterMeOver(QWidget* window, QWidget* over);
// Centres `window` in `area`, such as a display's available area: left = area's left + (area's
// width - own width) / 2, top likewise, truncated toward zero.
void CenterMeIn(QWidget* window, const QRect& area);

// Asks the user to confirm a change (T7NMessageBoxConfirm) under the title "Confirm" and
// answers true for OK. A change that cannot be undone says so below the message.
bool Confirm(const QString& message, bool canBeUndone);
// The same under the caller's title.
bool CustomConfirm(const QString& title, const QString& message, bool canBeUndone);

}  // namespace T7NExtensions
