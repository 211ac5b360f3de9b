// Filter suggestions counted from the local history and the portal's history values.

#include "storage/HistorySuggestions.h"

#include <QCollator>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Errors.h"
#include "platform/ProcessState.h"
#include "portal_state/QVDPortal.h"
#include "storage/CaptureSet.h"
#include "storage/HistorySearchSupport.h"
#include "storage/JobIDList.h"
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

// Texts as their source gives them with how often they occur, before texts that differ only in
// letter case or blanks are put together: summing these is cheap, a tally of every occurrence
// is not.
using RawCounts = QHash<QString, qint64>;

// Texts numbered in the user's alphabetical order (TextOrder), kept from list to list: a large
// history's lists hold thousands of texts of one count, which the collator compared anew for
// every list although the texts are mostly the same ones. A text met for the first time is placed
// among those numbered before.
class TextRanks {
public:
  // Numbers the texts not numbered yet.
  void include(QStringList texts) {
    if (mLocale != QLocale()) *this = TextRanks();
    texts.removeIf([this](const QString& text) { return mRanks.contains(text); });
    if (texts.isEmpty()) return;
    std::sort(texts.begin(), texts.end(), mOrder);
    QStringList ordered;
    ordered.reserve(mOrdered.size() + texts.size());
    std::merge(mOrdered.cbegin(), mOrdered.cend(), texts.cbegin(), texts.cend(), std::back_inserter(ordered), mOrder);
    mOrdered = std::move(ordered);
    for (qsizetype rank = 0; rank < mOrdered.size(); ++rank) mRanks.insert(mOrdered[rank], rank);
  }
  // Of a text numbered by include.
  qsizetype of(const QString& text) const { return mRanks.value(text); }

private:
  QLocale mLocale;
  TextOrder mOrder;
  QStringList mOrdered;
  QHash<QString, qsizetype> mRanks;
};

// Counts by suggestion text. Texts that differ only in letter case share one count and are shown
// in the spelling counted most (of equal ones, the first in code order), since the search finds
// them alike anyway.
class Tally {
public:
  // A source's texts; blank ones and counts below one pass over.
  void add(const RawCounts& counts) {
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
      if (it.value() <= 0) continue;
      const QString text = it.key().trimmed();
      if (!text.isEmpty()) mSpellings[text] += it.value();
    }
  }
  // Largest count first; equal counts in the user's alphabetical order.
  QList<SuggestionPair> largestFirst(TextRanks& ranks) const {
    struct Entry {
      qint64 total = 0;
      QString shown;
      qint64 shownCount = 0;
    };
    QHash<QString, Entry> entries;  // by the text in lower case
    entries.reserve(mSpellings.size());
    for (auto it = mSpellings.cbegin(); it != mSpellings.cend(); ++it) {
      Entry& entry = entries[it.key().toLower()];
      entry.total += it.value();
      if (it.value() > entry.shownCount || (it.value() == entry.shownCount && it.key() < entry.shown)) {
        entry.shown = it.key();
        entry.shownCount = it.value();
      }
    }
    QStringList texts;
    texts.reserve(entries.size());
    for (const Entry& entry : std::as_const(entries)) texts << entry.shown;
    ranks.include(texts);
    // The texts shown are distinct, so that their ranks order them as TextOrder does.
    std::vector<std::pair<qsizetype, SuggestionPair>> ranked;
    ranked.reserve(size_t(entries.size()));
    for (const Entry& entry : std::as_const(entries))
      ranked.emplace_back(ranks.of(entry.shown), SuggestionPair(entry.shown, entry.total));
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return a.second.second != b.second.second ? a.second.second > b.second.second : a.first < b.first;
    });
    QList<SuggestionPair> list;
    list.reserve(qsizetype(ranked.size()));
    for (auto& [rank, suggestion] : ranked) list << std::move(suggestion);
    return list;
  }

private:
  RawCounts mSpellings;  // by the text trimmed
};

// One creator's occurrences in one source.
struct CreatorCounts {
  RawCounts colors;
  RawCounts keys;
  QHash<QString, RawCounts> values;  // by the key normalised as the source compares it
};
using CountsByCreator = QHash<QString, CreatorCounts>;  // by normalised creator

