#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

struct zip;

namespace ExcelReader {

// A ZIP package opened read-only through libzip. Parts are found by name without regard to
// letter case through one index built when the package opens, and inflated by bounded reads:
// the sizes the archive states are never trusted, so a part that inflates beyond its bound
// fails as it grows, not after. Entry names only ever select entries; they never become paths.
class ZipPackage {
public:
  static constexpr qint64 kPartLimit = 64LL * 1024 * 1024;
  static constexpr qint64 kPackageLimit = 256LL * 1024 * 1024;

  // Raises WorkbookFault when the file cannot be opened or is no ZIP package.
  explicit ZipPackage(const QString& path);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // The inflated content of the part with this name, or nothing when the package has none.
  // Raises WorkbookFault when two entries carry the name, when the entry is damaged or
  // encrypted, or when a bound is passed.
  std::optional<QByteArray> read(const QString& name);

private:
  zip* mArchive = nullptr;
  QHash<QString, qint64> mIndexByName;  // case-folded name -> first entry with it
  QSet<QString> mRepeatedNames;         // case-folded names that more than one entry carries
  qint64 mInflated = 0;                 // bytes inflated so far, over every read
};

}  // namespace ExcelReader
