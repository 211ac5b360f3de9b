#pragma once

#include <QtGlobal>

// Memory the program has freed, handed back to the system. The allocator keeps freed pages for
// later use, so that after a large piece of work (the values of a whole history collected, a
// page of jobs decoded) the program stays as large as it was at its peak for the rest of the
// run: some 100 MB over a history of 100,000 jobs.
namespace FreedMemory {

// Keeps the allocator to a few pools of memory for all the program's threads. By default each
// thread that allocates gets a pool of its own, up to eight a processor, and the freed memory of
// a pool stays resident wherever a few of the pool's blocks are still held, which handing back
// cannot change: on sixteen processors, once the values of 10,000 jobs were collected, the
// program held 85 MB of its own, with four pools 44 MB. A number of pools set in
// MALLOC_ARENA_MAX stands. First thing in main, before any thread is started.
void keepFewPools();

// Asks for the freed memory to be handed back a moment from now, on a thread of its own, once
// whatever the work leaves behind has been let go of; calls meanwhile ask once. From the
// user-interface thread.
void returnSoon();

// Hands the freed memory back at once, on the calling thread: a worker's that has just let go of
// a large piece of work, never the user-interface thread (walking the heap takes some 15 ms at
// 300 MB).
void returnNow();
// How often returnNow has handed memory back in this process, for those who check that a piece
// of work hands back what it let go of.
qint64 returnedNow();

}  // namespace FreedMemory
