#include "platform/Leftovers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <signal.h>

namespace {
constexpr qint64 kUntaggedAgeSeconds = 3600;
}  // namespace

namespace Leftovers {

QString ownerTag() { return QStringLiteral("p%1").arg(QCoreApplication::applicationPid()); }

bool ownerEnded(const QString& tag) {
  bool number = false;
  const qint64 pid = tag.startsWith(QLatin1Char('p')) ? tag.mid(1).toLongLong(&number) : 0;
  if (!number || pid <= 0) return true;
  // Signal 0 only asks whether the process exists; one of another user answers EPERM and runs.
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeEnded(const QString& folder, const QRegularExpression& name) {
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return;
  const auto entries =
      QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    const QRegularExpressionMatch match = name.match(entry.fileName());
    if (!match.hasMatch()) continue;
    const QString owner = match.captured(QStringLiteral("owner"));
    if (!ownerEnded(owner)) continue;
    // An untagged entry may belong to an older copy of the program that is still running: only
    // one that has not changed for a while is surely left over.
    if (owner.isEmpty() && entry.lastModified().secsTo(QDateTime::currentDateTime()) < kUntaggedAgeSeconds) continue;
    const QString path = entry.absoluteFilePath();
    if (entry.isDir()) {
      if (QDir::isAbsolutePath(path) && path != QDir::rootPath()) QDir(path).removeRecursively();
    } else {
      QFile::remove(path);
      QFile::remove(path + QStringLiteral("-journal"));
    }
  }
}

}  // namespace Leftovers
