// What the portal's history values take of the local history's own jobs: the local job that
// holds each capture, and the colour names and metadata fields of local jobs, read from their rows
// and the heads of their records (or every job's rows at once) rather than from the portal.

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "colour/ColourJson.h"
#include "history_values/HistorySuggestionLocalCounts.h"
#include "history_values/HistorySuggestions.h"
#include "history_values/SearchFirst.h"
#include "job_history/HistoryJobRows.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/HistoryStore.h"
#include "platform/JsonHead.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp {

namespace {

using HistorySearchSupport::CreatorVisibility;
using SuggestionCounting::releasePagesRead;

// Capture ids looked up in one statement, well within the number of values one may bind.
constexpr qsizetype kCapturesAtATime = 500;

}  // namespace

QHash<QString, QString> HistorySuggestionLocalSources(QVDPortal::PortalState& portal, const QSet<QString>& captureIDs) {
  QHash<QString, QString> sources;
  std::shared_ptr<Sqlite::Connection> database;
  try {
    database = HistorySearchSupport::searchableHistory(portal);
    const QString workspace = portal.HistoryWorkspaceID();
    if (!database || workspace.isEmpty()) return {};
    const bool includeUnbound = portal.HistoryIncludesUnboundLocalJobs();
    // From the job keys, which hold each job's capture id, workspace and creator as the record's
    // own columns give them, found through their capture ids' index: the collection asks for a
    // batch of its jobs at a time, where listing every job of the history for each collection
    // took longer the larger the history grew, whatever the portal held.
    const QStringList captures(captureIDs.cbegin(), captureIDs.cend());
    CreatorVisibility visible(portal);
    for (qsizetype start = 0; start < captures.size(); start += kCapturesAtATime) {
      const QStringList share = captures.mid(start, kCapturesAtATime);
      HistoryValuesWork::GiveWayToTheSearch(portal);
      const auto lock = database->lock();
      // In row order, so that of two jobs with one capture id the later row wins.
      Sqlite::Statement query = database->prepare(
          QStringLiteral("select job_id, capture_id, creator from job_keys where capture_id in (%1) and capture_id <> ''"
                         " and (workspace_id = ? or (? = 1 and workspace_id = '')) order by rowid")
              .arg(QStringList(share.size(), QStringLiteral("?")).join(QLatin1Char(','))));
      int index = 1;
      for (const QString& capture : share) query.bindText(index++, capture);
      query.bindText(index, NormalizedText(workspace)).bindInt64(index + 1, includeUnbound ? 1 : 0);
      while (query.step()) {
        if (visible(query.columnText(2))) sources.insert(query.columnText(1), query.columnText(0).trimmed());
      }
    }
  } catch (const std::exception&) {
    // The jobs found so far are the answer.
  }
  if (database) releasePagesRead(*database);
  return sources;
}

