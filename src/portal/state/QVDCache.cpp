#include "portal/state/QVDCache.h"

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
