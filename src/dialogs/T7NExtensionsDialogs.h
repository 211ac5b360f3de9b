#pragma once

#include <QString>

// The confirmation questions of the program's windows, above the boxes that ask them.
namespace T7NExtensions {

// Asks the user to confirm a change (T7NMessageBoxConfirm) under the title "Confirm" and
// answers true for OK. A change that cannot be undone says so below the message.
bool Confirm(const QString& message, bool canBeUndone);
// The same with buttons that name the two choices where OK and Cancel would not say what each
// does; true for the confirming (right) button.
bool Confirm(const QString& message, bool canBeUndone, const QString& confirmCaption, const QString& cancelCaption);
// The same under the caller's title.
bool CustomConfirm(const QString& title, const QString& message, bool canBeUndone);

}  // namespace T7NExtensions
