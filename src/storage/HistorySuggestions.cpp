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
#include "portal/state/QVDPortal.h"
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

// One row per suggestion text, creator and job, with the number of that job's rows giving the
// text. Only the kind chooses the statement; everything from the user is a bound value.
std::optional<QString> statementFor(const QString& kind) {
  QString expression, source, keyCondition;
  if (kind == kColor) {
    expression = QStringLiteral("trim(c.color)");
    source = QStringLiteral("colors c join history h on h.id = c.job_id");
  } else if (kind == kKey || kind == kValue) {
    expression = QStringLiteral("trim(m.%1)").arg(kind);
    source = QStringLiteral("metadata m join history h on h.id = m.job_id");
    // Keys are stored normalised, so the normalised key finds them for all of Unicode.
    if (kind == kValue) keyCondition = QStringLiteral(" and lower(trim(m.key)) = ?");
  } else {
    return std::nullopt;
  }
  return QStringLiteral("select ") + expression +
         QStringLiteral(
             " as suggestion, lower(trim(coalesce(h.created_by_user_id, ''))) as creator, count(*) as cnt,"
             " h.id as job_id from ") +
         source +
         QStringLiteral(
             " where (h.workspace_id = ? or (? = 1 and coalesce(trim(h.workspace_id), '') = ''))"
             " and (? = '' or lower(trim(coalesce(h.created_by_user_id, ''))) = ?)") +
         keyCondition + QStringLiteral(" group by ") + expression + QStringLiteral(", creator, h.id");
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

// Counts the local rows of jobs the portal records do not already count. A failure leaves the
// local count empty.
void tallyLocal(const QString& statement, const Request& request, const QSet<QString>& captures,
                CreatorVisibility& visible, Tally& tally) {
  try {
    const auto database = HistorySearchSupport::searchableHistory();
    if (!database) return;
    const auto lock = database->lock();
    Sqlite::Statement query = database->prepare(statement);
    query.bindText(1, request.workspace).bindInt64(2, request.includeUnbound ? 1 : 0);
    query.bindText(3, request.creator).bindText(4, request.creator);
    if (request.kind == kValue) query.bindText(5, request.metadataKey);
    const int suggestion = query.columnIndex("suggestion");
    const int creator = query.columnIndex("creator");
    const int count = query.columnIndex("cnt");
    const int job = query.columnIndex("job_id");
    while (query.step()) {
      const QString text = query.columnText(suggestion).trimmed();
      if (text.isEmpty() || !visible(query.columnText(creator))) continue;
      if (!captures.isEmpty() && captures.contains(QVDPortal::CaptureIDForHistoryJob(query.columnText(job)))) continue;
      tally.add(text, query.columnInt64(count));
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
    const std::optional<QString> statement = statementFor(kind);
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

QJsonObject HistorySuggestionLocalSources() {
  QJsonObject sources;
  try {
    const auto database = HistorySearchSupport::searchableHistory();
    const QString workspace = QVDPortal::HistoryWorkspaceID();
    if (!database || workspace.isEmpty()) return sources;
    const bool includeUnbound = QVDPortal::HistoryIncludesUnboundLocalJobs();
    const auto lock = database->lock();
    Sqlite::Statement query = database->prepare(
        QStringLiteral("select id, created_by_user_id from history"
                       " where workspace_id = ? or (? = 1 and coalesce(trim(workspace_id), '') = '')"));
    query.bindText(1, workspace).bindInt64(2, includeUnbound ? 1 : 0);
    CreatorVisibility visible;
    while (query.step()) {
      const QString id = query.columnText(0).trimmed();
      if (!visible(NormalizedUserID(query.columnText(1)))) continue;
      const QString capture = QVDPortal::CaptureIDForHistoryJob(id);
      if (!capture.isEmpty()) sources.insert(capture, id);
    }
  } catch (const std::exception&) {
    // The members set so far are the answer.
  }
  return sources;
}

}  // namespace T7NApp
