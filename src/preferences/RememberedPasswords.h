#pragma once

#include <QString>

// Passwords the program remembers for a sign-in live in the credential store, never in the
// preferences file, where older versions kept them.
namespace RememberedPasswords {

// The password kept under the entry. One that the preferences still hold under `formerKey`
// moves to the credential store, and leaves the preferences once the store is known to hold it.
QString read(const QString& entry, const QString& formerKey);

void write(const QString& entry, const QString& password);

}  // namespace RememberedPasswords
