#pragma once

#include <QFile>
#include <QString>

#include "database/Sqlite.h"

// An enciphered database copied by SQLCipher itself into a new file at another cipher page size,
// as a file made at that size holds it (for files of the 1 KiB pages that older copies of the
// program made). False when the copy could not be made; `to` must not be there yet.
inline bool copyAtPageSize(const QString& from, const QString& to, const QString& key, int pageSize) {
  // An empty file to attach: the connection may open files, not make them.
  if (QFile::exists(to) || !QFile(to).open(QIODevice::WriteOnly)) return false;
  try {
    Sqlite::Connection source(from, key, Sqlite::Connection::OpenMode::OpenExisting);
    source.prepare(QStringLiteral("attach database ?1 as copy key ?2")).bindText(1, to).bindText(2, key).step();
    source.exec(QStringLiteral("PRAGMA copy.cipher_page_size = %1; select sqlcipher_export('copy'); detach database copy;")
                    .arg(pageSize));
    return true;
  } catch (const Sqlite::SqliteException&) {
    QFile::remove(to);
    return false;
  }
}
