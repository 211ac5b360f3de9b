// The registry of library files: which files the program knows, in which list and order, under
// which display names. The user-interface thread changes it; the portal worker reads it while it
// builds library files, so every access holds the registry's lock. The lock is recursive since
// sorting asks for display names, which may open a file and fill the name cache.

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <utility>

#include "edition/OEMControl.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"
#include "platform/ProcessState.h"

namespace {

// A registered file with its key, worked out once: comparing keys is what every registration
// does against every entry.
struct Entry {
  QString file;
  QString key;
};

struct Registry {
  QList<Entry> user;
  QList<Entry> provided;
  QHash<QString, QString> displayNames;  // file key -> display name
  QString libraryFolder;
  QString oemLibraryFolder;
  QList<SpotColorLibrary::DamagedLibrary> damaged;  // found at start-up, not yet told
};

std::recursive_mutex& registryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

Registry& registry() {
  static Registry shared;
  return shared;
}

template <typename F>
auto withRegistry(F f) {
  std::lock_guard guard(registryMutex());
  return f(registry());
}

QStringList filesOf(const QList<Entry>& entries) {
  QStringList files;
  files.reserve(entries.size());
  for (const Entry& entry : entries) files << entry.file;
  return files;
}

void removeKey(QList<Entry>& entries, const QString& key) {
  for (qsizetype index = entries.size() - 1; index >= 0; --index) {
    if (entries[index].key == key) entries.removeAt(index);
  }
}

// Orders items by their display names, trimmed, letter case ignored; equal names keep their order.
template <typename T, typename NameOf>
void sortByDisplayName(QList<T>& items, NameOf nameOf) {
  QList<std::pair<QString, T>> keyed;
  keyed.reserve(items.size());
  for (const T& item : items) keyed.append({nameOf(item).trimmed(), item});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& first, const auto& second) {
    return first.first.compare(second.first, Qt::CaseInsensitive) < 0;
  });
  for (qsizetype index = 0; index < items.size(); ++index) items[index] = keyed[index].second;
}

// Called with the registry's lock held.
void sortEntries(Registry& r, QList<Entry>& entries) {
  sortByDisplayName(entries, [&](const Entry& entry) {
    const auto cached = r.displayNames.constFind(entry.key);
    return cached != r.displayNames.constEnd() ? *cached : SpotColorLibrary::DisplayNameForFile(entry.file);
  });
}

// True when the file's display name is the name sought, compared as names are.
bool showsName(const QString& file, const QString& key) {
  return LibraryFiles::nameKey(SpotColorLibrary::DisplayNameForFile(file)) == key;
}

// A damaged user library file: kept aside, so that a new copy (downloaded or imported again) can
// take its name, and noted so that the user learns why it is missing.
void keepAsideAndNote(const QString& file) {
  const SpotColorLibrary::DamagedLibrary found{SpotColorLibrary::FileNameToLibraryname(QFileInfo(file).fileName()),
                                               file, LibraryFiles::keepDamagedAside(file)};
  qWarning().noquote() << QStringLiteral("The library file \"%1\" is damaged; %2.")
                              .arg(file, found.keptAs.isEmpty() ? QStringLiteral("it could not be moved aside")
                                                                : QStringLiteral("kept aside as \"%1\"").arg(found.keptAs));
  withRegistry([&](Registry& r) { r.damaged << found; });
}

}  // namespace

void SpotColorLibrary::Init() {
  withRegistry([](Registry& r) {
    r.user.clear();
    r.provided.clear();
    r.displayNames.clear();
  });
  const QString programFolder = QDir(Folders::applicationData()).absoluteFilePath(OEMControl::GetAppTitle());
  if (!QDir().mkpath(programFolder)) return;
  const QString libraries = QDir(programFolder).absoluteFilePath(QStringLiteral("Libraries"));
  QDir().mkpath(libraries);
  withRegistry([&](Registry& r) {
    r.libraryFolder = libraries;
    r.oemLibraryFolder = QDir(Folders::resources()).absoluteFilePath(QStringLiteral("color_libraries"));
  });
  ProcessLibraryFolder(libraries, false);
}

void SpotColorLibrary::ProcessLibraryFolder(const QString& folder, bool providedList) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  // Regular files only (and links to them): a pipe or device named like a library is no library.
  const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& item : items) {
    if (!item.fileName().trimmed().toLower().endsWith(LibraryFiles::kExtension)) continue;
    const QString file = item.absoluteFilePath();
    auto library = openIfPresent(file, true);
    const bool opened = library && library->Live();
    // A file damaged inside opens as a sound one does and would show the colours before the
    // damage: each of the user's files has its pages read once (SQLite's quick check, as long as
    // the file is) before it is listed. The provided libraries are the program's own.
    if (providedList || !LibraryFiles::isDamagedLibraryFile(file)) {
      if (opened) LibraryRegister(library.get(), false);
      continue;
    }
    library.reset();  // let go of before it is moved
    keepAsideAndNote(file);
  }
  withRegistry([&](Registry& r) { sortEntries(r, providedList ? r.provided : r.user); });
}

