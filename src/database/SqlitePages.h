#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reads an SQLite file page by page without SQLite, its pages deciphered and checked as the
// SQLCipher this program links writes them. SQLite stops reading a table at its first damaged
// page and reads nothing of a file whose schema pages are damaged; read here, every row whose own
// pages are whole is still found: by the tree of its table as far as that reads, and the leaves
// cut off from it by a scan of the pages no tree reached. For salvaging a damaged file.
namespace SqlitePages {

// One row of a table as the file holds it: each value null, qint64, double, QString (text) or
// QByteArray (blob).
struct Row {
  qint64 rowid = 0;
  QVariantList values;
};

// Which pages have been accounted for, by page number (index 0 unused).
using PageMarks = std::vector<bool>;

class File {
public:
  // An empty key reads a plain file; a key of the form x'<64 hexadecimal digits>' is the raw
  // cipher key, as the wrapper takes it. An enciphered file's pages are read under the salt of
  // its first bytes, or, when that reads none of them (its head destroyed), under `keptSalt`, the
  // salt the file had (saltOf) kept elsewhere while it was sound.
  File(const QString& path, const QString& key, const QByteArray& keptSalt = {});
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Whether the key reads the file: its first page, or when that is damaged another one, passes
  // its check under the file's salt or the kept one. A file enciphered otherwise reads no page.
  bool readable() const { return mReadable; }
  // The salt of an enciphered file: its first bytes, which SQLCipher writes once, when it makes
  // the file, and which every page's cipher key and check depend on; empty for a file too short.
  static QByteArray saltOf(const QString& path);

  // The pages the file's length holds, a cut last page counted.
  quint32 pageCount() const { return mPageCount; }
  PageMarks noMarks() const { return PageMarks(std::size_t(mPageCount) + 1, false); }

  // The page's bytes that SQLite uses (without the cipher's), the first page with its plain
  // header; empty when the page is beyond the end, cut, or fails its check.
  QByteArray page(quint32 number) const;

  // Every row of the table whose tree begins at `root` whose pages read, given to `take` in the
  // tree's order; each page reached is marked. False when a page of the tree did not read, so
  // that rows of it may lie in leaves no longer reached.
  bool tableRows(quint32 root, PageMarks& marks, const std::function<void(Row&&)>& take) const;
  // Every entry of the index whose tree begins at `root` whose pages read, as its values, in no
  // particular order: also the rows of a table without row numbers, which SQLite keeps as an
  // index. Each page reached is marked. False when a page of the tree or an entry did not read.
  bool indexEntries(quint32 root, PageMarks& marks, const std::function<void(QVariantList&&)>& take) const;
  // The rows of a page that is a whole table leaf; none for any other page. The overflow pages
  // of its rows are marked.
  std::optional<QList<Row>> leafRows(quint32 number, PageMarks& marks) const;
  // Marks the pages on the file's list of free pages, as far as it reads: a freed page may still
  // hold rows as they were before the tree that held them changed.
  void markFreePages(PageMarks& marks) const;

private:
  struct Cipher;

  // Visits the pages of a tree from its root, each once and marked: `visit` is given a page's
  // bytes (empty when it did not read) and where its header begins, pushes the children it names
  // and answers whether the page was whole. False when a page was not, or could not be reached.
  using PageVisit = std::function<bool(const QByteArray& bytes, int header, std::vector<quint32>& pending)>;
  bool walkTree(quint32 root, PageMarks& marks, const PageVisit& visit) const;
  // Takes the salt when it reads the first page, or another one when that is damaged.
  bool readsWithSalt(const QString& key, const QByteArray& salt);
  QByteArray rawPage(quint32 number) const;
  std::optional<QList<Row>> rowsOfLeaf(const QByteArray& bytes, int header, PageMarks& marks) const;
  std::optional<Row> cellRow(const QByteArray& page, int cellStart, PageMarks& marks) const;
  // The values of the record of `size` bytes at `at` of the page, of which the page holds at most
  // `mostLocal` bytes itself before its overflow pages.
  std::optional<QVariantList> payloadValues(const QByteArray& page, qsizetype at, qint64 size, qint64 mostLocal,
                                            PageMarks& marks) const;
  bool overflowInto(QByteArray& payload, qint64 size, quint32 first, PageMarks& marks) const;
  bool pageCheckedAs(quint32 number, QByteArray& bytes) const;
  void readHeader(const QByteArray& first);

  mutable QFile mFile;
  std::unique_ptr<Cipher> mCipher;
  int mPageSize = 0;
  int mReserved = 0;
  quint32 mPageCount = 0;
  bool mReadable = false;
};

}  // namespace SqlitePages