// The user's right to see each creator's jobs, asked once per creator and kept, so that counts
// made under these answers can tell when one of them no longer holds.
class Visibility {
public:
  bool operator()(const QString& creator) {
    auto answer = mAnswers.find(creator);
    if (answer == mAnswers.end()) answer = mAnswers.insert(creator, QVDPortal::HistoryCreatorIsVisible(creator));
    return answer.value();
  }
  bool stillHolds() const {
    for (auto it = mAnswers.cbegin(); it != mAnswers.cend(); ++it) {
      if (QVDPortal::HistoryCreatorIsVisible(it.key()) != it.value()) return false;
    }
    return true;
  }

private:
  QHash<QString, bool> mAnswers;
};

// The portal's history values walked once: their visible records' occurrences and capture ids.
// Malformed values spoil what they reach: all of it, or a creator's colours or fields.
struct PortalCounts {
  qint64 number = -1;  // QVDPortal::HistorySuggestionDataNumber; -1: none held
  QString accessKey;
  Visibility visible;
  CountsByCreator creators;
  CaptureSet captures;  // before the creator filter, so that their local copies are never counted
  qint64 capturesNumber = 0;  // changes with the captures only; 0 for none
  // The latest captures' number when the collection's thread compared these with them, and
  // whether they were the same: -1 when not compared.
  qint64 comparedWith = -1;
  bool sameAsCompared = false;
  bool unreadable = false;
  QSet<QString> unreadableColors;
  QSet<QString> unreadableFields;
};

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

void countFields(const QJsonArray& fields, CreatorCounts& counts) {
  for (const QJsonValue& fieldValue : fields) {
    const QJsonObject field = objectOf(fieldValue);
    const QString key = field.value(QLatin1String("key")).toString().trimmed();
    if (!key.isEmpty()) ++counts.keys[key];
    const QString value = field.value(QLatin1String("value")).toString().trimmed();
    if (!value.isEmpty()) ++counts.values[NormalizedText(key)][value];
  }
}

void countRecord(const QJsonObject& record, const QString& createdBy, PortalCounts& portal) {
  CreatorCounts& counts = portal.creators[createdBy];
  try {
    for (const QJsonValue& color : arrayMember(record, QStringLiteral("colors"))) {
      const QString text = color.toString().trimmed();
      if (!text.isEmpty()) ++counts.colors[text];
    }
  } catch (const JSONException&) {
    portal.unreadableColors.insert(createdBy);
  }
  try {
    countFields(arrayMember(record, QStringLiteral("fields")), counts);
  } catch (const JSONException&) {
    portal.unreadableFields.insert(createdBy);
  }
}

void countPortal(const QJsonObject& data, PortalCounts& portal) {
  CaptureSet::Builder captures;
  try {
    for (const QJsonValue& entry : arrayMember(data, QStringLiteral("records"))) {
      const QJsonObject record = objectOf(entry);
      const QString createdBy = NormalizedUserID(record.value(QLatin1String("created_by")).toString());
      if (!portal.visible(createdBy)) continue;
      captures.insert(QVDPortal::CaptureIDForHistoryJob(record.value(QLatin1String("capture_id")).toString()));
      countRecord(record, createdBy, portal);
    }
  } catch (const JSONException&) {
    portal.unreadable = true;
  }
  portal.captures = std::move(captures).finish();
}

// One creator's occurrences in values held job by job, by the texts' places among them.
struct PlaceCounts {
  using TextID = QVDPortal::HistoryValues::TextID;
  QHash<TextID, qint64> colors;
  QHash<TextID, qint64> keys;
  QHash<quint64, qint64> values;  // by the key's place in the high half, the value's in the low

  static quint64 fieldPlace(const QVDPortal::HistoryValues::Field& field) {
    return quint64(field.key) << 32 | field.value;
  }
  // Into counts by text: once for each text, not for each occurrence.
  void addTo(CreatorCounts& counts, const QVDPortal::HistoryValues& texts) const {
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
      const QString text = texts.text(it.key()).trimmed().toString();
      if (!text.isEmpty()) counts.colors[text] += it.value();
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
      const QString key = texts.text(it.key()).trimmed().toString();
      if (!key.isEmpty()) counts.keys[key] += it.value();
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      const QString value = texts.text(TextID(it.key())).trimmed().toString();
      if (!value.isEmpty())
        counts.values[NormalizedText(texts.text(TextID(it.key() >> 32)).trimmed().toString())][value] += it.value();
    }
  }
};

