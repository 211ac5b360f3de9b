#pragma once

#include <QByteArray>
#include <QString>

// Writing a whole file so that a failure never costs the user its previous content.
namespace SafeFile {

// Writes the bytes to a temporary file beside `path` and renames it over `path` once every byte
// is on disk. False, with any old file as it was and `error` (when given) saying why, when the
// file could not be made or not every byte could be written (a full disk).
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace SafeFile
