// The previous version's sources and the file operations on them: where they are, which files
// may be read, the temporary copies every legacy database is opened from, the counts and the
// fingerprint. Nothing here writes to a legacy file.

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"
#include "platform/Leftovers.h"
#include "database/Sqlite.h"
#include "platform/T7NExtensions.h"
#include "portal/QVDMigrationInventory.h"
#include "preferences/StorageSettings.h"
#include "colour_bar_store/ColorBarStore.h"

namespace {

constexpr qint64 kChunkBytes = 1 << 20;
std::atomic<qint64> gMaximumSourceBytes{qint64(512) << 20};
std::atomic<qint64> gMaximumColorBarBytes{qint64(64) << 20};
// More colour bars than any user keeps; a database beyond it is read no further.
constexpr qsizetype kMaxLegacyColorBars = 10000;

bool isRegularFile(const QFileInfo& info) { return info.exists() && info.isFile() && !info.isSymLink(); }

// A file may be read only when its resolved path lies inside the legacy data folder, so that a
// link planted there cannot make the migration read, or upload, a file from anywhere else.
bool staysInside(const QFileInfo& info, const QString& root) {
  const QString folder = QFileInfo(root).canonicalFilePath();
  const QString resolved = info.canonicalFilePath();
  return !folder.isEmpty() && resolved.startsWith(folder + QLatin1Char('/'));
}

// Copies at most `limit` bytes of an open source; false when the source holds more or a write fails.
bool copyCapped(QFile& source, QFile& target, qint64 limit) {
  qint64 copied = 0;
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kChunkBytes);
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) return false;
    copied += chunk.size();
    if (copied > limit || target.write(chunk) != chunk.size()) return false;
  }
  return target.flush();
}

// The colour-bar table with its data column, as a plain table.
bool holdsColorBarTable(Sqlite::Connection& database) {
  if (!database.tableNames().contains(QStringLiteral("colorbar"), Qt::CaseInsensitive)) return false;
  return database.columnNames(QStringLiteral("colorbar")).contains(QStringLiteral("data"), Qt::CaseInsensitive);
}

}  // namespace

qint64 QVDMigrationInventory::MaximumSourceBytes() { return gMaximumSourceBytes; }
void QVDMigrationInventory::setMaximumSourceBytes(qint64 bytes) { gMaximumSourceBytes = bytes; }
qint64 QVDMigrationInventory::MaximumColorBarBytes() { return gMaximumColorBarBytes; }
void QVDMigrationInventory::setMaximumColorBarBytes(qint64 bytes) { gMaximumColorBarBytes = bytes; }

QString QVDMigrationInventory::LegacyRoot() {
  const QString data = Folders::applicationData();
  if (data.isEmpty()) return {};
  return QDir(data).absoluteFilePath(QStringLiteral("Vexo Orvel"));
}

QString QVDMigrationInventory::LegacyLibrariesFolder() {
  const QString root = LegacyRoot();
  if (root.isEmpty() || !QFileInfo(root).isDir()) return {};
  return QDir(root).absoluteFilePath(QStringLiteral("Libraries"));
}

QString QVDMigrationInventory::LegacyColorBarsFile() {
  const QString root = LegacyRoot();
  if (root.isEmpty() || !QFileInfo(root).isDir()) return {};
  const QString file = QDir(root).absoluteFilePath(QString::fromLatin1(T7NApp::kColorBarFileName));
  return QFileInfo::exists(file) ? file : QString();
}

bool QVDMigrationInventory::IsReadableLegacyFile(const QString& file) {
  const QFileInfo info(file);
  return isRegularFile(info) && info.isReadable() && info.size() <= MaximumSourceBytes() &&
         staysInside(info, LegacyRoot());
}

bool QVDMigrationInventory::IsLegacyLibraryFile(const QString& file) {
  return !file.isEmpty() && QFileInfo(file).fileName().trimmed().toLower().endsWith(LibraryFiles::kExtension) &&
         IsReadableLegacyFile(file);
}

// The listing's own order; links, folders, oversized and unreadable files are passed over.
QStringList QVDMigrationInventory::LegacyLibraryFiles() {
  const QString folder = LegacyLibrariesFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
  QStringList files;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    if (IsLegacyLibraryFile(entry.absoluteFilePath())) files << entry.absoluteFilePath();
  }
  return files;
}

namespace {
const QString kTemporaryFolderPrefix = QStringLiteral("qvd1-migration-");
}  // namespace

QString QVDMigrationInventory::TemporaryFolderTemplate() {
  return QDir(QDir::tempPath()).filePath(kTemporaryFolderPrefix + Leftovers::ownerTag() + QStringLiteral("-XXXXXX"));
}

void QVDMigrationInventory::RemoveLeftoverCopies() {
  // Folders made before they were named for their process have no tag and are left over too.
  static const QRegularExpression name(QStringLiteral("^%1(?:(?<owner>p[0-9]+)-)?[A-Za-z0-9]{6}$")
                                           .arg(QRegularExpression::escape(kTemporaryFolderPrefix)));
  Leftovers::removeEnded(QDir::tempPath(), name);
}

QString QVDMigrationInventory::TemporaryCopy(const QTemporaryDir& folder, const QString& source, const QString& name) {
  if (!folder.isValid() || !IsReadableLegacyFile(source)) return {};
  const QString target = folder.filePath(QStringLiteral("qvd1-migration-") + T7NExtensions::GUID() +
                                         QLatin1Char('-') + QString(name).replace(QLatin1Char('/'), QLatin1Char('-')));
  QFile in(source);
  QFile out(target);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
  const bool copied = copyCapped(in, out, MaximumSourceBytes());
  out.close();
  if (copied && out.error() == QFileDevice::NoError) return target;
  QFile::remove(target);
  return {};
}

