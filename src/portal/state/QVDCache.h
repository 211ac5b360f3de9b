#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <mutex>

// The portal cache of full job records, filed by account e-mail, workspace and record id (a job's
// local id or its capture id without hyphens). Held in memory for now; the content sync will keep
// it on disk behind the same operations. Safe to use from several threads.
class QVDCache {
public:
  // A copy of the record filed under the three ids (each trimmed; the e-mail also case-folded);
  // an undefined value when any id is empty or nothing is filed. A record may be an array.
  QJsonValue LoadJobRecord(const QString& email, const QString& workspaceID, const QString& recordID) const;
  // Files the record, replacing what was there. False when an id is empty or the record is none.
  bool SaveJobRecord(const QString& email, const QString& workspaceID, const QString& recordID, const QJsonValue& record);
  // Rises with every record filed, so that what was read from the cache can be kept while it stays.
  qint64 Revision() const;

private:
  static QString fileKey(const QString& email, const QString& workspaceID, const QString& recordID);

  mutable std::mutex mMutex;
  QHash<QString, QJsonValue> mJobRecords;
  qint64 mRevision = 0;
};
