#pragma once

// Memory the program has freed, handed back to the system. The allocator keeps freed pages for
// later use, so that after a large piece of work (the values of a whole history collected, a
// page of jobs decoded) the program stays as large as it was at its peak for the rest of the
// run: some 100 MB over a history of 100,000 jobs.
namespace FreedMemory {

// Asks for the freed memory to be handed back a moment from now, on a thread of its own, once
// whatever the work leaves behind has been let go of; calls meanwhile ask once. From the
// user-interface thread.
void returnSoon();

}  // namespace FreedMemory
