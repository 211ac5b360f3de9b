#include "support/FolderRemoval.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "platform/Folders.h"

namespace {

bool refuse(const QString& folder, const char* why) {
  qWarning().noquote() << "Not removing" << (folder.isEmpty() ? QStringLiteral("an empty path") : folder) << "-" << why;
  return false;
}

// A folder that exists is judged where it really is, so that a link inside the root cannot lead
// the removal outside it; one that does not is judged by its name.
QString resolved(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace

bool removeTestFolder(const QString& folder) {
  if (folder.isEmpty() || QDir::isRelativePath(folder))
    return refuse(folder, "an empty or relative path names the working folder.");
  const QString root = Folders::overrideRoot();
  if (root.isEmpty() || QDir::isRelativePath(root)) return refuse(folder, "this run has no temporary root.");
  const QString target = resolved(folder);
  if (!target.startsWith(resolved(root) + QLatin1Char('/')))
    return refuse(folder, "it is not inside this run's temporary root.");
  return QDir(target).removeRecursively();
}
