#pragma once

#include <QtGlobal>
#include <functional>

// Work split into shares that need nothing of one another, run at once on threads of their own.
namespace SideBySide {

// As many shares as the processors can run at once, at most one for each `smallest` of `size`
// and at least one.
qsizetype shares(qsizetype size, qsizetype smallest);

// Runs share(0) to share(count - 1), the first on the calling thread and each other one on a
// thread of its own (on the calling thread too when no thread can be had), and returns when all
// have ended.
void run(qsizetype count, const std::function<void(qsizetype)>& share);

}  // namespace SideBySide
