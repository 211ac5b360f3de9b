/*
 * Makes the portal's folder tree, writes and reads the snapshot file through a cipher, and files
 * job records in memory. The constructor settles the folders once; without them both snapshot
 * operations give up, while job records carry on because they need no folder. A job record goes
 * through fileKey on the way in and on the way out, so saver and loader must pass the same three
 * ids. The record table and the key overrides are statics shared by every instance, each behind
 * its own mutex, and no method here holds both locks.
 */
#include "portal/state/QVDCache.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <mutex>

#include "platform/Folders.h"
#include "platform/T7NPrivacy.h"

namespace {
const QString kApplicationTitle = QStringLiteral("Vexo Orvel 2");
const QString kSnapshotFile = QStringLiteral("workspace-access.cache");
std::mutex gKeyMutex;

// The key used for a kind while no override is set. The switch has no default label, so a compiler
// can warn when a new kind is added without a key; such a value would fall through to the empty
// string.
QString defaultKey(QVDCache::Kind kind) {
  switch (kind) {
  case QVDCache::Kind::QCHistoryRecord: return QStringLiteral("KLMWharfe-ZT-Cadenzo-b4");
  case QVDCache::Kind::ColorBarRecord: return QStringLiteral("KLMWharfe-Tunsa-Pix-b4");
  case QVDCache::Kind::JobRecord: return QStringLiteral("KLMWharfe-ZT-Dus-b4");
  case QVDCache::Kind::JobManifest: return QStringLiteral("KLMWharfe-ZT-Dus-Plombert-b4");
  case QVDCache::Kind::Snapshot: return QStringLiteral("KLMWharfe-Tindrelow-Gusto-b4");
  case QVDCache::Kind::LibraryReferences: return QStringLiteral("KLMWharfe-Biltong-Quavermost-b4");
  case QVDCache::Kind::GeneratedMarker: return QStringLiteral("KLMWharfe-Biltong-Fumarolic-b4");
  }
  return {};
}

// Overrides by kind, built on first use. The reference is unguarded, so the caller must hold
// gKeyMutex for as long as it uses it.
QHash<int, QString>& keys() {
  static QHash<int, QString> set;
  return set;
}

// Job records in memory until they move to their files.
std::mutex gRecordsMutex;
// Callers must hold gRecordsMutex while they use the reference, since an insert may rehash the
// table under a concurrent reader.
QHash<QString, QJsonValue>& jobRecords() {
  static QHash<QString, QJsonValue> records;
  return records;
}
}  // namespace

QVDCache::QVDCache() {
  const QString data = Folders::applicationData();
  // Leaves every folder member empty, which the snapshot operations test before they touch the
  // disk.
  if (data.isEmpty()) return;
  const QString portal = QDir(data).absoluteFilePath(kApplicationTitle + "/Portal");
  QStringList folders{portal};
  // The order of these names is fixed by the indices 1 to 4 read below: a kind inserted in the
  // middle would shift every later folder to the wrong member.
  for (const char* kind : {"Managed Libraries", "Color Bars", "Job Records", "QC History"}) {
    folders.append(QDir(portal).absoluteFilePath(QLatin1String(kind)));
  }
  for (const QString& folder : folders) {
    // mkpath also succeeds for a folder that already exists, so false means a real failure. No
    // member has been set by then, so a partial tree on disk still counts as no store at all.
    if (!QDir().mkpath(folder)) return;
  }
  mFolder = folders[0];
  mManagedLibrariesFolder = folders[1];
  mColorBarsFolder = folders[2];
  mJobRecordsFolder = folders[3];
  mQCHistoryFolder = folders[4];
}

QString QVDCache::Key(Kind kind) {
  std::lock_guard guard(gKeyMutex);
  // An override wins over the built-in key. The value is returned as a copy, so it stays valid
  // after the lock is released.
  return keys().value(int(kind), defaultKey(kind));
}
void QVDCache::setKey(Kind kind, const QString& key) {
  std::lock_guard guard(gKeyMutex);
  keys().insert(int(kind), key);
}
void QVDCache::resetKeys() {
  std::lock_guard guard(gKeyMutex);
  // Dropping the overrides is enough to bring the built-in keys back, since Key falls back to
  // them.
  keys().clear();
}

bool QVDCache::SaveSnapshot(const QJsonObject& snapshot) {
  if (mFolder.isEmpty()) return false;
  const QString text = QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact));
  return T7NPrivacy::WriteFile(text, SnapshotKey(), QDir(mFolder).absoluteFilePath(kSnapshotFile));
}