void SpotColorLibrary::LibraryRegister(const SpotColorLibrary* library, bool sortAfter) {
  if (!library || library->file().isEmpty()) return;
  const Entry entry{library->file(), FileKey(library->file())};
  const QString displayName = library->DisplayName();
  const bool provided = library->isOEM();
  withRegistry([&](Registry& r) {
    removeKey(r.provided, entry.key);
    removeKey(r.user, entry.key);
    QList<Entry>& list = provided ? r.provided : r.user;
    list << entry;
    r.displayNames.insert(entry.key, displayName);
    if (sortAfter) sortEntries(r, list);
  });
}

void SpotColorLibrary::LIbraryDeregister(const SpotColorLibrary* library) {
  if (library) forgetFile(library->file());
}

void SpotColorLibrary::forgetFile(const QString& file) {
  if (file.isEmpty()) return;
  const QString key = FileKey(file);
  withRegistry([&](Registry& r) {
    removeKey(r.provided, key);
    removeKey(r.user, key);
    r.displayNames.remove(key);
  });
}

QList<SpotColorLibrary::DamagedLibrary> SpotColorLibrary::TakeDamagedLibraries() {
  return withRegistry([](Registry& r) { return std::exchange(r.damaged, {}); });
}

QStringList SpotColorLibrary::UserLibraries() {
  return withRegistry([](Registry& r) { return filesOf(r.user); });
}

QStringList SpotColorLibrary::OEMLIbraries() {
  return withRegistry([](Registry& r) { return filesOf(r.provided); });
}

QStringList SpotColorLibrary::ListLibraries(bool userOnly) {
  return withRegistry([&](Registry& r) {
    QStringList files = userOnly ? QStringList() : filesOf(r.provided);
    return files << filesOf(r.user);
  });
}

void SpotColorLibrary::SortLibraries(QStringList& files) {
  std::lock_guard guard(registryMutex());  // the names stay as they are while sorting
  sortByDisplayName(files, [](const QString& file) { return DisplayNameForFile(file); });
}

QString SpotColorLibrary::DisplayNameForFile(const QString& file) {
  if (file.isEmpty()) return {};
  const QString key = FileKey(file);
  const std::optional<QString> cached = withRegistry([&](Registry& r) -> std::optional<QString> {
    const auto found = r.displayNames.constFind(key);
    if (found == r.displayNames.constEnd()) return std::nullopt;
    return *found;
  });
  if (cached) return *cached;
  const QString fromFileName = FileNameToLibraryname(QFileInfo(file).fileName());
  const auto library = openIfPresent(file, true);
  if (!library || !library->Live()) return fromFileName;
  QString displayName = library->DisplayName();
  library->disconnect();
  if (displayName.trimmed().isEmpty()) displayName = fromFileName;
  withRegistry([&](Registry& r) { r.displayNames.insert(key, displayName); });
  return displayName;
}

QString SpotColorLibrary::FileKey(const QString& file) {
  if (file.isEmpty()) return {};
  const QFileInfo info(file);
  QString path = info.canonicalFilePath();
  if (path.isEmpty()) {
    // A file that is gone: its folder, which usually remains, still resolves.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    path = folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
  }
  return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool SpotColorLibrary::SameFile(const QString& first, const QString& second) {
  if (first.isEmpty() || second.isEmpty()) return false;
#ifdef Q_OS_WIN
  return FileKey(first).compare(FileKey(second), Qt::CaseInsensitive) == 0;
#else
  return FileKey(first) == FileKey(second);
#endif
}

QString SpotColorLibrary::FileNameToLibraryname(const QString& fileName) {
  if (!fileName.endsWith(LibraryFiles::kExtension, Qt::CaseInsensitive)) return fileName;
  return fileName.left(fileName.size() - LibraryFiles::kExtension.size());
}

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::GetLibrary(const QString& name, bool metadataOnly) {
  const QString key = LibraryFiles::nameKey(name);
  QStringList candidates = UserLibraries();
  candidates << OEMLIbraries();
  for (const QString& file : candidates) {
    if (!showsName(file, key)) continue;
    auto library = openIfPresent(file, metadataOnly);
    return library && library->Live() ? library : nullptr;
  }
  return nullptr;
}

bool SpotColorLibrary::CanAddLibraryWithName(const QString& name) {
  const QString key = LibraryFiles::nameKey(name);
  QStringList registered = UserLibraries();
  registered << OEMLIbraries();
  return std::none_of(registered.cbegin(), registered.cend(), [&](const QString& file) { return showsName(file, key); });
}

QString SpotColorLibrary::LibraryFolder() {
  return withRegistry([](Registry& r) { return r.libraryFolder; });
}

QString SpotColorLibrary::OemLibraryFolder() {
  return withRegistry([](Registry& r) { return r.oemLibraryFolder; });
}

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::openIfPresent(const QString& file, bool metadataOnly) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return nullptr;
  return std::make_shared<SpotColorLibrary>(file, metadataOnly);
}

void SpotColorLibrary::reset() {
  withRegistry([](Registry& r) { r = Registry{}; });
}
const ProcessState::OnReset kResetWithTheProcess(&SpotColorLibrary::reset);
