#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <mutex>
#include <optional>

// The portal's store: the folder "Portal" in the application data folder with its kind folders,
// the offline snapshot "workspace-access.cache" in it (enciphered with its own key), and the full
// job records, filed by account e-mail, workspace and record id (a job's local id or its capture
// id without hyphens), held in memory for now. Never throws; safe to use from several threads.
class QVDCache {
public:
  // Creates the folders; when one cannot be made, every folder stays unset and the operations
  // that need one give nothing.
  QVDCache();

  // "Portal" and its kind folders; empty when unavailable.
  QString Folder() const { return mFolder; }
  QString ManagedLibrariesFolder() const { return mManagedLibrariesFolder; }
  QString ColorBarsFolder() const { return mColorBarsFolder; }
  QString JobRecordsFolder() const { return mJobRecordsFolder; }
  QString QCHistoryFolder() const { return mQCHistoryFolder; }

  // The snapshot document written whole; false without a folder or when it cannot be written.
  bool SaveSnapshot(const QJsonObject& snapshot);
  // The stored snapshot, or nothing when missing, blank, unreadable under the key or not an object.
  std::optional<QJsonObject> LoadSnapshot() const;
  // The cipher key of the snapshot: a built-in setting.
  static QString SnapshotKey();
  static void setSnapshotKey(const QString& key);

  // A copy of the record filed under the three ids (each trimmed; the e-mail also case-folded);
  // an undefined value when any id is empty or nothing is filed. A record may be an array.
  QJsonValue LoadJobRecord(const QString& email, const QString& workspaceID, const QString& recordID) const;
  // Files the record, replacing what was there. False when an id is empty or the record is none.
  bool SaveJobRecord(const QString& email, const QString& workspaceID, const QString& recordID, const QJsonValue& record);
  // Rises with every record filed, so that what was read from the cache can be kept while it stays.
  qint64 Revision() const;

private:
  static QString fileKey(const QString& email, const QString& workspaceID, const QString& recordID);

  QString mFolder;
  QString mManagedLibrariesFolder;
  QString mColorBarsFolder;
  QString mJobRecordsFolder;
  QString mQCHistoryFolder;
  mutable std::mutex mMutex;
  QHash<QString, QJsonValue> mJobRecords;
  qint64 mRevision = 0;
};