// As above, for values held job by job: the same counts, without a string made or looked up for
// each of a hundred thousand jobs' colours and fields.
void countPortal(const QVDPortal::HistoryValues& values, PortalCounts& portal) {
  if (!values.isCompact()) return countPortal(values.toJson(), portal);
  QHash<PlaceCounts::TextID, std::optional<QString>> creators;  // the normalised creator while visible
  QHash<QString, PlaceCounts> counts;                           // by normalised creator
  CaptureSet::Builder captures;
  for (qsizetype index = 0; index < values.jobCount(); ++index) {
    const QVDPortal::HistoryValues::Job job = values.job(index);
    auto creator = creators.constFind(job.createdBy);
    if (creator == creators.constEnd()) {
      const QString createdBy = NormalizedUserID(values.text(job.createdBy).toString());
      creator = creators.insert(job.createdBy, portal.visible(createdBy) ? std::optional(createdBy) : std::nullopt);
    }
    if (!*creator) continue;
    const QString& createdBy = **creator;
    captures.insert(QVDPortal::CaptureIDForHistoryJob(values.text(job.captureID).toString()));
    PlaceCounts& places = counts[createdBy];
    if (job.colors) {
      for (const PlaceCounts::TextID color : *job.colors) ++places.colors[color];
    } else {
      portal.unreadableColors.insert(createdBy);
    }
    if (job.fields) {
      for (const QVDPortal::HistoryValues::Field& field : *job.fields) {
        ++places.keys[field.key];
        ++places.values[PlaceCounts::fieldPlace(field)];
      }
    } else {
      portal.unreadableFields.insert(createdBy);
    }
  }
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) it->addTo(portal.creators[it.key()], values);
  portal.captures = std::move(captures).finish();
}

// The workspace filter of the statements below, over rows of alias r: two values.
const QString kOwnerFilter =
    QStringLiteral(" where (r.workspace_id = ? or (? = 1 and coalesce(trim(r.workspace_id), '') = ''))");

// What the local history is counted for.
struct LocalScope {
  QString workspace;
  bool includeUnbound = false;
};

void bindScope(Sqlite::Statement& query, const LocalScope& scope, int first) {
  query.bindText(first, scope.workspace).bindInt64(first + 1, scope.includeUnbound ? 1 : 0);
}

// The two tables counted: the colour names, and the metadata with each key also normalised as
// SQL compares it; every row names the text (or key and value), the creator and the count.
struct CountedTable {
  QString columns;  // of alias c or r
  QString table;
  QString usage;
};
const CountedTable kColorRows{QStringLiteral("%1.color"), QStringLiteral("colors"), QStringLiteral("usage_colors")};
const CountedTable kMetadataRows{QStringLiteral("%1.key, lower(trim(%1.key)), %1.value"), QStringLiteral("metadata"),
                                 QStringLiteral("usage_metadata")};

QString groupingOf(const CountedTable& counted, const QString& alias) {
  return counted.table == kColorRows.table ? QStringLiteral("%1.color").arg(alias)
                                           : QStringLiteral("%1.key, %1.value").arg(alias);
}

// Every local row of the workspace, from the usage tables. Their rows are counted as they stand:
// the counts add the rows of one text and creator up anyway, so that grouping them in SQL only
// sorted the rows once more.
QString usageStatement(const CountedTable& counted) {
  return QStringLiteral("select %1, r.creator, r.uses from %2 r").arg(counted.columns.arg(QLatin1Char('r')), counted.usage) +
         kOwnerFilter;
}

// The rows of the jobs whose identifiers bind to the placeholders, read from the jobs' rows.
QString jobStatement(const CountedTable& counted, const QString& placeholders) {
  return QStringLiteral("select %1, r.creator, count(*) from %2 c"
                        " join (select h.id as job_id, coalesce(h.workspace_id, '') as workspace_id,"
                        " lower(trim(coalesce(h.created_by_user_id, ''))) as creator from history h where h.id in (%3)) r"
                        " on r.job_id = c.job_id")
             .arg(counted.columns.arg(QLatin1Char('c')), counted.table, placeholders) +
         kOwnerFilter + QStringLiteral(" group by %1, r.creator").arg(groupingOf(counted, QStringLiteral("c")));
}

