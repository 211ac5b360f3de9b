#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "cloud_libraries/Tintory.h"

namespace Tintory {

struct Session;

// The cloud catalogue: the libraries of each category, as the last load found them. The
// program's is made and owned by the shell and handed to the windows and jobs that read or fill
// it; a test makes its own, so each starts from an empty catalogue.
//
// It is also the session with the service whose libraries it holds: the account its requests
// send, that account's cache and its requests under way are its own (TintorySession.h), so
// that two catalogues signed in to two accounts share none of them.
class Catalogue {
public:
  Catalogue();
  // Handed down by reference: the loader's jobs fill the one they were given.
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  // The loader's jobs fill the catalogue they were given: they are stopped before it goes.
  ~Catalogue();

  // The account every later request made for this catalogue sends, held in memory only.
  void setAccount(const QString& email, const QString& password);
  QString email() const;
  QString password() const;
  // Ends this session's requests under way and refuses new ones (the program is closing).
  void abortRequests();
  // Takes new requests again after abortRequests.
  void resumeRequests();

  Session& session() const { return *mSession; }

  std::recursive_mutex mutex;
  QList<LibraryPtr> custom;
  QList<LibraryPtr> shared;
  QList<LibraryPtr> purchased;
  QList<LibraryPtr> other;
  QList<LibraryPtr> privateLibraries;  // no category fills it; it only counts

private:
  std::unique_ptr<Session> mSession;
};

// The one lock of the cloud catalogue: the per-category lists and every change to a library
// record the catalogue holds are made under it, and copies for other threads are taken under it.

inline std::unique_lock<std::recursive_mutex> LockCatalogue(Catalogue& catalogue) {
  return std::unique_lock(catalogue.mutex);
}

template <class Read>
auto CatalogueRead(Catalogue& catalogue, const LibraryPtr& library, Read read) {
  const auto lock = LockCatalogue(catalogue);
  return read(*library);
}

template <class Change>
void CatalogueChange(Catalogue& catalogue, Change change) {
  const auto lock = LockCatalogue(catalogue);
  change();
}

}  // namespace Tintory
