#pragma once

#include <cstddef>

// The io tests' global operator new, which counts what the calling thread asks of it and can be
// told to refuse large requests, as a computer short of memory does. Qt's containers allocate
// their elements with malloc and are not seen; the standard library's containers, shared
// pointers and the XML elements of a part are.
namespace CountedAllocations {

// The bytes this thread has asked operator new for so far.
std::size_t bytesAsked();
// Has every request of this thread for at least `bytes` raise std::bad_alloc from now on; 0
// refuses none. (A request inside a QHash's insertion is not refused: Qt 6.4 ends the program
// there, its insertion being noexcept.)
void refuseRequestsOf(std::size_t bytes);
// How many requests were refused since refuseRequestsOf.
std::size_t refused();

}  // namespace CountedAllocations