// Adds (or with sign -1 takes away) one row of a statement above to its creator's counts.
void countRow(const CountedTable& counted, Sqlite::Statement& row, qint64 sign, Visibility& visible,
              CountsByCreator& creators) {
  const bool colors = counted.table == kColorRows.table;
  const int creatorColumn = colors ? 1 : 3;
  const QString creator = row.columnText(creatorColumn);
  if (!visible(creator)) return;
  const qint64 count = sign * row.columnInt64(creatorColumn + 1);
  CreatorCounts& counts = creators[creator];
  if (colors) {
    counts.colors[row.columnText(0)] += count;
    return;
  }
  counts.keys[row.columnText(0)] += count;
  counts.values[row.columnText(1)][row.columnText(2)] += count;
}

// A count or listing on a worker thread reads thousands of pages of the history, which SQLite
// keeps cached until the first read after another program's change drops them all: that read,
// on the user-interface thread at the next opening of the search page, waited for them to be
// freed. The worker gives them back itself when it is done.
void releasePagesRead(Sqlite::Connection& database) {
  const auto lock = database.lock();
  database.releaseCachedPages();
}

// Values bound in one statement, well within SQLite's limit of 999 with the others.
constexpr qsizetype kListedJobs = 900;

QString placeholdersFor(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')); }

// A count made while the history changed: what it read belongs to no one state of the history.
// No std::exception, so that the handlers that pass over a failed table let it through.
struct HistoryChanged {};

// The history a count reads, a share at a time. A count made off the user-interface thread gives
// the history free between shares, so that a search waits for one share at most, and reads the
// change mark at each share: a change between two shares makes it HistoryChanged.
class HistoryShares {
public:
  explicit HistoryShares(Sqlite::Connection& database, std::optional<std::pair<qint64, qint64>> unchangedFrom = {})
      : mDatabase(database), mUnchangedFrom(unchangedFrom) {}

  Sqlite::Connection& database() { return mDatabase; }
  std::unique_lock<std::recursive_mutex> share() {
    auto lock = mDatabase.lock();
    if (mUnchangedFrom && mDatabase.changeMark() != *mUnchangedFrom) throw HistoryChanged{};
    return lock;
  }

private:
  Sqlite::Connection& mDatabase;
  const std::optional<std::pair<qint64, qint64>> mUnchangedFrom;
};

// The local jobs split by whether the portal's values hold a copy of them, from the job keys.
struct LocalJobs {
  JobIDList copies;
  JobIDList others;
};

constexpr qint64 kKeysAtATime = 5000;

LocalJobs localJobsOf(HistoryShares& history, const CaptureSet& captures) {
  LocalJobs jobs;
  qint64 lastRow = 0;
  for (qint64 read = kKeysAtATime; read == kKeysAtATime;) {
    const auto share = history.share();
    Sqlite::Statement query = history.database().prepare(
        QStringLiteral("select rowid, job_id, capture_id from job_keys where rowid > ? order by rowid limit ?"));
    query.bindInt64(1, lastRow).bindInt64(2, kKeysAtATime);
    for (read = 0; query.step(); ++read) {
      lastRow = query.columnInt64(0);
      (captures.contains(query.columnText(2)) ? jobs.copies : jobs.others).append(query.columnText(1));
    }
  }
  return jobs;
}

void countJobs(HistoryShares& history, const CountedTable& counted, const JobIDList& jobs, qint64 sign,
               const LocalScope& scope, Visibility& visible, CountsByCreator& creators) {
  for (qsizetype start = 0; start < jobs.size(); start += kListedJobs) {
    const qsizetype end = std::min(start + kListedJobs, jobs.size());
    const auto share = history.share();
    Sqlite::Statement rows = history.database().prepare(jobStatement(counted, placeholdersFor(end - start)));
    int index = 1;
    for (qsizetype job = start; job < end; ++job) rows.bindUtf8(index++, jobs.utf8At(job));
    bindScope(rows, scope, index);
    while (rows.step()) countRow(counted, rows, sign, visible, creators);
  }
}

// Counts one table's local rows of the jobs the portal's values do not already count. When most
// jobs are not in the portal's values, that is every row from the usage tables less the rows of
// the copies; when most are, the rows of the others read directly, so that no more than half the
// jobs' rows are ever read. A failure leaves that table's local counts empty.
void countLocal(HistoryShares& history, const CountedTable& counted, const LocalJobs& jobs, const LocalScope& scope,
                Visibility& visible, CountsByCreator& creators) {
  CountsByCreator counts;
  try {
    if (jobs.copies.size() <= jobs.others.size()) {
      {
        const auto share = history.share();
        Sqlite::Statement query = history.database().prepare(usageStatement(counted));
        bindScope(query, scope, 1);
        while (query.step()) countRow(counted, query, 1, visible, counts);
      }
      countJobs(history, counted, jobs.copies, -1, scope, visible, counts);
    } else {
      countJobs(history, counted, jobs.others, 1, scope, visible, counts);
    }
  } catch (const std::exception&) {
    return;
  }
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    CreatorCounts& into = creators[it.key()];
    into.colors.insert(it->colors);
    into.keys.insert(it->keys);
    into.values.insert(it->values);
  }
}

