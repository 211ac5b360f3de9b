// The outlines of cached job records: what a check of a page's records reads of them.

#include <QJsonArray>
#include <QStringList>

#include "portal_cache/QVDCache.h"

namespace {

// Bounded by what a run's searches may turn to; beyond it the records are read again.
constexpr qsizetype kMostKept = 5000;

QJsonObject outlineOf(QJsonObject record) {
  QJsonObject snapshot = record.value(QLatin1String("job_snapshot")).toObject();
  const QJsonValue patches = snapshot.value(QLatin1String("patches"));
  if (!patches.isArray()) return record;
  QJsonArray counted;
  for (qsizetype i = 0, count = patches.toArray().size(); i < count; ++i) counted.append(QJsonValue::Null);
  snapshot.insert(QLatin1String("patches"), counted);
  record.insert(QLatin1String("job_snapshot"), snapshot);
  return record;
}

}  // namespace

QJsonValue QVDCache::LoadJobRecordOutline(const QString& email, const QString& workspaceID,
                                          const QString& sourceID) const {
  const QString name = QStringList{email, workspaceID, sourceID}.join(QChar(0x1f));
  const FileStamp stamp = JobRecordStamp(email, workspaceID, sourceID);
  {
    std::lock_guard guard(mOutlinesMutex);
    const auto kept = mOutlines.constFind(name);
    if (stamp.size >= 0 && kept != mOutlines.constEnd() && kept->stamp == stamp) return kept->outline;
  }
  // Read after the stamp was taken: a file replaced meanwhile leaves a stamp no later look finds.
  const QJsonValue full = LoadJobRecord(email, workspaceID, sourceID);
  if (!full.isObject()) return full;
  const QJsonObject outline = outlineOf(full.toObject());
  std::lock_guard guard(mOutlinesMutex);
  if (mOutlines.size() >= kMostKept) mOutlines.clear();
  mOutlines.insert(name, {stamp, outline});
  return outline;
}
