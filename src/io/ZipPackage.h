#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

namespace ExcelReader {

// A ZIP package opened read-only through libzip. Parts are found by name without regard to
// letter case through one index built when the package opens, and inflated piece by piece:
// the sizes the archive states are never trusted, so a part that inflates beyond its bound
// fails as it grows, not after, and no part need ever be held whole. Entry names only ever
// select entries; they never become paths.
class ZipPackage {
public:
  static constexpr qint64 kPartLimit = 64LL * 1024 * 1024;
  static constexpr qint64 kPackageLimit = 256LL * 1024 * 1024;

  // One part as it inflates.
  class Part {
  public:
    Part(ZipPackage& package, QString name, zip_file* entry);
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // The next piece of the part's content; empty once it is all read. Raises WorkbookFault
    // when the entry is damaged or a bound is passed.
    QByteArray next();

  private:
    ZipPackage& mPackage;
    QString mName;
    zip_file* mEntry;
    qint64 mInflated = 0;
  };

  // Raises WorkbookFault when the file cannot be opened or is no ZIP package.
  explicit ZipPackage(const QString& path);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // The part with this name, ready to inflate, or nullptr when the package has none. Raises
  // WorkbookFault when two entries carry the name, or when the entry is damaged or encrypted.
  std::unique_ptr<Part> open(const QString& name);

private:
  zip* mArchive = nullptr;
  QHash<QString, qint64> mIndexByName;  // case-folded name -> first entry with it
  QSet<QString> mRepeatedNames;         // case-folded names that more than one entry carries
  qint64 mInflated = 0;                 // bytes inflated so far, over every part
};

}  // namespace ExcelReader
