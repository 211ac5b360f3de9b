#include "portal/state/QVDCache.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include "platform/Folders.h"
#include "platform/T7NPrivacy.h"

namespace {
const QString kApplicationTitle = QStringLiteral("Vexo Orvel 2");
const QString kSnapshotFile = QStringLiteral("workspace-access.cache");
std::mutex gKeyMutex;
QString& snapshotKey() {
  static QString key = QStringLiteral("KLMWharfe-Tindrelow-Gusto-b4");
  return key;
}
}  // namespace

QVDCache::QVDCache() {
  const QString data = Folders::applicationData();
  if (data.isEmpty()) return;
  const QString portal = QDir(data).absoluteFilePath(kApplicationTitle + "/Portal");
  QStringList folders{portal};
  for (const char* kind : {"Managed Libraries", "Color Bars", "Job Records", "QC History"}) {
    folders.append(QDir(portal).absoluteFilePath(QLatin1String(kind)));
  }
  for (const QString& folder : folders) {
    if (!QDir().mkpath(folder)) return;
  }
  mFolder = folders[0];
  mManagedLibrariesFolder = folders[1];
  mColorBarsFolder = folders[2];
  mJobRecordsFolder = folders[3];
  mQCHistoryFolder = folders[4];
}

QString QVDCache::SnapshotKey() {
  std::lock_guard guard(gKeyMutex);
  return snapshotKey();
}
void QVDCache::setSnapshotKey(const QString& key) {
  std::lock_guard guard(gKeyMutex);
  snapshotKey() = key;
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
  if (text.trimmed().isEmpty()) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

QString QVDCache::fileKey(const QString& email, const QString& workspaceID, const QString& recordID) {
  const QString account = email.trimmed().toLower();
  const QString workspace = workspaceID.trimmed();
  const QString record = recordID.trimmed();
  if (account.isEmpty() || workspace.isEmpty() || record.isEmpty()) return {};
  // A separator that none of the three can contain once trimmed keeps the keys apart.
  return account + QChar(0) + workspace + QChar(0) + record;
}

QJsonValue QVDCache::LoadJobRecord(const QString& email, const QString& workspaceID, const QString& recordID) const {
  const QString key = fileKey(email, workspaceID, recordID);
  if (key.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  std::lock_guard guard(mMutex);
  return mJobRecords.value(key, QJsonValue(QJsonValue::Undefined));
}

bool QVDCache::SaveJobRecord(const QString& email, const QString& workspaceID, const QString& recordID,
                             const QJsonValue& record) {
  const QString key = fileKey(email, workspaceID, recordID);
  if (key.isEmpty() || record.isUndefined() || record.isNull()) return false;
  std::lock_guard guard(mMutex);
  mJobRecords.insert(key, record);
  ++mRevision;
  return true;
}

qint64 QVDCache::Revision() const {
  std::lock_guard guard(mMutex);
  return mRevision;
}
