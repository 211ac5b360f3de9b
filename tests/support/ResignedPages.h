#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// The pages of a database file as the program's SQLCipher enciphers it (AES-256-CBC, the IV and an
// HMAC-SHA1 at the end of each page, the keys drawn by PBKDF2 from the passphrase and the file's
// salt), read and written again with the file's own keys: a page changed here passes its check,
// so that what SQLite meets is damage in the page's content, as from a fault of the program that
// wrote it, not a page that fails its check. The page size is found from the file (1 KiB or 4 KiB,
// whichever reads its first page). For tests only: nothing of the program writes pages so.
class ResignedPages {
public:
  // A key of the form x'<64 hexadecimal digits>' is the raw cipher key, as the wrapper takes it.
  ResignedPages(const QString& file, const QString& key);
  ~ResignedPages();
  ResignedPages(const ResignedPages&) = delete;
  ResignedPages& operator=(const ResignedPages&) = delete;

  // Whether the key reads the file's first page at one of the sizes tried.
  bool readable() const { return mPageSize > 0; }
  int pageSize() const { return mPageSize; }
  quint32 pageCount() const;
  // The bytes SQLite uses of the page, without the cipher's, the first page with its plain header;
  // empty when the page does not read.
  QByteArray page(quint32 number) const;
  // Writes `plain` (as `page` gives it) as the page, enciphered and signed with the file's keys.
  bool write(quint32 number, const QByteArray& plain);

  // The numbers of the pages of the b-tree kind given by SQLite's page-type byte (0x0a an index
  // leaf, 0x0d a table leaf, 0x02 and 0x05 their interior pages).
  QList<quint32> pagesOfKind(unsigned char kind) const;
  // Makes the first cell pointer of the b-tree page point past the page's usable bytes and signs
  // the page again: unchecked, SQLite reads the cell from bytes that are not the page's content,
  // and a statement that reads the page goes on as if it were whole.
  bool pointFirstCellOutside(quint32 number);

private:
  struct Keys;
  int usable() const;

  mutable QFile mFile;
  std::unique_ptr<Keys> mKeys;
  int mPageSize = 0;
};

// pointFirstCellOutside for every index leaf page of the file; the pages changed.
int PointIndexCellsOutside(const QString& file, const QString& key);
