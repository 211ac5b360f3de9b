/*
 * Answers where the program's folders lie, from two overrides held in function-local statics. The
 * five user folders share one path: under the root when it is set, else a standard location from
 * Qt. resources() heeds its own override and not the root. Paths are worked out at each call, so a
 * setter takes effect from the next one.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/EnvironmentSettings.h"
#include "platform/ProcessState.h"

namespace {

QString environmentRoot() { return EnvironmentSettings::value("ORVEL_HOME", {}); }

QString& rootOverride() {
  static QString root = environmentRoot();
  return root;
}

QString& resourcesOverride() {
  static QString folder;
  return folder;
}

QString underRootOr(const char* child, QStandardPaths::StandardLocation location) {
  const QString& root = rootOverride();
  // With root /tmp/t, caches() gives /tmp/t/Caches.
  if (!root.isEmpty()) return QDir(root).absoluteFilePath(QString::fromLatin1(child));
  return QDir(QStandardPaths::writableLocation(location)).absolutePath();
}

}  // namespace

namespace Folders {

QString preferences() { return underRootOr("Preferences", QStandardPaths::GenericConfigLocation); }
QString applicationData() { return underRootOr("ApplicationData", QStandardPaths::GenericDataLocation); }
QString caches() { return underRootOr("Caches", QStandardPaths::GenericCacheLocation); }
QString desktop() { return underRootOr("Desktop", QStandardPaths::DesktopLocation); }
QString documents() { return underRootOr("Documents", QStandardPaths::DocumentsLocation); }

QString resources() {
  if (!resourcesOverride().isEmpty()) return resourcesOverride();
  // Without an application object Qt cannot tell the executable's folder.
  if (QCoreApplication::instance()) {
    const QString installed = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("resources");
    if (QFileInfo(installed).isDir()) return installed;
  }
  return QStringLiteral(ORVEL_SOURCE_RESOURCES);
}

void setResourcesFolder(const QString& folder) { resourcesOverride() = folder; }
const ProcessState::OnReset kResetWithTheProcess([] { setResourcesFolder({}); });

void setOverrideRoot(const QString& root) {
  // Made absolute now, so that a later change of the current directory does not move the folders.
  rootOverride() = root.isEmpty() ? environmentRoot() : QDir(root).absolutePath();
}

QString overrideRoot() { return rootOverride(); }

}  // namespace Folders
