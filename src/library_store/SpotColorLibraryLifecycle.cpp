// Whole libraries: creating, importing and renaming them (deleting them: SpotColorLibraryDelete.cpp). Names that become
// file names are made one file-name component in the user's library folder first.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "colour/CMColor.h"
#include "io/CxF3.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"

namespace {

const QString kCouldNotRename = QStringLiteral("The library could not be renamed.");

bool folderExists(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

// Opens (or makes) the library file and registers it when it opened.
std::shared_ptr<SpotColorLibrary> openAndRegister(const QString& file) {
  auto library = std::make_shared<SpotColorLibrary>(file, false);
  SpotColorLibrary::LibraryRegister(library.get(), true);
  return library;
}

// The copy is made under a hidden name beside the target, which no library list takes up, and
// is put in place only once it opens and every page of it reads: a file that does not leaves
// nothing behind, so that it neither takes the name nor lies in the folder unlisted. A file of
// the target's name that no registered library shows is left alone: the move fails.
std::shared_ptr<SpotColorLibrary> placeCheckedCopy(const QString& file, const QString& target) {
  const QFileInfo placed(target);
  const QString staging =
      placed.dir().filePath(QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part"));
  if (!QFile::copy(file, staging)) {
    qWarning().noquote() << "The library file could not be copied into the library folder:" << file;
    return nullptr;
  }
  const QString reason = LibraryFiles::unreadableLibraryReason(staging);
  // The check's reading left the log files of a write-ahead library under the staging name.
  LibraryFiles::removeSideFiles(staging);
  if (!reason.isEmpty() || !QFile::rename(staging, target)) {
    qWarning().noquote() << "The library file was not taken in:"
                         << (reason.isEmpty() ? QStringLiteral("its name is taken") : reason);
    LibraryFiles::removeDatabaseFile(staging);
    return nullptr;
  }
  auto library = openAndRegister(target);
  if (library->Live()) return library;
  qWarning().noquote() << "The library file was not taken in: it does not open as a library.";
  library->disconnect();
  LibraryFiles::removeDatabaseFile(target);
  return nullptr;
}

}  // namespace

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::createLibrary(const QString& name) {
  const QString component = LibraryFiles::fileNameComponent(name);
  if (component.isEmpty() || !CanAddLibraryWithName(component)) return nullptr;
  if (!folderExists(LibraryFolder())) return nullptr;
  const QString file = LibraryFiles::libraryFileFor(component);
  if (file.isEmpty()) return nullptr;
  return openAndRegister(file);
}

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::addNew(const QString& name) {
  try {
    const QString file = LibraryFiles::libraryFileFor(name);
    if (file.isEmpty() || !folderExists(LibraryFolder()) || QFileInfo::exists(file)) return nullptr;
    return openAndRegister(file);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::ImportLibrary(const QString& file, const QString& name) {
  if (file.isEmpty()) return nullptr;
  try {
    QString base = name;
    if (name.trimmed().isEmpty()) {
      const QString fileName = QFileInfo(file).fileName().trimmed();
      if (!fileName.endsWith(LibraryFiles::kExtension, Qt::CaseInsensitive)) return nullptr;
      base = fileName.left(fileName.size() - LibraryFiles::kExtension.size());
    }
    const QString component = LibraryFiles::fileNameComponent(base);
    if (component.isEmpty()) return nullptr;
    const QString target = LibraryFiles::libraryFileFor(LibraryFiles::firstFreeLibraryName(component));
    if (target.isEmpty()) return nullptr;
    return placeCheckedCopy(file, target);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::ImportCXF(const QString& file) {
  try {
    const QFileInfo info(file);
    const QString fileName = info.fileName().trimmed();
    if (file.isEmpty() || !info.isReadable() || !fileName.endsWith(QLatin1String(".cxf"), Qt::CaseInsensitive)) return nullptr;
    const QList<std::shared_ptr<CMColor>> colours = CxF3::ImportCxF(file);
    if (colours.isEmpty()) return nullptr;
    const QString base = LibraryFiles::fileNameComponent(fileName.left(fileName.size() - 4));
    if (base.isEmpty()) return nullptr;
    const QString candidate = LibraryFiles::firstFreeLibraryName(base);
    if (candidate.isEmpty()) return nullptr;
    addNew(candidate);
    auto library = GetLibrary(candidate, false);
    if (!library) return nullptr;
    for (const std::shared_ptr<CMColor>& colour : colours) {
      if (colour) library->addColor(colour);
    }
    LibraryRegister(library.get(), true);
    return library;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool SpotColorLibrary::RenameConfirmed(const QString& newName) {
  if (!mayChange()) return false;
  if (newName.trimmed().isEmpty()) {
    LastMutationError = QStringLiteral("The library name cannot be empty.");
    return false;
  }
  try {
    return isPortalBacked() ? renamePortalLibrary(newName) : renameLocalLibrary(newName);
  } catch (const std::exception&) {
    LastMutationError = kCouldNotRename;
    return false;
  }
}

void SpotColorLibrary::rename(const QString& newName) { RenameConfirmed(newName); }

bool SpotColorLibrary::renameLocalLibrary(const QString& newName) {
  const QString oldFile = file();
  const QString newFile = LibraryFiles::libraryFileFor(newName);
  if (oldFile.isEmpty() || newFile.isEmpty()) {
    LastMutationError = kCouldNotRename;
    return false;
  }
  if (newFile == oldFile) return true;
  LIbraryDeregister(this);
  disconnect();
  db = nullptr;
  // QFile::rename never replaces an existing file, so a stray file of the new name stays intact.
  const bool renamed = QFile::rename(oldFile, newFile);
  open(renamed ? newFile : oldFile, false);
  LibraryRegister(this, true);
  if (!renamed) {
    LastMutationError = kCouldNotRename;
    return false;
  }
  return Live();
}