namespace {

// Jobs read at a time, the history free for others between them: the records of a share are
// deciphered under the history's lock, and the user-interface thread reads the same history.
constexpr qsizetype kJobsAtATime = 32;

// The metadata pairs of a record as the job reads them back, numbered without gaps, key and value
// trimmed; a pair that cannot be read is none.
QList<std::optional<std::pair<QString, QString>>> metadataPairsOf(const QJsonObject& record) {
  QList<std::optional<std::pair<QString, QString>>> pairs;
  for (qint64 i = 0;; ++i) {
    const QString key = QStringLiteral("metadata_key_%1").arg(i);
    if (!record.contains(key)) break;
    try {
      pairs.append(std::pair(ColourJson::text(record, key).trimmed(),
                             ColourJson::text(record, QStringLiteral("metadata_value_%1").arg(i)).trimmed()));
    } catch (const std::exception&) {
      pairs.append(std::nullopt);
    }
  }
  return pairs;
}

// The fields of those pairs: a pair that cannot be read or has a blank key is left out, as the job
// leaves it out.
QList<QPair<QString, QString>> fieldsOf(const QList<std::optional<std::pair<QString, QString>>>& pairs) {
  QList<QPair<QString, QString>> fields;
  for (const auto& pair : pairs) {
    if (pair && !pair->first.isEmpty()) fields.append({pair->first, pair->second});
  }
  return fields;
}

// The values of a job's record as the job reads them back: the patches' names up to the first
// patch missing, and the metadata fields. None when the record does not read.
std::optional<LocalJobValues> valuesOfRecord(const QByteArray& data) {
  const QJsonDocument document = QJsonDocument::fromJson(data);
  if (!document.isObject()) return std::nullopt;
  const QJsonObject record = document.object();
  LocalJobValues values;
  for (qint64 i = 0;; ++i) {
    const QJsonValue patch = record.value(QStringLiteral("patch_%1").arg(i));
    if (patch.isUndefined() || patch.isNull()) break;
    try {
      const QString name = patch.isObject() ? ColourJson::text(patch.toObject(), QStringLiteral("name")).trimmed() : QString();
      if (!name.isEmpty()) values.colors.append(name);
    } catch (const std::exception&) {
      // A name that is no text names no colour.
    }
  }
  values.fields = fieldsOf(metadataPairsOf(record));
  return values;
}

// The place a metadata key names after its prefix ("key_" or "value_"), as the job numbers its
// pairs: decimal, without a leading zero. None for any other key, which the job does not read.
std::optional<qsizetype> metadataPlace(QByteArrayView rest, QByteArrayView prefix) {
  if (!rest.startsWith(prefix)) return std::nullopt;
  const QByteArrayView digits = rest.sliced(prefix.size());
  if (digits.isEmpty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  qsizetype place = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    place = place * 10 + (c - '0');
  }
  return place;
}

// The metadata pairs of a head whose metadata members are all plain strings, read without making
// a JSON document of them: the heads of a hundred thousand jobs are read in one collection. None
// when any member holds another value, which metadataPairsOf reads.
std::optional<QList<std::optional<std::pair<QString, QString>>>> plainMetadataPairs(
    const QList<JsonHead::Member>& members) {
  QList<std::optional<QString>> keys(members.size());
  QList<std::optional<QString>> values(members.size());
  for (const JsonHead::Member& member : members) {
    std::optional<QString> text = JsonHead::plainString(member.value);
    if (!text) return std::nullopt;
    const QByteArrayView rest = member.key.sliced(qsizetype(sizeof "metadata_" - 1));
    if (const auto place = metadataPlace(rest, "key_"); place && *place < keys.size()) keys[*place] = std::move(text);
    else if (const auto at = metadataPlace(rest, "value_"); at && *at < values.size()) values[*at] = std::move(text);
  }
  QList<std::optional<std::pair<QString, QString>>> pairs;
  for (qsizetype i = 0; i < keys.size() && keys[i]; ++i)
    pairs.append(std::pair(keys[i]->trimmed(), values[i].value_or(QString()).trimmed()));
  return pairs;
}

// The record's metadata fields from its head, while they are the job's metadata rows (kept
// lower-cased for the search) in their letter case; none when the head tells anything else, and
// the whole record is read.
std::optional<QList<QPair<QString, QString>>> fieldsOfHead(QByteArrayView head,
                                                           const QList<std::pair<QString, QString>>& rows) {
  // A record is written with its members sorted by key, the metadata's right after its identifier.
  const std::optional<QList<JsonHead::Member>> members = JsonHead::rawMembersWithPrefix(head, "metadata_");
  if (!members) return std::nullopt;
  auto pairs = plainMetadataPairs(*members);
  if (!pairs) {
    const std::optional<QJsonObject> parsed = JsonHead::objectOf(*members);
    if (!parsed) return std::nullopt;
    pairs = metadataPairsOf(*parsed);
  }
  if (pairs->size() != rows.size()) return std::nullopt;
  for (qsizetype i = 0; i < pairs->size(); ++i) {
    const auto& pair = (*pairs)[i];
    if (!pair || NormalizedText(pair->first) != rows[i].first || NormalizedText(pair->second) != rows[i].second)
      return std::nullopt;
  }
  return fieldsOf(*pairs);
}

}  // namespace

