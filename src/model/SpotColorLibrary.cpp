/*
 * Decides whether a colour may join a library by its name, and keeps one process-wide list of
 * library files, which Init rebuilds from folders on disk.
 */
#include "model/SpotColorLibrary.h"

#include <QDir>

#include "colour/CMColor.h"
#include "colour/T7NCMProfiles.h"
#include "platform/Folders.h"

namespace {
// " Warm Red" and "warm red" both become "warm red", so they count as one name.
QString comparable(const QString& name) { return name.trimmed().toLower(); }

void registerLibrariesIn(const QDir& folder) {
  for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.vexo")}, QDir::Files, QDir::Name))
    SpotColorLibrary::RegisteredLibraryFiles().append(file.absoluteFilePath());
}
}  // namespace

bool SpotColorLibrary::CanAddSpot(const std::shared_ptr<const CMColor>& colour) const {
  if (!colour) return false;
  const QString name = comparable(colour->name);
  if (name.isEmpty()) return false;
  // Null entries in the list are skipped, so they block no name.
  for (const std::shared_ptr<CMColor>& held : Colors)
    if (held && comparable(held->name) == name) return false;
  return true;
}

QStringList& SpotColorLibrary::RegisteredLibraryFiles() {
  static QStringList files;
  return files;
}

QString SpotColorLibrary::UserLibraryFolder() {
  const QString data = T7NCM::systemFolder();
  return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Libraries"));
}

void SpotColorLibrary::Init(const QString&, bool includeShipped) {
  // Emptied first, so that a repeated call lists no file twice.
  RegisteredLibraryFiles().clear();
  const QString folder = UserLibraryFolder();
  // Returning here leaves the shipped libraries unregistered too.
  if (folder.isEmpty() || !QDir().mkpath(folder)) return;
  registerLibrariesIn(QDir(folder));
  if (includeShipped) registerLibrariesIn(QDir(Folders::resources()).filePath(QStringLiteral("color_libraries")));
}
