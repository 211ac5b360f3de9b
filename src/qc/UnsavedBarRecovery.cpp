#include "qc/UnsavedBarRecovery.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <climits>

#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/SafeFile.h"
#include "platform/WriteFailure.h"

namespace {

const QString kBaseName = QStringLiteral("unsaved-measurements");
const QLatin1String kBar("bar"), kEntries("entries"), kJobName("job"), kComment("comment"), kMetadata("metadata"),
    kMeasuredAt("measured");

// Far more than one bar's record: a larger file is not one of ours and is not read whole.
constexpr qint64 kLargestRecord = 256 * 1024 * 1024;

QByteArray entriesText(const UnsavedBarRecovery::Entries& entries) {
  QJsonArray metadata;
  for (const auto& [key, value] : entries.metadata) metadata.append(QJsonArray{key, value});
  QJsonObject object{{kJobName, entries.jobName}, {kComment, entries.comment}, {kMetadata, metadata}};
  if (entries.measuredAt.isValid())
    object.insert(kMeasuredAt, entries.measuredAt.toUTC().toString(Qt::ISODateWithMs));
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

UnsavedBarRecovery::Entries entriesFrom(const QJsonObject& object) {
  UnsavedBarRecovery::Entries entries{object.value(kJobName).toString(), object.value(kComment).toString(), {},
                                      QDateTime::fromString(object.value(kMeasuredAt).toString(), Qt::ISODateWithMs)};
  for (const QJsonValue pair : object.value(kMetadata).toArray()) {
    const QJsonArray both = pair.toArray();
    entries.metadata.append({both.at(0).toString(), both.at(1).toString()});
  }
  if (entries.measuredAt.isValid()) entries.measuredAt = entries.measuredAt.toLocalTime();
  return entries;
}

// The time a sheet is told by: when it was measured, else when its file was written.
QDateTime measuredAt(const UnsavedBarRecovery::Kept& kept, const QString& file) {
  return kept.entries.measuredAt.isValid() ? kept.entries.measuredAt : QFileInfo(file).lastModified();
}

}  // namespace

UnsavedBarRecovery::UnsavedBarRecovery(const QString& folder) : mFolder(folder) {}

QString UnsavedBarRecovery::slotFile(int slot) const {
  const QString name = slot == 1 ? kBaseName : kBaseName + QLatin1Char('-') + QString::number(slot);
  return QDir(mFolder).filePath(name + QStringLiteral(".json"));
}

QList<int> UnsavedBarRecovery::keptSlots() const {
  QList<int> taken;
  const QString prefix = kBaseName + QLatin1Char('-');
  for (const QString& name : QDir(mFolder).entryList({kBaseName + QStringLiteral("*.json")}, QDir::Files)) {
    const QString base = name.chopped(5);  // ".json"
    if (base == kBaseName) {
      taken << 1;
      continue;
    }
    bool number = false;
    const int slot = base.startsWith(prefix) ? base.mid(prefix.size()).toInt(&number) : 0;
    // Only the names this class writes: "-1", "-02" or "-x" are someone else's.
    if (number && slot >= 2 && slotFile(slot) == QDir(mFolder).filePath(name)) taken << slot;
  }
  std::sort(taken.begin(), taken.end());
  return taken;
}

int UnsavedBarRecovery::slotsInUseAtMost() const {
  return int(std::min<qsizetype>(QDir(mFolder).entryList(QDir::Files | QDir::Hidden).size(), INT_MAX - 1));
}

std::unique_ptr<QLockFile> UnsavedBarRecovery::tryLockSlot(int slot, bool& unwritable) const {
  auto lock = std::make_unique<QLockFile>(slotFile(slot) + QStringLiteral(".lock"));
  // Only a lock whose copy no longer runs is stale, however old it is: a copy may run for weeks.
  lock->setStaleLockTime(0);
  errno = 0;
  if (lock->tryLock(0)) return lock;
  // A lock that could not be written (a full disk) is no sign of another copy: the system's
  // error of the failed write is still the last one when the lock gives up.
  if (lock->error() != QLockFile::LockFailedError) {
    if (!unwritable) WriteFailure::note(errno);
    unwritable = true;
  }
  return nullptr;
}

void UnsavedBarRecovery::warnNoneClaimed(const QString& folder, bool unwritable) {
  if (unwritable)
    qWarning().noquote() << "No file for unsaved measurements can be written in" << folder << "("
                         << WriteFailure::describeLast() << "); this copy keeps none until one can.";
  else
    qWarning().noquote() << "Every free file for unsaved measurements in" << folder
                         << "was taken by another copy as this one looked; the next keep looks again.";
}

bool UnsavedBarRecovery::claim(Found& found) {
  found = {};
  if (claimed()) return true;
  if (mFolder.isEmpty() || !QFileInfo(mFolder).isDir()) return false;
  std::unique_ptr<QLockFile> oldest;
  int oldestSlot = 0;
  QDateTime oldestTime;
  bool unwritable = false;
  for (const int slot : keptSlots()) {
    auto lock = tryLockSlot(slot, unwritable);
    if (!lock || !QFileInfo::exists(slotFile(slot))) continue;
    const QDateTime time = QFileInfo(slotFile(slot)).lastModified();
    if (!oldest || time < oldestTime) {
      oldest = std::move(lock);
      oldestSlot = slot;
      oldestTime = time;
    }
  }
  if (oldest) {
    mLock = std::move(oldest);
    mFile = slotFile(oldestSlot);
    found = readClaimed();
    found.waiting = waitingBeside(mFile);
    return true;
  }
  if (unwritable) {
    warnNoneClaimed(mFolder, unwritable);
    return false;
  }
  return claimFree();
}

bool UnsavedBarRecovery::claimFree() {
  if (mFolder.isEmpty() || !QFileInfo(mFolder).isDir()) return false;
  bool unwritable = false;
  // Every slot that is not free has its file or its lock in the folder: past that many, one is.
  const int last = slotsInUseAtMost() + 1;
  for (int slot = 1; slot <= last && !unwritable; ++slot) {
    if (slotFile(slot) == mFile || QFileInfo::exists(slotFile(slot))) continue;
    auto lock = tryLockSlot(slot, unwritable);
    // Taken between the look and the lock: that slot's file is another copy's now.
    if (!lock || QFileInfo::exists(slotFile(slot))) continue;
    mLock = std::move(lock);
    mFile = slotFile(slot);
    return true;
  }
  warnNoneClaimed(mFolder, unwritable);
  return false;
}

void UnsavedBarRecovery::moveOn() {
  // The new lock is taken while the old one is held, so that the old slot is never chosen again.
  std::unique_ptr<QLockFile> kept = std::move(mLock);
  if (!claimFree()) mFile.clear();
}

bool UnsavedBarRecovery::claimWaiting(const QString& file, Found& found) {
  found = {};
  mLock.reset();
  mFile.clear();
  auto lock = std::make_unique<QLockFile>(file + QStringLiteral(".lock"));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0) || !QFileInfo::exists(file)) return false;
  mLock = std::move(lock);
  mFile = file;
  found = readClaimed();
  found.waiting = waitingBeside(mFile);
  return true;
}