QHash<QString, LocalJobValues> HistoryLocalJobValues(QVDPortal::PortalState& portal, const QStringList& jobIDs,
                                                     const HistoryJobRows* ahead) {
  QHash<QString, LocalJobValues> values;
  SharedTexts texts;
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    if (!database) return {};
    for (qsizetype start = 0; start < jobIDs.size(); start += kJobsAtATime) {
      const QStringList share = jobIDs.mid(start, kJobsAtATime);
      QList<std::pair<QString, QByteArray>> records;
      HistoryValuesWork::GiveWayToTheSearch(portal);
      {
        const auto lock = database->lock();
        // A job saved here has its colour rows and metadata rows written with it, the colour rows
        // in the patches' order. Its colours are its colour rows; its metadata is read from the
        // head of its record, since the metadata rows keep keys and values lower-cased. A job
        // without colour rows (from a file older than the rows) or whose head does not match its
        // rows is read from its whole record. The first 1,024 bytes (two of the file's pages)
        // hold the identifier and the metadata of a usual job, and 4,096 those of most others;
        // only those pages are read. A job with more metadata is read whole.
        JobRows rows = ahead ? ahead->rowsOf(*database, share, texts) : ReadJobRows(*database, share, texts);
        QList<std::pair<qint64, QString>> headed;  // by their records' rowids
        QStringList unplaced;
        for (auto job = rows.colors.cbegin(); job != rows.colors.cend(); ++job) {
          if (!rows.metadata.contains(job.key())) values.insert(job.key(), {*job, {}});
          else if (const auto record = rows.records.constFind(job.key()); record != rows.records.constEnd())
            headed.append({*record, job.key()});
          else unplaced.append(job.key());
        }
        if (!unplaced.isEmpty()) {
          Sqlite::Statement places =
              JobsStatement(*database, QStringLiteral("select rowid, id from history where id in (%1)"), unplaced);
          while (places.step()) headed.append({places.columnInt64(0), places.columnText(1)});
        }
        // In the file's order: neighbouring records share their pages.
        std::sort(headed.begin(), headed.end());
        Sqlite::ValueHeads recordHeads(*database, QStringLiteral("history"), QStringLiteral("data"));
        for (const auto& [row, job] : headed) {
          for (const int bytes : {1024, 4096}) {
            const QByteArray head = recordHeads.read(row, bytes);
            if (auto fields = fieldsOfHead(head, rows.metadata.value(job))) {
              values.insert(job, {rows.colors.value(job), std::move(*fields)});
              break;
            }
            if (head.size() < bytes) break;
          }
        }
        QStringList unread;
        for (const QString& job : share) {
          if (!values.contains(job)) unread.append(job);
        }
        if (!unread.isEmpty()) {
          Sqlite::Statement read =
              JobsStatement(*database, QStringLiteral("select id, data from history where id in (%1)"), unread);
          while (read.step()) records.append({read.columnText(0), read.columnBlob(1)});
        }
      }
      // Parsed with the history given free.
      for (const auto& [job, data] : records) {
        if (auto read = valuesOfRecord(data)) values.insert(job, std::move(*read));
      }
    }
  } catch (const std::exception&) {
    return {};
  }
  return values;
}

std::shared_ptr<const HistoryJobRows> HistoryJobRowsAheadFor(QVDPortal::PortalState& portal, qint64 jobs) {
  // Below this, reading the jobs one by one takes no longer than reading every table once.
  constexpr qint64 kJobsWorthReadingAhead = 1000;
  if (jobs < kJobsWorthReadingAhead) return nullptr;
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    if (!database) return nullptr;
    {
      // The last rowid counts the rows at most: a file from which jobs were taken out has fewer.
      const auto lock = database->lock();
      Sqlite::Statement last = database->prepare(QStringLiteral("select max(rowid) from history"));
      if (!last.step() || jobs * 2 < last.columnInt64(0)) return nullptr;
    }
    return HistoryJobRows::read(*database, [&portal] { HistoryValuesWork::GiveWayToTheSearch(portal); });
  } catch (const std::exception&) {
    return nullptr;
  }
}


}  // namespace T7NApp
