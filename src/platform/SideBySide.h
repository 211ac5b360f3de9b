#pragma once

#include <QtGlobal>
#include <climits>
#include <functional>

#include "platform/WorkPool.h"

// Work split into shares that need nothing of one another, run side by side on the program's
// one pool. The shell hands its pool over once, before anything splits work, and takes it back
// after the work that splits has stopped: the routines that split (deciphering a large document,
// reading the portal cache's pieces, counting the portal's jobs, writing and decoding a job's
// record) sit under a dozen readers and writers in as many libraries, none of which owns the
// pool. Without a pool (a test or tool that handed none) every share runs on the thread that
// asked.
namespace SideBySide {

// Hands the program's pool over; nullptr takes it back. The pool outlives its being handed.
// Answers the one handed before.
WorkPool* hand(WorkPool* pool);

// As WorkPool::shares on the pool handed over; 1 without one.
qsizetype shares(qsizetype size, qsizetype smallest);

// As WorkPool::run on the pool handed over; one share after the other without one.
void run(qsizetype count, const std::function<void(qsizetype)>& share, int mostHelpers = INT_MAX);

// As WorkPool::start on the pool handed over; without one, the shares run when waited for.
WorkPool::Shares start(qsizetype count, std::function<void(qsizetype)> share, int mostHelpers = INT_MAX);

}  // namespace SideBySide
