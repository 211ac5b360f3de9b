/*
 * Turns the error number of a failed write into advice for the user. The number stays in a
 * per-thread slot until the next note or a reset, so it must be read on the thread that noted it.
 * probe yields numbers of the same kind before a write, and describe words either.
 */
#include "platform/WriteFailure.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/ProcessState.h"

namespace WriteFailure {

namespace {

thread_local int tLast = 0;

// Clears only the slot of the thread that runs the reset, since each thread has its own.
const ProcessState::OnReset kReset([] { tLast = 0; });

}  // namespace

void note(int systemError) { tLast = systemError; }

int last() { return tLast; }

QString describe(int systemError) {
  switch (systemError) {
    case EROFS: return QStringLiteral("The folder is on a disk that can only be read. Choose another folder and save again.");
    case EACCES:
    case EPERM:
      return QStringLiteral("You have no permission to write in this folder or to replace this file. Choose a folder "
                            "of your own and save again.");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return QStringLiteral("The disk is full. Free some space on it, or choose another disk, and save again.");
    case ETXTBSY:
    case EBUSY:
      return QStringLiteral("The file is in use by another program. Close it there and save again.");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("The folder does not exist any more. Choose another folder and save again.");
    case EISDIR:
      return QStringLiteral("A folder of that name is in the way. Choose another name, or another folder, and "
                            "save again.");
    case ENAMETOOLONG: return QStringLiteral("The file's name is too long. Choose a shorter name and save again.");
    // No number is known, so the advice stands without a cause; strerror(0) would report success.
    case 0: return QStringLiteral("Choose another folder and save again.");
    default:
      return QStringLiteral("The system said: %1. Choose another folder and save again.")
          .arg(QString::fromLocal8Bit(std::strerror(systemError)));
  }
}

int probe(const QString& path) {
  const QFileInfo file(path);
  // Asked first: a folder that may be written would pass the access check below and give 0.
  if (file.isDir()) return EISDIR;
  const auto writable = [](const QString& name) {
    // errno is read straight after the call, before another can change it. A read-only disk gives
    // EROFS here, which describe words apart from EACCES.
    return ::access(QFile::encodeName(name).constData(), W_OK) == 0 ? 0 : errno;
  };
  if (file.exists()) return writable(path);
  // For a new file the folder decides: with /a/b/new.txt, a missing /a/b gives ENOENT, and a plain
  // file at /a/b gives ENOTDIR.
  const QFileInfo folder(file.absolutePath());
  if (!folder.exists()) return ENOENT;
  if (!folder.isDir()) return ENOTDIR;
  return writable(folder.absoluteFilePath());
}

QString describeLast() { return describe(tLast); }

QString withReason(const QString& message, const QString& reason) {
  return reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason;
}

}  // namespace WriteFailure
