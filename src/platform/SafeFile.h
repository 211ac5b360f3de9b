#pragma once

#include <QByteArray>
#include <QString>

// Writing a whole file so that a failure never costs the user its previous content.
namespace SafeFile {

// Writes the bytes to a temporary file beside `path` and renames it over `path` once every byte
// is on disk. False, with any old file as it was and `error` (when given) saying why, when the
// file could not be made or not every byte could be written (a full disk).
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// As write, without waiting for the disk before the rename: for files the program can fetch or
// build again (the portal's cache), where a flush would cost more than the write. Readers still
// find the old content or the new, never a torn file; only a power cut may take the new content
// (or, on some file systems, both).
bool writeRefetchable(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// As write, for a file that only its owner may read or write (0600), from its first byte on: a
// secret never lies in a file that others could read, not even for a moment.
bool writeOwnerOnly(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Whether the file holds anything beyond white space: a file that deciphers to nothing but has
// content is damaged, not empty. One that exists but cannot be opened counts as content.
bool hasContent(const QString& path);

// Moves a file that could not be read out of the way of a fresh one: "<name>.damaged", or
// "<name>.damaged-2" and on when that is taken. The new path; empty when it could not be moved.
QString keepAside(const QString& path);

}  // namespace SafeFile