qint64 QVDMigrationInventory::RawLibraryColorCount(const SpotColorLibrary* library) {
  if (!library || !library->getDB()) return -1;
  try {
    Sqlite::Statement query = library->getDB()->prepare(QStringLiteral("select count(*) as color_count from colors"));
    return query.step() ? query.columnInt64("color_count") : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

QString QVDMigrationInventory::SourceLibraryName(const QString& file) {
  if (file.isEmpty()) return {};
  const QString name = QFileInfo(file).fileName().trimmed();
  if (name.toLower().endsWith(LibraryFiles::kExtension) && name.size() > LibraryFiles::kExtension.size())
    return name.left(name.size() - LibraryFiles::kExtension.size()).trimmed();
  return name;
}

// The digest of the whole content, read in chunks so that a large file is never held at once.
QString QVDMigrationInventory::StreamFingerprint(const QString& file) {
  if (!IsReadableLegacyFile(file)) return {};
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 read = 0;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunkBytes);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return {};
    read += chunk.size();
    if (read > MaximumSourceBytes()) return {};
    hash.addData(chunk);
  }
  return QString::fromLatin1(hash.result().toHex());
}

QString QVDMigrationInventory::SourceLibraryFingerprint(const QString& file) {
  const QFileInfo info(file);
  {
    const std::lock_guard lock(mScanLock);
    const auto cached = mLibraryScans.constFind(info.absoluteFilePath());
    if (cached != mLibraryScans.constEnd() && cached->size == info.size() && cached->modified == info.lastModified() &&
        !cached->fingerprint.isEmpty())
      return cached->fingerprint;
  }
  return StreamFingerprint(file);
}

// Copies, opens and counts one library. The copy and its folder go when this returns.
QVDMigrationInventory::LibraryScan QVDMigrationInventory::ScanLibrary(const QString& file) const {
  LibraryScan scan;
  const QFileInfo info(file);
  scan.size = info.size();
  scan.modified = info.lastModified();
  scan.fingerprint = StreamFingerprint(file);
  const QTemporaryDir folder(TemporaryFolderTemplate());
  const QString copy = TemporaryCopy(folder, file, info.fileName());
  if (copy.isEmpty()) return scan;
  try {
    SpotColorLibrary library(copy, false);
    if (library.Live()) {
      scan.opened = true;
      scan.sourceCount = RawLibraryColorCount(&library);
      for (const auto& colour : library.Colors)
        if (std::dynamic_pointer_cast<CMLab>(colour) || std::dynamic_pointer_cast<cmSpectral>(colour))
          ++scan.decodedCount;
    }
    library.disconnect();
  } catch (const std::exception&) {
    scan.opened = false;
  }
  return scan;
}

// The previous version's colour-bar database is outside input like any file from outside: it is
// opened read-only as an untrusted database (no views, no triggers, no functions of its own) and
// read within the bounds, as a view or a crafted row could otherwise make the scan at every start
// read without end.
std::optional<QVDMigrationInventory::ColorBarScan> QVDMigrationInventory::ScanColorBars(const QString& file) const {
  const QTemporaryDir folder(TemporaryFolderTemplate());
  const QString copy = TemporaryCopy(folder, file, QString::fromLatin1(T7NApp::kColorBarFileName));
  if (copy.isEmpty()) return std::nullopt;
  ColorBarScan scan;
  const QFileInfo info(file);
  scan.size = info.size();
  scan.modified = info.lastModified();
  try {
    const QString key = StorageSettings::colorBarDatabaseKey();
    Sqlite::Connection database(copy, key.trimmed().isEmpty() ? QString() : key, Sqlite::Connection::OpenMode::ReadOnly,
                                Sqlite::Connection::Origin::Untrusted);
    if (!holdsColorBarTable(database)) return scan;
    Sqlite::Statement query = database.prepare(QStringLiteral("select data from colorbar order by rowid"));
    qint64 bytes = 0;
    while (query.step()) {
      const QByteArray data = query.columnBlob(0);
      bytes += data.size();
      if (scan.records.size() >= kMaxLegacyColorBars || bytes > MaximumColorBarBytes()) {
        qWarning().noquote() << "The previous version's color bars were read up to" << scan.records.size()
                             << "records; the rest lies beyond what the migration reads.";
        break;
      }
      scan.records << QString::fromUtf8(data);
    }
  } catch (const std::exception& failure) {
    // The rows read before the failure stay.
    qWarning().noquote() << "The previous version's color bars could not all be read:" << failure.what();
  }
  return scan;
}

void QVDMigrationInventory::ScanSources() {
  const std::lock_guard lock(mScanLock);
  QHash<QString, LibraryScan> libraries;
  for (const QString& file : LegacyLibraryFiles()) {
    const QFileInfo info(file);
    const auto cached = mLibraryScans.constFind(file);
    const bool unchanged = cached != mLibraryScans.constEnd() && cached->size == info.size() &&
                           cached->modified == info.lastModified();
    libraries.insert(file, unchanged ? *cached : ScanLibrary(file));
  }
  mLibraryScans = libraries;

  const QString colorBars = LegacyColorBarsFile();
  const QFileInfo info(colorBars);
  if (colorBars.isEmpty() || !IsReadableLegacyFile(colorBars)) {
    mColorBarScan.reset();
  } else if (!mColorBarScan || mColorBarScan->size != info.size() || mColorBarScan->modified != info.lastModified()) {
    mColorBarScan = ScanColorBars(colorBars);
  }
}