// The files of the other slots that no running copy holds, read for their job and time only.
QList<UnsavedBarRecovery::Waiting> UnsavedBarRecovery::waitingBeside(const QString& claimedFile) const {
  QList<Waiting> waiting;
  for (const int slot : keptSlots()) {
    const QString file = slotFile(slot);
    if (file == claimedFile || !QFileInfo::exists(file)) continue;
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // A lock that cannot be written (a full disk) is no sign of another copy: the sheet waits.
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) continue;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly) || input.size() > kLargestRecord) continue;
    const auto kept = read(input.readAll());
    if (!kept) continue;  // damaged: its own claim keeps it aside and says so
    const auto patches = kept->bar->getAllPatches();
    const auto measured = std::count_if(patches.begin(), patches.end(), [](const auto& patch) {
      return patch && patch->SampleValue();
    });
    waiting.append({file, kept->entries.jobName.trimmed(), measuredAt(*kept, file), kept->bar->Name.trimmed(),
                    patches.size(), qsizetype(measured)});
  }
  // In the order the claims take them: the file written longest ago first.
  std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) {
    return QFileInfo(a.file).lastModified() < QFileInfo(b.file).lastModified();
  });
  return waiting;
}

UnsavedBarRecovery::Found UnsavedBarRecovery::readClaimed() const {
  Found found;
  QFile input(mFile);
  const bool readable = input.open(QIODevice::ReadOnly) && input.size() <= kLargestRecord;
  found.kept = readable ? read(input.readAll()) : std::nullopt;
  input.close();
  found.keptAt = found.kept ? measuredAt(*found.kept, mFile) : QFileInfo(mFile).lastModified();
  if (!found.kept) {
    found.damagedFile = mFile;
    found.keptAside = SafeFile::keepAside(mFile);
  }
  return found;
}

bool UnsavedBarRecovery::keep(PatchSet& bar, const Entries& entries) {
  if (!claimed()) return false;
  QString error;
  if (SafeFile::write(mFile, record(bar, entries), &error)) return true;
  qWarning().noquote() << "The unsaved measurements could not be kept in" << mFile << "(" << error
                       << "); the file keeps what it held before.";
  return false;
}

void UnsavedBarRecovery::forget() {
  if (claimed() && QFileInfo::exists(mFile) && !QFile::remove(mFile))
    qWarning().noquote() << "The file of unsaved measurements" << mFile << "could not be removed.";
}

QByteArray UnsavedBarRecovery::record(PatchSet& bar, const Entries& entries) {
  // The bar's record is written as text straight from the set, as the history writes a job.
  return QByteArrayLiteral("{\"") + QByteArray(kBar.data()) + QByteArrayLiteral("\":") +
         bar.toJSONText(true, false, true, true) + QByteArrayLiteral(",\"") + QByteArray(kEntries.data()) +
         QByteArrayLiteral("\":") + entriesText(entries) + QByteArrayLiteral("}");
}

std::optional<UnsavedBarRecovery::Kept> UnsavedBarRecovery::read(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  const QJsonObject bar = document.object().value(kBar).toObject();
  if (error.error != QJsonParseError::NoError || bar.isEmpty()) return std::nullopt;
  try {
    auto set = std::make_shared<PatchSet>(&bar, false);
    if (set->count() == 0) return std::nullopt;
    return Kept{set, entriesFrom(document.object().value(kEntries).toObject())};
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The kept bar could not be read:" << failure.what();
    return std::nullopt;
  }
}