// Everything the lists are made of, for one state of the history, of the portal's values and of
// the user's rights, and the lists asked for so far.
struct Counts {
  std::weak_ptr<Sqlite::Connection> connection;
  std::pair<qint64, qint64> mark{-1, -1};
  qint64 capturesNumber = -1;
  LocalScope scope;
  Visibility visible;
  CountsByCreator local;
  // The lists asked for so far, by kind, key and creator: with no portal's values held (which the
  // search page shows at every opening until the values come) and with the latest values.
  using Lists = QHash<QString, QList<SuggestionPair>>;
  Lists listsAlone;
  Lists lists;
  qint64 listsPortalNumber = -1;  // of the portal's values those were made with
  Lists& listsWith(qint64 portalNumber) {
    if (portalNumber < 0) return listsAlone;
    if (listsPortalNumber != portalNumber) {
      lists.clear();
      listsPortalNumber = portalNumber;
    }
    return lists;
  }
  void clearLists() {
    listsAlone.clear();
    lists.clear();
  }
};

// The local counts of every job the captures do not name: none when the history cannot be read.
void countLocalJobs(HistoryShares& history, const CaptureSet& captures, Counts& counts) {
  try {
    const LocalJobs jobs = captures.isEmpty() ? LocalJobs() : localJobsOf(history, captures);
    for (const CountedTable& counted : {kColorRows, kMetadataRows})
      countLocal(history, counted, jobs, counts.scope, counts.visible, counts.local);
  } catch (const std::exception&) {
    // No local counts: the portal's stand alone.
  }
}

// One source's occurrences of the kind for a creator (empty: all of them).
void addTo(Tally& tally, const CountsByCreator& creators, const QString& kind, const QString& metadataKey,
           const QString& creator) {
  for (auto it = creators.cbegin(); it != creators.cend(); ++it) {
    if (!creator.isEmpty() && it.key() != creator) continue;
    if (kind == kColor) tally.add(it->colors);
    else if (kind == kKey) tally.add(it->keys);
    else tally.add(it->values.value(metadataKey));
  }
}

bool spoiled(const PortalCounts& portal, const QString& kind, const QString& creator) {
  if (portal.unreadable) return true;
  const QSet<QString>& creators = kind == kColor ? portal.unreadableColors : portal.unreadableFields;
  return creator.isEmpty() ? !creators.isEmpty() : creators.contains(creator);
}

QString captureOf(Sqlite::Connection& database, const QString& jobID) {
  Sqlite::Statement query = database.prepare(QStringLiteral("select capture_id from job_keys where job_id = ?"));
  query.bindText(1, jobID);
  return query.step() ? query.columnText(0) : QString();
}

// The counts kept between calls: the history and the portal's values are walked again only when
// they, the workspace or the user's rights have changed, not at every opening of the search page.
class KeptCounts {
public:
  static KeptCounts& instance() {
    static KeptCounts kept;
    return kept;
  }

  QList<SuggestionPair> usage(const QString& kind, const QString& metadataKey, const QString& creator,
                              const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const PortalCounts& portal = portalCounts();
    if (spoiled(portal, kind, creator)) return {};
    Counts& counts = localCounts(portal, scope);
    Counts::Lists& lists = counts.listsWith(portal.number);
    const QString listKey = QStringList{kind, metadataKey, creator}.join(QChar(0));
    if (const auto known = lists.constFind(listKey); known != lists.constEnd()) return *known;
    Tally tally;
    addTo(tally, portal.creators, kind, metadataKey, creator);
    addTo(tally, counts.local, kind, metadataKey, creator);
    return lists[listKey] = tally.largestFirst(mRanks);
  }

