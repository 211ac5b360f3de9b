// Deleting whole libraries: the confirmed delete of the library manager, a local library's file,
// and a user library found by its name. The portal side of deleting a workspace library is
// deletePortalLibrary in SpotColorLibraryPortal.cpp; the lists hear of it through
// SpotLibraryListBox::LibraryRemoved.

#include <QFileInfo>

#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"

namespace {

const QString kCouldNotRemove = QStringLiteral("The library could not be removed.");

}  // namespace

void SpotColorLibrary::RemoveLocalWithName(const QString& name) {
  try {
    const QString sought = LibraryFiles::fileNameComponent(name.trimmed()) + LibraryFiles::kExtension;
    const auto matches = [&](const QString& file) {
      return QFileInfo(file).fileName().trimmed().compare(sought, Qt::CaseInsensitive) == 0;
    };
    QString found;
    for (const QStringList& list : {UserLibraries(), OEMLIbraries()}) {
      for (qsizetype index = list.size() - 1; index >= 0 && found.isEmpty(); --index) {
        if (matches(list[index])) found = list[index];
      }
      if (!found.isEmpty()) break;
    }
    if (found.isEmpty()) return;
    forgetFile(found);
    LibraryFiles::removeDatabaseFile(found);
  } catch (const std::exception&) {
  }
}

bool SpotColorLibrary::DeleteConfirmed() {
  if (!mayChange()) return false;
  try {
    return isPortalBacked() ? deletePortalLibrary() : deleteLocalLibrary();
  } catch (const std::exception&) {
    LastMutationError = kCouldNotRemove;
    return false;
  }
}

void SpotColorLibrary::Delete() { DeleteConfirmed(); }

bool SpotColorLibrary::deleteLocalLibrary() {
  // The file this object opened, whatever letter case its name has on disk, and also when a list
  // has closed the object since the user confirmed. An object that never opened one has nothing
  // to delete.
  const QString ownFile = mOpenedFile;
  if (ownFile.isEmpty()) {
    LastMutationError = kCouldNotRemove;
    return false;
  }
  forgetFile(ownFile);
  disconnect();
  db = nullptr;
  mOpenedFile.clear();
  if (!LibraryFiles::removeDatabaseFile(ownFile)) {
    LastMutationError = QStringLiteral("The local library file could not be removed.");
    return false;
  }
  return true;
}
