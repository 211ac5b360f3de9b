/*
 * Builds the report template's path and checks the disk at each call, so the answer follows the
 * file's coming and going.
 */
#include "io/ReportTemplateFile.h"

#include <QDir>
#include <QFileInfo>

#include "colour/T7NCMProfiles.h"

namespace T7NApp {

QString getReportTemplate() {
  const QString folder = T7NCM::systemFolder();
  // Without this test, an empty folder name would make QDir look in the current directory.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
  const QString file = QDir(folder).filePath(QStringLiteral("Vexo Orvel Report Template.pdf"));
  return QFileInfo::exists(file) ? file : QString();
}

}  // namespace T7NApp