  // A new job saved by this program adds its own rows to the local counts made just before the
  // save, unless it is a copy of one of the portal's jobs, which the portal's values count.
  void carryOverSave(const QString& jobID, const std::pair<qint64, qint64>& before,
                     const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory();
    if (!database) return;
    const auto lock = database->lock();
    HistoryShares history(*database);
    for (int slot = 0; slot < 2; ++slot) {
      Counts& counts = mCounts[slot];
      if (!ofConnection(counts, database) || counts.mark != before) continue;
      try {
        if (slot == 0 || !mLastCaptures.contains(captureOf(*database, jobID))) {
          for (const CountedTable& counted : {kColorRows, kMetadataRows})
            countJobs(history, counted, {jobID}, 1, counts.scope, counts.visible, counts.local);
        }
        counts.clearLists();
        counts.mark = after;
      } catch (const std::exception&) {
        // Counted again at the next use: the mark no longer matches.
        counts = Counts();
      }
    }
  }

  // Counts of the history as it stood before writes that change nothing they read.
  void carryOverUnread(const std::pair<qint64, qint64>& before, const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory();
    if (!database) return;
    for (Counts& counts : mCounts) {
      if (ofConnection(counts, database) && counts.mark == before) counts.mark = after;
    }
  }

  // Whether the lists need no local job read one by one: either the portal's values hold none of
  // them, or the counts of the latest captures hold.
  bool atHand(const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const PortalCounts& portal = portalCounts();
    const auto database = HistorySearchSupport::searchableHistory();
    if (portal.captures.isEmpty() || !database) return true;
    const auto lock = database->lock();
    return holds(mCounts[1], portal, scope, database);
  }

  QFuture<void> countAhead(const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const PortalCounts& portal = portalCounts();
    const auto database = HistorySearchSupport::searchableHistory();
    if (portal.captures.isEmpty() || !database) return QtFuture::makeReadyFuture();
    auto counts = std::make_shared<Counts>();
    {
      const auto lock = database->lock();
      if (holds(mCounts[1], portal, scope, database)) return QtFuture::makeReadyFuture();
      *counts = Counts{.connection = database, .mark = database->changeMark(), .capturesNumber = portal.capturesNumber,
                       .scope = scope};
    }
    // A count already on its way for the same history and captures is waited for, not repeated.
    if (mAhead.isRunning() && mAheadOf.mark == counts->mark && mAheadOf.capturesNumber == counts->capturesNumber &&
        mAheadOf.scope.workspace == scope.workspace && mAheadOf.scope.includeUnbound == scope.includeUnbound)
      return mAhead;
    mAheadOf = Counts{.mark = counts->mark, .capturesNumber = counts->capturesNumber, .scope = scope};
    mAhead = QtConcurrent::run([this, database, captures = portal.captures, counts, generation = mGeneration] {
      countAheadOnThisThread(database, captures, *counts, generation);
    });
    return mAhead;
  }

  // Lets a count on its way end, and keeps nothing it made.
  void stopCountingAhead() {
    QFuture<void> ahead;
    {
      const std::lock_guard guard(mMutex);
      ++mGeneration;
      ahead = mAhead;
    }
    ahead.waitForFinished();
  }

  // On the collection's thread: whether its captures are the latest ones.
  void compareWithTheLatest(PortalCounts& portal) {
    CaptureSet latest;
    {
      const std::lock_guard guard(mMutex);
      latest = mLastCaptures;
      portal.comparedWith = mLastCapturesNumber;
    }
    portal.sameAsCompared = portal.captures == latest;
    // The equal set held already stands for both, and this one is let go here rather than on the
    // user-interface thread, which lets the counts go.
    if (portal.sameAsCompared) portal.captures = latest;
  }

  void take(const PortalCounts& counts, qint64 number) {
    const std::lock_guard guard(mMutex);
    mTaken = counts;
    mTaken->number = number;
  }

