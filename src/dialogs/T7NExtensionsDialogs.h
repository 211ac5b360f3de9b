#pragma once

#include <QString>

// The confirmation questions of the program's windows, above the boxes that ask them.
namespace T7NExtensions {

// Asks the user to confirm a change (T7NMessageBoxConfirm) under the title "Confirm" and
// answers true for OK. A change that cannot be undone says so below the message.
bool Confirm(const QString& message, bool canBeUndone);
// The same under the caller's title.
bool CustomConfirm(const QString& title, const QString& message, bool canBeUndone);

}  // namespace T7NExtensions
