#pragma once

#include <mutex>

#include "cloud_libraries/Tintory.h"

// The one lock of the cloud catalogue: the per-category lists and every change to a library
// record the catalogue holds are made under it, and copies for other threads are taken under it.
namespace Tintory {

std::unique_lock<std::recursive_mutex> LockCatalogue();

template <class Read>
auto CatalogueRead(const LibraryPtr& library, Read read) {
  const auto lock = LockCatalogue();
  return read(*library);
}

template <class Change>
void CatalogueChange(Change change) {
  const auto lock = LockCatalogue();
  change();
}

}  // namespace Tintory