  void clear() {
    const std::lock_guard guard(mMutex);
    mPortal = PortalCounts();
    mTaken.reset();
    mRanks = TextRanks();
    mLastCaptures = CaptureSet();
    ++mLastCapturesNumber;  // counts compared with the captures before stand for nothing
    for (Counts& counts : mCounts) counts = Counts();
  }

private:
  // Whether the counts were made from this connection, which is still open.
  static bool ofConnection(const Counts& counts, const std::shared_ptr<Sqlite::Connection>& database) {
    return !counts.connection.expired() && !counts.connection.owner_before(database) &&
           !database.owner_before(counts.connection);
  }

  const PortalCounts& portalCounts() {
    const std::optional<QVDPortal::HistoryValues> data = QVDPortal::CloudHistoryValues();
    const qint64 number = data ? QVDPortal::HistorySuggestionDataNumber() : -1;
    const QString accessKey = QVDPortal::HistorySuggestionAccessKey();
    if (number == mPortal.number && accessKey == mPortal.accessKey && mPortal.visible.stillHolds()) return mPortal;
    if (mTaken && mTaken->number == number && mTaken->accessKey == accessKey && mTaken->visible.stillHolds()) {
      keep(*mTaken);
    } else {
      PortalCounts portal{.number = number, .accessKey = accessKey};
      if (data) countPortal(*data, portal);
      keep(std::move(portal));
    }
    mTaken.reset();
    return mPortal;
  }

  void keep(PortalCounts portal) {
    // Each press of the search page collects the values anew, mostly of the same jobs: the local
    // counts made for those jobs still hold. Comparing a hundred thousand captures took the
    // user-interface thread a while: the collection's thread compares them, and its answer stands
    // while no other captures came since.
    const bool same =
        portal.comparedWith == mLastCapturesNumber ? portal.sameAsCompared : portal.captures == mLastCaptures;
    if (portal.captures.isEmpty()) {
      portal.capturesNumber = 0;
    } else if (same) {
      portal.capturesNumber = mLastCapturesNumber;
      portal.captures = mLastCaptures;  // one set of a hundred thousand held, not two equal ones
    } else {
      mLastCaptures = portal.captures;
      portal.capturesNumber = ++mLastCapturesNumber;
    }
    mPortal = std::move(portal);
  }

  // Kept for the values without captures (those the search page shows while it collects the
  // portal's) and for the latest captures.
  Counts& localCounts(const PortalCounts& portal, const LocalScope& scope) {
    Counts& counts = mCounts[portal.captures.isEmpty() ? 0 : 1];
    const auto database = HistorySearchSupport::searchableHistory();
    if (!database) {
      counts = Counts();
      return counts;
    }
    const auto lock = database->lock();
    if (holds(counts, portal, scope, database)) return counts;
    counts = Counts{.connection = database, .mark = database->changeMark(), .capturesNumber = portal.capturesNumber,
                    .scope = scope};
    HistoryShares history(*database);
    countLocalJobs(history, portal.captures, counts);
    return counts;
  }

  // Whether the counts are those of the history as it stands (its lock held), for the captures,
  // the scope and the user's rights of now.
  static bool holds(const Counts& counts, const PortalCounts& portal, const LocalScope& scope,
                    const std::shared_ptr<Sqlite::Connection>& database) {
    return ofConnection(counts, database) && database->changeMark() == counts.mark &&
           portal.capturesNumber == counts.capturesNumber && scope.workspace == counts.scope.workspace &&
           scope.includeUnbound == counts.scope.includeUnbound && counts.visible.stillHolds();
  }

  // Counts on the worker thread from the mark on, kept when the history still stands there.
  void countAheadOnThisThread(const std::shared_ptr<Sqlite::Connection>& database, const CaptureSet& captures,
                              Counts& counts, qint64 generation) {
    try {
      HistoryShares history(*database, counts.mark);
      countLocalJobs(history, captures, counts);
      const std::lock_guard guard(mMutex);
      const auto lock = history.share();
      if (generation == mGeneration && counts.capturesNumber == mLastCapturesNumber) mCounts[1] = std::move(counts);
    } catch (const HistoryChanged&) {
      // Not kept: the lists ask again.
    } catch (const std::exception&) {
      // The history closed meanwhile.
    }
    releasePagesRead(*database);
  }

  std::mutex mMutex;
  TextRanks mRanks;
  PortalCounts mPortal;
  std::optional<PortalCounts> mTaken;  // counted on the collection's thread, not yet used
  CaptureSet mLastCaptures;
  qint64 mLastCapturesNumber = 0;
  Counts mCounts[2];
  QFuture<void> mAhead;  // the count on a worker thread, if any
  Counts mAheadOf;       // what it counts: its mark, captures and scope
  qint64 mGeneration = 0;  // moved by a reset: a count started before keeps nothing
};