std::optional<QJsonObject> QVDCache::LoadSnapshot() const {
  if (mFolder.isEmpty()) return std::nullopt;
  const QString file = QDir(mFolder).absoluteFilePath(kSnapshotFile);
  if (!QFileInfo::exists(file)) return std::nullopt;
  const QString text = T7NPrivacy::ReadFile(file, SnapshotKey());
  // Text that is empty or only white space counts as no snapshot and never reaches the parser.
  if (text.trimmed().isEmpty()) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  // Covers both a parse error, which gives a null document, and valid JSON whose top level is an
  // array.
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

namespace {
// Builds the one key a record is filed under. Only the e-mail is case-folded: two spellings of it
// that differ in case reach the same record, while record ids "A1" and "a1" stay apart. An empty
// result means that an id was blank, and callers must refuse it, or all such records would share
// one slot.
QString fileKey(const QString& email, const QString& workspaceID, const QString& recordID) {
  const QString account = email.trimmed().toLower();
  const QString workspace = workspaceID.trimmed();
  const QString record = recordID.trimmed();
  if (account.isEmpty() || workspace.isEmpty() || record.isEmpty()) return {};
  // A separator that none of the three can contain once trimmed keeps the keys apart.
  return account + QChar(0) + workspace + QChar(0) + record;
}
}  // namespace

QJsonValue QVDCache::LoadJobRecord(const QString& email, const QString& workspaceID, const QString& recordID) const {
  const QString key = fileKey(email, workspaceID, recordID);
  if (key.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  std::lock_guard guard(gRecordsMutex);
  return jobRecords().value(key, QJsonValue(QJsonValue::Undefined));
}

bool QVDCache::SaveJobRecord(const QString& email, const QString& workspaceID, const QString& recordID,
                             const QJsonValue& record) {
  const QString key = fileKey(email, workspaceID, recordID);
  // Null and undefined are refused so that an undefined value from LoadJobRecord can only mean
  // that nothing is filed or an id was blank.
  if (key.isEmpty() || record.isUndefined() || record.isNull()) return false;
  std::lock_guard guard(gRecordsMutex);
  jobRecords().insert(key, record);
  // Raised inside the lock and after the insert, so a refused save leaves the revision alone.
  // Filing an identical record again still raises it.
  ++mRevision;
  return true;
}

// Not yet on disk: the rest of the store answers as an empty one.
QJsonValue QVDCache::LoadQCHistoryRecord(const QString&, const QString&, const QString&) const { return QJsonValue(QJsonValue::Undefined); }
bool QVDCache::SaveQCHistoryRecord(const QString&, const QString&, const QString&, const QJsonValue&) { return false; }
QJsonValue QVDCache::LoadColorBarRecord(const QString&, const QString&, const QString&) const { return QJsonValue(QJsonValue::Undefined); }
bool QVDCache::SaveColorBarRecord(const QString&, const QString&, const QString&, const QJsonValue&) { return false; }
bool QVDCache::RemoveJobRecord(const QString&, const QString&, const QString&) { return true; }
std::optional<QJsonObject> QVDCache::LoadJobRecordManifest(const QString&, const QString&) const { return std::nullopt; }
bool QVDCache::SaveJobRecordManifest(const QString&, const QString&, const QJsonObject&) { return false; }
QString QVDCache::ManagedLibraryFile(const QString&, const QString&, const QString&) const { return {}; }
QString QVDCache::ManagedLibraryGeneratedFile(const QString&, const QString&) const { return {}; }
bool QVDCache::ManagedLibraryGeneratedIsCurrent(const QString&, const QString&) const { return false; }
bool QVDCache::MarkManagedLibraryGenerated(const QString&, const QString&, qint64) { return false; }
bool QVDCache::ManagedLibraryReferencesAreCurrent(const QString&, const QString&) const { return false; }
QJsonValue QVDCache::LoadManagedLibraryReferences(const QString&, const QString&) const { return QJsonValue(QJsonValue::Undefined); }
bool QVDCache::SaveManagedLibraryReferences(const QString&, const QString&, const QJsonValue&) { return false; }
QString QVDCache::SafePathComponent(const QString& text) { return text.trimmed(); }
QString QVDCache::QCHistoryRecordFile(const QString&, const QString&, const QString&) const { return {}; }
QString QVDCache::ColorBarRecordFile(const QString&, const QString&, const QString&) const { return {}; }
QString QVDCache::JobRecordFile(const QString&, const QString&, const QString&) const { return {}; }
QString QVDCache::JobRecordManifestFile(const QString&, const QString&) const { return {}; }
QString QVDCache::ManagedLibraryFolder(const QString&) const { return {}; }
QString QVDCache::ManagedLibraryGeneratedMarkerFile(const QString&, const QString&) const { return {}; }
