#pragma once

#include <mutex>

#include "cloud_libraries/Tintory.h"
#include "platform/ProcessState.h"

namespace Tintory {

// The cloud catalogue: the libraries of each category, as the last load found them. The
// program's is made and owned by the shell; the catalogue operations use the one in use.
class Catalogue : public ProcessState::Owned<Catalogue> {
public:
  std::recursive_mutex mutex;
  QList<LibraryPtr> custom;
  QList<LibraryPtr> shared;
  QList<LibraryPtr> purchased;
  QList<LibraryPtr> other;
  QList<LibraryPtr> privateLibraries;  // no category fills it; it only counts
};

// The one lock of the cloud catalogue: the per-category lists and every change to a library
// record the catalogue holds are made under it, and copies for other threads are taken under it.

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
