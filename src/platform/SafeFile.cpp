#include "platform/SafeFile.h"

#include <QSaveFile>

namespace SafeFile {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  // commit() misses a short write of the buffer (a full disk), so every byte is checked and
  // flushed first.
  const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
  if (written && file.commit()) return true;
  if (error) *error = file.errorString();
  file.cancelWriting();
  return false;
}

}  // namespace SafeFile
