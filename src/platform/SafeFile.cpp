#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <filesystem>

#include "platform/WriteFailure.h"

namespace SafeFile {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  // commit() misses a short write of the buffer (a full disk), so every byte is checked and
  // flushed first. The system's reason is taken at the step that failed, before anything else
  // can set errno.
  WriteFailure::note(0);
  errno = 0;
  const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
  if (written && file.commit()) return true;
  // Qt refuses a folder in the file's place before the system is asked, so errno tells nothing
  // then; it is read first, as the look at the folder sets it again.
  const int systemError = errno;
  WriteFailure::note(QFileInfo(path).isDir() ? EISDIR : systemError);
  if (error) *error = file.errorString();
  file.cancelWriting();
  return false;
}

bool writeRefetchable(const QString& path, const QByteArray& bytes, QString* error) {
  const QFileInfo target(path);
  QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  WriteFailure::note(0);
  errno = 0;
  const bool written = file.open() && file.write(bytes) == bytes.size() && file.flush();
  file.close();
  std::error_code renamed;
  // std::filesystem::rename replaces the old file in one step, where QFile::rename refuses to.
  if (written) std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(),
                                       QFile::encodeName(target.absoluteFilePath()).toStdString(), renamed);
  if (written && !renamed) {
    file.setAutoRemove(false);
    return true;
  }
  WriteFailure::note(written ? renamed.value() : errno);
  if (error) *error = written ? QString::fromStdString(renamed.message()) : file.errorString();
  return false;
}

bool writeOwnerOnly(const QString& path, const QByteArray& bytes, QString* error) {
  // QSaveFile makes its temporary file private and gives it the permissions of the file it
  // replaces, but a new file gets those the umask leaves. So the file is first narrowed to its
  // owner, or made empty and private when it is new (read back as no content).
  constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QFile target(path);
  const bool prepared = target.exists() ? target.setPermissions(kOwnerOnly)
                                        : target.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
  if (!prepared) {
    if (error) *error = target.errorString();
    return false;
  }
  target.close();
  return write(path, bytes, error);
}

bool hasContent(const QString& path) {
  QFile stored(path);
  if (!stored.exists()) return false;
  if (!stored.open(QIODevice::ReadOnly)) return true;
  return !stored.readAll().trimmed().isEmpty();
}

QString keepAside(const QString& path) {
  QString aside = path + QStringLiteral(".damaged");
  for (int number = 2; QFileInfo::exists(aside); ++number) aside = path + QStringLiteral(".damaged-%1").arg(number);
  return QFile::rename(path, aside) ? aside : QString();
}

}  // namespace SafeFile
