// Filter suggestions counted from the local history and the portal's history values.

#include "storage/HistorySuggestions.h"

#include <QCollator>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <optional>

#include "platform/Errors.h"
#include "portal_state/QVDPortal.h"
#include "storage/HistorySearchSupport.h"
#include "storage/T7NApp.h"

namespace T7NApp {
namespace {

using HistorySearchSupport::CreatorVisibility;

const QString kColor = QStringLiteral("color");
const QString kKey = QStringLiteral("key");
const QString kValue = QStringLiteral("value");

// Texts in the user's alphabetical order, letter case ignored; texts equal to it by code.
class TextOrder {
public:
  TextOrder() { mCollator.setCaseSensitivity(Qt::CaseInsensitive); }
  bool operator()(const QString& a, const QString& b) const {
    const int order = mCollator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
  }

private:
  QCollator mCollator;
};

// Counts by suggestion text. Texts that differ only in letter case share one count and are shown
// in the spelling counted most (of equal ones, the first in code order), since the search finds
// them alike anyway.
class Tally {
public:
  void add(const QString& text, qint64 count) {
    Entry& entry = mEntries[text.toLower()];
    entry.total += count;
    entry.spellings[text] += count;
  }
  void add(const Tally& other) {
    for (const Entry& entry : other.mEntries) {
      for (auto it = entry.spellings.begin(); it != entry.spellings.end(); ++it) add(it.key(), it.value());
    }
  }
  // Largest count first; equal counts in ascending order of text.
  QList<SuggestionPair> largestFirst() const {
    QList<SuggestionPair> list;
    for (const Entry& entry : mEntries) list << SuggestionPair(entry.shown(), entry.total);
    const TextOrder before;
    std::sort(list.begin(), list.end(), [&before](const SuggestionPair& a, const SuggestionPair& b) {
      return a.second != b.second ? a.second > b.second : before(a.first, b.first);
    });
    return list;
  }

private:
  struct Entry {
    qint64 total = 0;
    QMap<QString, qint64> spellings;
    QString shown() const {
      auto best = spellings.begin();
      for (auto it = spellings.begin(); it != spellings.end(); ++it) {
        if (it.value() > best.value()) best = it;
      }
      return best.key();
    }
  };
  QHash<QString, Entry> mEntries;  // by the text in lower case
};

// What one call counts, and for whom.
struct Request {
  QString kind;
  QString metadataKey;  // normalised; kind "value" only
  QString workspace;
  bool includeUnbound = false;
  QString creator;  // normalised; empty: every creator the user may see
};

// The workspace and creator filter of the statements below, over rows of alias r: four values.
const QString kOwnerFilter = QStringLiteral(
    " where (r.workspace_id = ? or (? = 1 and coalesce(trim(r.workspace_id), '') = ''))"
    " and (? = '' or r.creator = ?)");

// One row per suggestion text as stored and creator, with how often it occurs, read from the
// usage tables. Only the kind chooses the statement; everything from the user is a bound value.
std::optional<QString> usageStatementFor(const QString& kind) {
  QString column, table, keyCondition;
  if (kind == kColor) {
    column = QStringLiteral("r.color");
    table = QStringLiteral("usage_colors r");
  } else if (kind == kKey || kind == kValue) {
    column = QStringLiteral("r.%1").arg(kind);
    table = QStringLiteral("usage_metadata r");
    // Keys are stored normalised, so the normalised key finds them for all of Unicode.
    if (kind == kValue) keyCondition = QStringLiteral(" and lower(trim(r.key)) = ?");
  } else {
    return std::nullopt;
  }
  return QStringLiteral("select %1 as suggestion, r.creator as creator, sum(r.uses) as cnt from %2").arg(column, table) +
         kOwnerFilter + keyCondition + QStringLiteral(" group by %1, r.creator").arg(column);
}

// The same counts for the jobs whose identifiers bind to the placeholders, one row per suggestion
// text, creator and job, read from the jobs' rows.
QString jobStatementFor(const QString& kind, const QString& placeholders) {
  QString column, table, keyCondition;
  if (kind == kColor) {
    column = QStringLiteral("c.color");
    table = QStringLiteral("colors c");
  } else {
    column = QStringLiteral("c.%1").arg(kind);
    table = QStringLiteral("metadata c");
    if (kind == kValue) keyCondition = QStringLiteral(" and lower(trim(c.key)) = ?");
  }
  return QStringLiteral("select %1 as suggestion, r.creator as creator, count(*) as cnt, r.job_id as job_id from %2"
                        " join (select h.id as job_id, coalesce(h.workspace_id, '') as workspace_id,"
                        " lower(trim(coalesce(h.created_by_user_id, ''))) as creator from history h where h.id in (%3)) r"
                        " on r.job_id = c.job_id")
             .arg(column, table, placeholders) +
         kOwnerFilter + keyCondition + QStringLiteral(" group by %1, r.creator, r.job_id").arg(column);
}

QJsonArray arrayMember(const QJsonObject& object, const QString& name) {
  const QJsonValue value = object.value(name);
  if (!value.isArray()) throw JSONException(QStringLiteral("The portal's history values lack \"%1\".").arg(name));
  return value.toArray();
}

QJsonObject objectOf(const QJsonValue& value) {
  if (!value.isObject())
    throw JSONException(QStringLiteral("The portal's history values hold an entry that is no object."));
  return value.toObject();
}

// Counts the portal's visible records and collects their capture identifiers, before the creator
// filter, so that their local copies are never counted. Malformed data raises.
void tallyPortal(const QJsonObject& data, const Request& request, CreatorVisibility& visible, Tally& tally,
                 QSet<QString>& captures) {
  for (const QJsonValue& entry : arrayMember(data, QStringLiteral("records"))) {
    const QJsonObject record = objectOf(entry);
    const QString createdBy = NormalizedUserID(record.value(QLatin1String("created_by")).toString());
    if (!visible(createdBy)) continue;
    const QString capture = QVDPortal::CaptureIDForHistoryJob(record.value(QLatin1String("capture_id")).toString());
    if (!capture.isEmpty()) captures.insert(capture);
    if (!request.creator.isEmpty() && request.creator != createdBy) continue;

    if (request.kind == kColor) {
      for (const QJsonValue& color : arrayMember(record, QStringLiteral("colors"))) {
        const QString text = color.toString().trimmed();
        if (!text.isEmpty()) tally.add(text, 1);
      }
      continue;
    }
    for (const QJsonValue& fieldValue : arrayMember(record, QStringLiteral("fields"))) {
      const QJsonObject field = objectOf(fieldValue);
      const QString key = field.value(QLatin1String("key")).toString().trimmed();
      QString text = key;
      if (request.kind == kValue) {
        if (NormalizedText(key) != request.metadataKey) continue;
        text = field.value(QLatin1String("value")).toString().trimmed();
      }
      if (!text.isEmpty()) tally.add(text, 1);
    }
  }
}

// Values bound in one statement, well within SQLite's limit of 999 with the others.
constexpr qsizetype kListedJobs = 900;

// Binds the request's values from the placeholder given on.
void bindRequest(Sqlite::Statement& query, const Request& request, int first = 1) {
  query.bindText(first, request.workspace).bindInt64(first + 1, request.includeUnbound ? 1 : 0);
  query.bindText(first + 2, request.creator).bindText(first + 3, request.creator);
  if (request.kind == kValue) query.bindText(first + 4, request.metadataKey);
}

QString placeholdersFor(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')); }

// The local jobs whose capture identifier is one of the portal's, looked up in the job keys.
QStringList localJobsOf(Sqlite::Connection& database, const QSet<QString>& captures) {
  QStringList jobs;
  const QStringList listed(captures.begin(), captures.end());
  for (qsizetype start = 0; start < listed.size(); start += kListedJobs) {
    const QStringList part = listed.mid(start, kListedJobs);
    Sqlite::Statement query = database.prepare(
        QStringLiteral("select job_id from job_keys where capture_id in (%1)")
            .arg(placeholdersFor(part.size())));
    for (qsizetype i = 0; i < part.size(); ++i) query.bindText(int(i) + 1, part[i]);
    while (query.step()) jobs << query.columnText(0);
  }
  return jobs;
}

// Counts the local rows of jobs the portal records do not already count: every local row from
// the usage tables, less the rows of the local copies of the portal's jobs. A failure leaves the
// local count empty.
void tallyLocal(const QString& statement, const Request& request, const QSet<QString>& captures,
                CreatorVisibility& visible, Tally& tally) {
  try {
    const auto database = HistorySearchSupport::searchableHistory();
    if (!database) return;
    const auto lock = database->lock();
    // By the text as stored: a spelling's count less its count in the portal's local copies.
    QHash<QString, qint64> counts;
    Sqlite::Statement query = database->prepare(statement);
    bindRequest(query, request);
    while (query.step()) {
      if (visible(query.columnText(1))) counts[query.columnText(0)] += query.columnInt64(2);
    }
    const QStringList copies = captures.isEmpty() ? QStringList() : localJobsOf(*database, captures);
    for (qsizetype start = 0; start < copies.size(); start += kListedJobs) {
      const QStringList part = copies.mid(start, kListedJobs);
      Sqlite::Statement rows = database->prepare(
          jobStatementFor(request.kind, placeholdersFor(part.size())));
      int index = 1;
      for (const QString& job : part) rows.bindText(index++, job);
      bindRequest(rows, request, index);
      while (rows.step()) {
        if (!visible(rows.columnText(1))) continue;
        if (!captures.contains(QVDPortal::CaptureIDForHistoryJob(rows.columnText(3)))) continue;
        counts[rows.columnText(0)] -= rows.columnInt64(2);
      }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
      const QString text = it.key().trimmed();
      if (!text.isEmpty() && it.value() > 0) tally.add(text, it.value());
    }
  } catch (const std::exception&) {
    tally = Tally();
  }
}

QStringList textsOf(const QList<SuggestionPair>& suggestions) {
  QStringList texts;
  for (const SuggestionPair& suggestion : suggestions) texts << suggestion.first;
  return texts;
}

}  // namespace

QList<SuggestionPair> HistorySuggestionUsage(const QString& kind, const QString& metadataKey, const QString& creator) {
  try {
    Request request{kind, NormalizedText(metadataKey), QVDPortal::HistoryWorkspaceID(), false, {}};
    if (request.workspace.isEmpty()) return {};
    request.includeUnbound = QVDPortal::HistoryIncludesUnboundLocalJobs();
    request.creator = NormalizedUserID(creator);
    const std::optional<QString> statement = usageStatementFor(kind);
    if (!statement) return {};

    CreatorVisibility visible;
    Tally tally;
    QSet<QString> captures;
    if (const std::optional<QJsonObject> data = QVDPortal::CloudHistorySuggestionData())
      tallyPortal(*data, request, visible, tally, captures);
    Tally local;
    tallyLocal(*statement, request, captures, visible, local);
    tally.add(local);
    return tally.largestFirst();
  } catch (const std::exception&) {
    return {};
  }
}

QList<SuggestionPair> getColorUsage(const QString& creator) { return HistorySuggestionUsage(kColor, {}, creator); }

QStringList GetMetaDataFieldNames(const QString& creator) {
  QStringList names = textsOf(HistorySuggestionUsage(kKey, {}, creator));
  std::sort(names.begin(), names.end(), TextOrder());
  return names;
}

QStringList getMetaDataValuesForKey(const QString& metadataKey, const QString& creator) {
  return textsOf(HistorySuggestionUsage(kValue, metadataKey, creator));
}

QJsonObject HistorySuggestionLocalSources(qint64 jobsAtATime) {
  QJsonObject sources;
  try {
    const auto database = HistorySearchSupport::searchableHistory();
    const QString workspace = QVDPortal::HistoryWorkspaceID();
    if (!database || workspace.isEmpty()) return sources;
    const bool includeUnbound = QVDPortal::HistoryIncludesUnboundLocalJobs();
    // From the job keys, which hold each job's capture id, workspace and creator as the record's
    // own columns give them: reading the records themselves deciphered every job of the history.
    // A share of the jobs at a time, in the table's own row order, which each share resumes
    // without an index or a sort, so that the search page, which reads the history on its own
    // thread meanwhile, waits for one share at most.
    jobsAtATime = std::max<qint64>(jobsAtATime, 1);
    CreatorVisibility visible;
    qint64 lastRow = 0;
    for (qint64 read = jobsAtATime; read == jobsAtATime;) {
      const auto lock = database->lock();
      Sqlite::Statement query = database->prepare(QStringLiteral(
          "select rowid, job_id, capture_id, creator from job_keys where rowid > ? and capture_id <> '' and"
          " (workspace_id = ? or (? = 1 and workspace_id = '')) order by rowid limit ?"));
      query.bindInt64(1, lastRow).bindText(2, NormalizedText(workspace)).bindInt64(3, includeUnbound ? 1 : 0);
      query.bindInt64(4, jobsAtATime);
      for (read = 0; query.step(); ++read) {
        lastRow = query.columnInt64(0);
        if (visible(query.columnText(3))) sources.insert(query.columnText(2), query.columnText(1).trimmed());
      }
    }
  } catch (const std::exception&) {
    // The members set so far are the answer.
  }
  return sources;
}

}  // namespace T7NApp
