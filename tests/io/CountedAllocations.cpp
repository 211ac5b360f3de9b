/*
 * Replaces the program's global operator new and delete with versions built on malloc and free.
 * The four forms of new lead to allocate, which adds to the byte count and throws once a request
 * reaches the limit. Count, limit and number of refusals are thread_local, so a limit set in one
 * thread leaves the requests of other threads alone.
 */
#include "CountedAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t gBytesAsked = 0;
thread_local std::size_t gRefusedFrom = 0;  // 0: none is refused
thread_local std::size_t gRefused = 0;

void* allocate(std::size_t size) {
  // Counted before the limit is checked, so a refused request is part of bytesAsked() too.
  gBytesAsked += size;
  if (gRefusedFrom > 0 && size >= gRefusedFrom) {
    ++gRefused;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for a lack of memory here.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace CountedAllocations {

std::size_t bytesAsked() { return gBytesAsked; }

void refuseRequestsOf(std::size_t bytes) {
  gRefusedFrom = bytes;
  gRefused = 0;
}

std::size_t refused() { return gRefused; }

}  // namespace CountedAllocations

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