void forgetCounts() { KeptCounts::instance().clear(); }
void stopCountingAhead() { KeptCounts::instance().stopCountingAhead(); }
const ProcessState::OnReset kResetWithTheProcess(&forgetCounts);
const ProcessState::OnReset kStopWithTheProcess(&stopCountingAhead, ProcessState::Stage::StopWork);

QStringList textsOf(const QList<SuggestionPair>& suggestions) {
  QStringList texts;
  for (const SuggestionPair& suggestion : suggestions) texts << suggestion.first;
  return texts;
}

}  // namespace

void CarrySuggestionCountsOverSave(const QString& jobID, const std::pair<qint64, qint64>& before,
                                   const std::pair<qint64, qint64>& after) {
  KeptCounts::instance().carryOverSave(jobID, before, after);
}

void CarrySuggestionCountsOverUploadMarks(const std::pair<qint64, qint64>& before, const std::pair<qint64, qint64>& after) {
  KeptCounts::instance().carryOverUnread(before, after);
}

struct PortalHistoryValueCounts {
  PortalCounts counts;
};

std::shared_ptr<const PortalHistoryValueCounts> CountPortalHistoryValues(const QVDPortal::HistoryValues& values) {
  auto counted = std::make_shared<PortalHistoryValueCounts>();
  counted->counts.accessKey = QVDPortal::HistorySuggestionAccessKey();
  countPortal(values, counted->counts);
  KeptCounts::instance().compareWithTheLatest(counted->counts);
  return counted;
}

void TakePortalHistoryValueCounts(const std::shared_ptr<const PortalHistoryValueCounts>& counts) {
  if (counts) KeptCounts::instance().take(counts->counts, QVDPortal::HistorySuggestionDataNumber());
}

namespace {

std::optional<LocalScope> currentScope() {
  const LocalScope scope{QVDPortal::HistoryWorkspaceID(), QVDPortal::HistoryIncludesUnboundLocalJobs()};
  return scope.workspace.isEmpty() ? std::nullopt : std::optional(scope);
}

}  // namespace

bool SuggestionCountsAtHand() {
  try {
    const auto scope = currentScope();
    return !scope || KeptCounts::instance().atHand(*scope);
  } catch (const std::exception&) {
    return true;  // the lists are then empty at once
  }
}

QFuture<void> CountSuggestionsAhead() {
  try {
    if (const auto scope = currentScope()) return KeptCounts::instance().countAhead(*scope);
  } catch (const std::exception&) {
    // Nothing to count ahead: the lists count what they can when asked.
  }
  return QtFuture::makeReadyFuture();
}

QList<SuggestionPair> HistorySuggestionUsage(const QString& kind, const QString& metadataKey, const QString& creator) {
  try {
    if (kind != kColor && kind != kKey && kind != kValue) return {};
    const auto scope = currentScope();
    if (!scope) return {};
    return KeptCounts::instance().usage(kind, kind == kValue ? NormalizedText(metadataKey) : QString(),
                                        NormalizedUserID(creator), *scope);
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
  // Capture id and job id, in the table's row order, made into the object at the end.
  std::vector<std::pair<QString, QString>> found;
  std::shared_ptr<Sqlite::Connection> database;
  try {
    database = HistorySearchSupport::searchableHistory();
    const QString workspace = QVDPortal::HistoryWorkspaceID();
    if (!database || workspace.isEmpty()) return {};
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
        if (visible(query.columnText(3))) found.emplace_back(query.columnText(2), query.columnText(1).trimmed());
      }
    }
  } catch (const std::exception&) {
    // The jobs read so far are the answer.
  }
  if (database) releasePagesRead(*database);
  // A JSON object keeps its members ordered by name, so each member put in out of order moves all
  // that follow it: capture ids are random, and 100,000 of them took seconds so. Put in in order
  // they are appended. The sort is stable, so of two jobs with one capture id the later row wins,
  // as it did when each insert replaced the one before.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QJsonObject sources;
  for (const auto& [capture, job] : found) sources.insert(capture, job);
  return sources;
}

}  // namespace T7NApp
