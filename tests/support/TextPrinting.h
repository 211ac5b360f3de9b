#pragma once

#include <QString>
#include <ostream>

// Texts as they read in failure messages, and so lists of them too: without it GoogleTest prints
// a QString as the bytes of the object. One definition for every test program.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
