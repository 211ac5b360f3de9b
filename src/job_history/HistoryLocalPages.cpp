// The local pages of the history search: the jobs of the history workspace that the portal does
// not hold, found and counted in the job keys by one query each, criteria and rights in SQL.

#include <QHash>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "job_history/HistoryJobKeys.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/JobHistory.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp {
namespace {

constexpr qint64 kRecordsPerQuery = 100;  // getList's page
// Values listed in one condition; a statement may hold two conditions, well within SQLite's
// limit of 999 with the others.
constexpr qsizetype kMaxListedValues = 450;
// The most jobs of one write whose counts are carried over (KeptLocalCounts), listed beside a
// condition's own values in each count's statement.
constexpr qsizetype kMostKeptJobs = 16;
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A stamp the history can read as a moment; any other counts as no date and passes date filters.
const QString kDatedStamp =
    QStringLiteral("k.stamp glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");

// A colour held by more jobs than this is tested job by job rather than leading the search: led by
// the colour index, every job holding it is looked up and all of them sorted by date, which for a
// colour of every job (a process colour) costs several times what the other criteria's jobs do.
constexpr qint64 kMostJobsOfLeadingColour = 2000;

// Whether more than kMostJobsOfLeadingColour colour rows carry one of the names: counted through
// the colour index, which stops at the bound. A failure counts as few, the form that served before.
bool manyJobsHoldColors(QVDPortal::PortalState& portal, const QStringList& names) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database || names.isEmpty()) return false;
  try {
    const auto lock = database->lock();
    Sqlite::Statement count = database->prepare(
        QStringLiteral("select count(*) from (select 1 from colors where color in (%1) limit ?)")
            .arg(QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    int index = 1;
    for (const QString& name : names) count.bindText(index++, name);
    count.bindInt64(index, kMostJobsOfLeadingColour + 1);
    return count.step() && count.columnInt64(0) > kMostJobsOfLeadingColour;
  } catch (const std::exception&) {
    return false;
  }
}

// Which local jobs a condition takes: those the portal does not hold, which follow the portal's
// pages, or every one, when the portal cannot be asked.
enum class LocalScope { NotOnPortal, Every };

// The condition on job_keys (alias k) that a search's criteria and the user's rights make for the
// jobs bound to one workspace (the empty one: bound to none), with the values it binds in order.
// One workspace at a time lets the local index give the jobs in date order.
class LocalJobCondition {
public:
  LocalJobCondition(QVDPortal::PortalState& portal, const JobHistory::SearchCriteria& criteria,
                    const QString& workspace, LocalScope scope) {
    mMatchesNone = workspace.isEmpty();
    // The scope comes first: amongHeldByPortal replaces it.
    add(scope == LocalScope::NotOnPortal ? QStringLiteral("k.portal_job_id is null") : QStringLiteral("1"));
    add(QStringLiteral("k.workspace_id = ?"), {NormalizedText(workspace)});
    addVisibility(portal);
    if (!criteria.creator.trimmed().isEmpty()) add(QStringLiteral("k.creator = ?"), {NormalizedUserID(criteria.creator)});
    if (!criteria.name.isEmpty())
      add(QStringLiteral("k.title like ?"), {HistorySearchSupport::containsPattern(criteria.name)});
    addDates(criteria.dates);
    for (const auto& [key, value] : criteria.metadata) {
      add(QStringLiteral("k.job_id in (select job_id from metadata where lower(trim(key)) = ? and value like ?)"),
          {NormalizedText(key), HistorySearchSupport::containsPattern(value)});
    }
    if (!criteria.colorNames.isEmpty()) addColors(portal, criteria.colorNames, criteria.wholeName);
    if (!criteria.comment.isEmpty()) addComment(portal, criteria.comment);
  }

  // The same condition for the jobs bound to another workspace (the empty one: bound to none).
  LocalJobCondition forWorkspace(const QString& workspace) const {
    LocalJobCondition condition = *this;
    condition.mValues[0] = NormalizedText(workspace);
    return condition;
  }

  // The same condition for those of the jobs that the portal holds.
  LocalJobCondition amongHeldByPortal(const QStringList& jobIDs) const {
    LocalJobCondition condition = *this;
    condition.mConditions[0] = QStringLiteral("k.portal_job_id is not null and k.job_id in (%1)")
                                   .arg(QStringList(jobIDs.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    condition.mValues = jobIDs + condition.mValues;
    return condition;
  }

  // The same condition for the given jobs alone.
  LocalJobCondition amongJobs(const QStringList& jobIDs) const {
    LocalJobCondition condition = *this;
    condition.add(QStringLiteral("k.job_id in (%1)").arg(QStringList(jobIDs.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  jobIDs);
    return condition;
  }

  // The same condition for the jobs that come before the job in date order.
  LocalJobCondition before(const QString& stamp, const QString& jobID) const {
    LocalJobCondition condition = *this;
    condition.add(QStringLiteral("(k.stamp < ? or (k.stamp = ? and k.job_id < ?))"), {stamp, stamp, jobID});
    return condition;
  }

  // True when no job can match (no history workspace, no one whose jobs may be seen).
  bool matchesNone() const { return mMatchesNone; }
  QString text() const { return mConditions.join(QStringLiteral(" and ")); }
  // The condition's text with the values it binds: equal ones select the same jobs.
  QString key() const { return text() + QChar(0x1f) + mValues.join(QChar(0x1f)); }
  // Binds the values from the placeholder given on; the next free placeholder.
  int bind(Sqlite::Statement& statement, int first) const {
    int index = first;
    for (const QString& value : mValues) statement.bindText(index++, value);
    return index;
  }

private:
  void add(const QString& condition, const QStringList& values = {}) {
    mConditions << condition;
    mValues << values;
  }

  // The rule of PortalState::HistoryCreatorIsVisible, for every creator at once.
  void addVisibility(QVDPortal::PortalState& portal) {
    const auto workspace = portal.SelectedWorkspace();
    const QString user = portal.AuthenticatedUserID();
    if (!workspace) {
      mMatchesNone = true;
    } else if (workspace->IsOwnedWorkspace()) {
      return;
    } else if (user.isEmpty()) {
      mMatchesNone = true;
    } else if (workspace->CanViewAllHistory) {
      add(QStringLiteral("k.creator <> ''"));
    } else {
      add(QStringLiteral("k.creator = ?"), {user});
    }
  }

  // Stamps are local SQL date-time text, which sorts as the moments do; whole seconds count.
  void addDates(const OptionalDateConstraint& dates) {
    if (!dates || !dates->start.isValid()) return;
    const QString start = dates->start.toLocalTime().toString(kStampFormat);
    if (dates->end.isValid()) {
      add(QStringLiteral("(not %1 or (k.stamp >= ? and k.stamp <= ?))").arg(kDatedStamp),
          {start, dates->end.toLocalTime().toString(kStampFormat)});
    } else if (dates->direction != 0) {
      add(QStringLiteral("(not %1 or k.stamp %2 ?)").arg(kDatedStamp, dates->direction > 0 ? ">" : "<"), {start});
    }
  }

  // A colour criterion: the stored names it matches (letter case of all of Unicode ignored),
  // found through the colour index. So many names that they would not fit the statement's values
  // go to SQL's LIKE instead, which folds the letter case of A to Z only.
  void addColors(QVDPortal::PortalState& portal, const QStringList& colorNames, bool wholeName) {
    const QStringList stored = HistorySearchSupport::storedColorNames(portal);
    for (const QString& colorName : colorNames) {
      const QStringList names = HistorySearchSupport::colorNamesMatching(stored, colorName, wholeName);
      const QString pattern = wholeName ? NormalizedText(colorName) : HistorySearchSupport::containsPattern(colorName);
      // A colour of few jobs leads: its jobs are found through the colour index. One of many is
      // tested for each job the other conditions leave, through the same index.
      const QString listed =
          names.size() <= kMaxListedValues - mListedValues && manyJobsHoldColors(portal, names)
              ? QStringLiteral("exists (select 1 from colors c where c.job_id = k.job_id and c.color in (%1))")
              : QStringLiteral("k.job_id in (select c.job_id from colors c where c.color in (%1))");
      addListedOrLike(listed,
                      QStringLiteral("k.job_id in (select c.job_id from colors c where c.color like ?)"), names, pattern);
    }
  }

  // A comment criterion: the jobs whose comment contains it, letter case of all of Unicode
  // ignored; SQL's LIKE where there are too many to list.
  void addComment(QVDPortal::PortalState& portal, const QString& comment) {
    addListedOrLike(QStringLiteral("k.job_id in (%1)"),
                    QStringLiteral("k.job_id in (select h.id from history h where h.comment like ?)"),
                    JobHistory::ListWithComments(portal, comment), HistorySearchSupport::containsPattern(comment));
  }

  // The condition with the values listed ("%1" stands for their placeholders) while they fit the
  // statement's values, else the LIKE condition with the pattern. Nothing is written, so the
  // history's change mark, by which the portal's decoded page is kept, stays as it is.
  void addListedOrLike(const QString& listed, const QString& like, const QStringList& values, const QString& pattern) {
    if (mListedValues + values.size() > kMaxListedValues) {
      add(like, {pattern});
      return;
    }
    mListedValues += values.size();
    if (values.isEmpty()) {
      add(QStringLiteral("0"));
      return;
    }
    add(listed.arg(QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))), values);
  }

  QStringList mConditions;
  QStringList mValues;
  bool mMatchesNone = false;
  qsizetype mListedValues = 0;
};

// The records of the jobs, in the order of the identifiers.
QList<JobHistoryPtr> recordsInOrder(QVDPortal::PortalState& portal, const QStringList& ids) {
  QHash<QString, JobHistoryPtr> byID;
  for (qint64 start = 0; start < ids.size(); start += kRecordsPerQuery) {
    for (const JobHistoryPtr& record : JobHistory::getList(portal, ids, start, std::nullopt))
      byID.insert(record->jobID, record);
  }
  QList<JobHistoryPtr> records;
  for (const QString& id : ids) {
    if (const JobHistoryPtr record = byID.value(id)) records << record;
  }
  return records;
}

// The conditions of the history workspace and, where its local jobs bound to none belong to it,
// of those.
QList<LocalJobCondition> localConditions(QVDPortal::PortalState& portal, const JobHistory::SearchCriteria& criteria,
                                         LocalScope scope) {
  QList<LocalJobCondition> conditions{LocalJobCondition(portal, criteria, portal.HistoryWorkspaceID(), scope)};
  if (conditions.first().matchesNone()) return {};
  if (portal.HistoryIncludesUnboundLocalJobs()) conditions.append(conditions.first().forWorkspace(QString()));
  return conditions;
}

// The statement of one part per condition, joined by the given text between head and end, with
// every value bound; next is set to the next free placeholder.
Sqlite::Statement joinedStatement(Sqlite::Connection& database, const QList<LocalJobCondition>& conditions,
                                  const QString& head, const QString& part, const QString& joint, const QString& end,
                                  int& next) {
  QStringList parts;
  for (const LocalJobCondition& condition : conditions) parts << part.arg(condition.text());
  Sqlite::Statement statement = database.prepare(head + parts.join(joint) + end);
  next = 1;
  for (const LocalJobCondition& condition : conditions) next = condition.bind(statement, next);
  return statement;
}

// A job's place in the local pages' order, compared as SQLite compares the texts.
struct DatedKey {
  QString stamp;
  QString jobID;
  bool operator<(const DatedKey& other) const {
    if (stamp != other.stamp) return stamp.toUtf8() < other.stamp.toUtf8();
    return jobID.toUtf8() < other.jobID.toUtf8();
  }
};

// The jobs uploaded since the portal's page was fetched that match, in date order: its total
// does not count them, so the local pages still do, until the next page counts them there.
QList<DatedKey> uploadedSincePage(QVDPortal::PortalState& portal, Sqlite::Connection& database,
                                  const QList<LocalJobCondition>& conditions, const PortalPage& page) {
  const QStringList uploaded = portal.JobsUploadedSincePage(page);
  QList<DatedKey> keys;
  for (qsizetype start = 0; start < uploaded.size(); start += kRecordsPerQuery) {
    const QStringList some = uploaded.mid(start, kRecordsPerQuery);
    for (const LocalJobCondition& condition : conditions) {
      const LocalJobCondition among = condition.amongHeldByPortal(some);
      Sqlite::Statement rows =
          database.prepare(QStringLiteral("select k.job_id, k.stamp from job_keys k where ") + among.text());
      among.bind(rows, 1);
      while (rows.step()) keys.append({rows.columnText(1), rows.columnText(0)});
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// How many jobs match the conditions, read from the keys.
qint64 countMatching(Sqlite::Connection& database, const QList<LocalJobCondition>& conditions) {
  int next = 1;
  Sqlite::Statement query = joinedStatement(database, conditions, QStringLiteral("select "),
                                            QStringLiteral("(select count(*) from job_keys k where %1)"),
                                            QStringLiteral(" + "), QString(), next);
  return query.step() ? query.columnInt64(0) : 0;
}

// How many of the jobs the portal does not hold come before the job in date order.
qint64 countBefore(Sqlite::Connection& database, const QList<LocalJobCondition>& conditions, const DatedKey& key) {
  QList<LocalJobCondition> before;
  for (const LocalJobCondition& condition : conditions) before << condition.before(key.stamp, key.jobID);
  return countMatching(database, before);
}

QString keyOf(const QList<LocalJobCondition>& conditions) {
  QStringList keys;
  for (const LocalJobCondition& condition : conditions) keys << condition.key();
  return keys.join(QChar(0x1e));
}

using ChangeMark = std::pair<qint64, qint64>;

// How many jobs the portal does not hold match the conditions, as counted while the history
// stays as it is: the browser asks for the count of one search at every page that arrives and
// every turn, and each count walks every matching key. The counts are kept for one connection
// and one change mark, so any write, this program's or another's, forgets them all, unless it is
// one that KeptLocalCounts carries them over.
class RememberedCounts {
public:
  static RememberedCounts& instance() {
    static RememberedCounts counts;
    return counts;
  }

  // The count already known for the conditions, if any.
  std::optional<qint64> find(const std::shared_ptr<Sqlite::Connection>& database, const QString& key) {
    const std::lock_guard guard(mMutex);
    if (!holdsFor(*database)) return std::nullopt;
    const auto count = mCounts.constFind(key);
    return count == mCounts.constEnd() ? std::nullopt : std::optional<qint64>(count->count);
  }

  void remember(const std::shared_ptr<Sqlite::Connection>& database, const QList<LocalJobCondition>& conditions,
                qint64 count) {
    const std::lock_guard guard(mMutex);
    if (!holdsFor(*database) || mCounts.size() >= kMostCounts) {
      mCounts.clear();
      mConnection = database;
      mMark = database->changeMark();
    }
    mCounts.insert(keyOf(conditions), {count, conditions});
  }

  // The conditions of the counts kept for the connection at the mark, by their keys; none when
  // the counts are of another connection or mark.
  QHash<QString, QList<LocalJobCondition>> conditionsAt(Sqlite::Connection& database, const ChangeMark& mark) {
    const std::lock_guard guard(mMutex);
    QHash<QString, QList<LocalJobCondition>> conditions;
    if (!ofConnection(database) || mMark != mark) return conditions;
    for (auto kept = mCounts.cbegin(); kept != mCounts.cend(); ++kept) conditions.insert(kept.key(), kept->conditions);
    return conditions;
  }

  // Moves the counts kept at the mark before a write to the mark after it, each by how many more
  // of the written jobs match it than before; counts of another mark stay as they are.
  void carryOver(Sqlite::Connection& database, const ChangeMark& before, const ChangeMark& after,
                 const QHash<QString, qint64>& matchingBefore, const QHash<QString, qint64>& matchingAfter) {
    const std::lock_guard guard(mMutex);
    if (!ofConnection(database) || mMark != before) return;
    for (auto kept = mCounts.begin(); kept != mCounts.end(); ++kept)
      kept->count += matchingAfter.value(kept.key()) - matchingBefore.value(kept.key());
    mMark = after;
  }

private:
  static constexpr qsizetype kMostCounts = 256;  // searches of one unchanged history

  struct Kept {
    qint64 count = 0;
    QList<LocalJobCondition> conditions;
  };

  bool ofConnection(const Sqlite::Connection& database) const {
    const auto connection = mConnection.lock();
    return connection && connection.get() == &database;
  }
  // Whether the counts are those of the connection as it is now.
  bool holdsFor(Sqlite::Connection& database) { return ofConnection(database) && mMark == database.changeMark(); }

  std::mutex mMutex;
  std::weak_ptr<Sqlite::Connection> mConnection;
  ChangeMark mMark{-1, -1};
  QHash<QString, Kept> mCounts;
};

// How many jobs the portal does not hold match the conditions, uploads since the page left out.
qint64 countOthers(const std::shared_ptr<Sqlite::Connection>& database, const QList<LocalJobCondition>& conditions) {
  const QString key = keyOf(conditions);
  if (const std::optional<qint64> known = RememberedCounts::instance().find(database, key)) return *known;
  const qint64 count = countMatching(*database, conditions);
  RememberedCounts::instance().remember(database, conditions, count);
  return count;
}

// How many of the jobs match each kept count's conditions, by the count's key.
QHash<QString, qint64> matchingAmong(Sqlite::Connection& database,
                                     const QHash<QString, QList<LocalJobCondition>>& kept, const QStringList& jobIDs) {
  QHash<QString, qint64> matching;
  for (auto count = kept.cbegin(); count != kept.cend(); ++count) {
    QList<LocalJobCondition> among;
    for (const LocalJobCondition& condition : *count) among << condition.amongJobs(jobIDs);
    matching.insert(count.key(), countMatching(database, among));
  }
  return matching;
}

// At most limit of the jobs the portal does not hold, from the offset on among them in date
// order. The query walks its offset key by key, so in the later half of a known number of jobs
// it reads backwards from the end instead, which makes the last page as quick as the first.
QList<DatedKey> othersFrom(Sqlite::Connection& database, const QList<LocalJobCondition>& conditions, qint64 offset,
                           qint64 limit, std::optional<qint64> othersCount) {
  const bool fromTheEnd = othersCount && offset > *othersCount / 2;
  qint64 rowsOffset = offset, rowsLimit = limit;
  if (fromTheEnd) {
    const qint64 end = std::min(*othersCount, offset + limit);
    rowsLimit = std::max<qint64>(0, end - offset);
    rowsOffset = *othersCount - end;
  }
  // A compound query is ordered by merging its parts, each read in date order from the index.
  int next = 1;
  Sqlite::Statement rows = joinedStatement(
      database, conditions, QString(), QStringLiteral("select k.job_id, k.stamp from job_keys k where %1"),
      QStringLiteral(" union all "),
      fromTheEnd ? QStringLiteral(" order by 2 desc, 1 desc limit ? offset ?") : QStringLiteral(" order by 2, 1 limit ? offset ?"),
      next);
  rows.bindInt64(next, rowsLimit).bindInt64(next + 1, rowsOffset);
  QList<DatedKey> others;
  while (rows.step()) others.append({rows.columnText(1), rows.columnText(0)});
  if (fromTheEnd) std::reverse(others.begin(), others.end());
  return others;
}

// The jobs from the offset on in the order of both: those the portal does not hold, read
// by the query from their own place, merged with the uploaded ones by date.
QStringList pageOfBoth(Sqlite::Connection& database, const QList<LocalJobCondition>& conditions,
                       const QList<DatedKey>& uploaded, qint64 offset, qint64 limit, std::optional<qint64> othersCount) {
  // An uploaded job's place is its index among the uploaded ones plus the others before it.
  qsizetype uploadedBefore = 0;
  while (uploadedBefore < uploaded.size() &&
         countBefore(database, conditions, uploaded[uploadedBefore]) + uploadedBefore < offset)
    ++uploadedBefore;
  const QList<DatedKey> others = othersFrom(database, conditions, offset - uploadedBefore, limit, othersCount);
  QStringList ids;
  qsizetype o = 0, u = uploadedBefore;
  while (ids.size() < limit && (o < others.size() || u < uploaded.size())) {
    const bool takeUploaded = o == others.size() || (u < uploaded.size() && uploaded[u] < others[o]);
    ids << (takeUploaded ? uploaded[u++] : others[o++]).jobID;
  }
  return ids;
}

}  // namespace

namespace {

QList<JobHistoryPtr> pageInScope(QVDPortal::PortalState& portal, const HistoryQuery& query, const PortalPage& page,
                                 LocalScope scope) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database || query.offset < 0 || query.limit < 1) return {};
  QStringList ids;
  {
    const auto lock = database->lock();
    const QList<LocalJobCondition> conditions = localConditions(portal, query.criteria, scope);
    if (conditions.isEmpty()) return {};
    ids = pageOfBoth(*database, conditions, uploadedSincePage(portal, *database, conditions, page), query.offset,
                     query.limit,
                     RememberedCounts::instance().find(database, keyOf(conditions)));
  }
  return recordsInOrder(portal, ids);
}

qint64 countInScope(QVDPortal::PortalState& portal, const JobHistory::SearchCriteria& criteria, const PortalPage& page,
                    LocalScope scope) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database) return 0;
  const auto lock = database->lock();
  const QList<LocalJobCondition> conditions = localConditions(portal, criteria, scope);
  if (conditions.isEmpty()) return 0;
  return countOthers(database, conditions) + uploadedSincePage(portal, *database, conditions, page).size();
}

}  // namespace

QList<JobHistoryPtr> JobHistory::LocalOnlyPage(QVDPortal::PortalState& portal, const HistoryQuery& query,
                                               const PortalPage& page) {
  return pageInScope(portal, query, page, LocalScope::NotOnPortal);
}

QList<JobHistoryPtr> JobHistory::LocalPage(QVDPortal::PortalState& portal, const HistoryQuery& query) {
  return pageInScope(portal, query, std::nullopt, LocalScope::Every);
}

// A write's transaction holds the file against every other writer from its start, so a mark read
// there before the first write is the mark the write starts from. A count that cannot be carried
// over is forgotten, as after any other write: the write itself never fails for it.
JobHistory::KeptLocalCounts::KeptLocalCounts(Sqlite::Connection& database, QStringList jobIDs)
    : mDatabase(database), mJobIDs(std::move(jobIDs)) {
  // No job: a write that changes nothing the counts read, carried over as it is.
  if (mJobIDs.size() > kMostKeptJobs) return;
  try {
    const ChangeMark mark = mDatabase.changeMark();
    const auto kept = RememberedCounts::instance().conditionsAt(mDatabase, mark);
    if (kept.isEmpty()) return;
    if (!mJobIDs.isEmpty()) mMatchingBefore = matchingAmong(mDatabase, kept, mJobIDs);
    mMarkBefore = mark;
  } catch (const std::exception&) {
    mMarkBefore.reset();
  }
}

void JobHistory::KeptLocalCounts::written() {
  if (!mMarkBefore) return;
  try {
    // Only this connection's own writes moved the mark: no other can commit inside the transaction.
    mMarkAfter = mDatabase.changeMark();
    if (!mJobIDs.isEmpty())
      mMatchingAfter = matchingAmong(mDatabase, RememberedCounts::instance().conditionsAt(mDatabase, *mMarkBefore), mJobIDs);
  } catch (const std::exception&) {
    mMarkBefore.reset();
  }
}

void JobHistory::KeptLocalCounts::committed() {
  if (!mMarkBefore || mMarkAfter.first < 0) return;
  RememberedCounts::instance().carryOver(mDatabase, *mMarkBefore, mMarkAfter, mMatchingBefore, mMatchingAfter);
}

qint64 JobHistory::LocalOnlyCount(QVDPortal::PortalState& portal, const HistoryQuery& query, const PortalPage& page) {
  return countInScope(portal, query.criteria, page, LocalScope::NotOnPortal);
}

void JobHistory::CountLocalOnlyAhead(QVDPortal::PortalState& portal, const SearchCriteria& criteria) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database) return;
  const auto lock = database->lock();
  const QList<LocalJobCondition> conditions = localConditions(portal, criteria, LocalScope::NotOnPortal);
  if (!conditions.isEmpty()) countOthers(database, conditions);
}

bool JobHistory::LocalOnlyCountKnown(QVDPortal::PortalState& portal, const SearchCriteria& criteria) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database) return false;
  const auto lock = database->lock();
  const QList<LocalJobCondition> conditions = localConditions(portal, criteria, LocalScope::NotOnPortal);
  return conditions.isEmpty() || RememberedCounts::instance().find(database, keyOf(conditions)).has_value();
}

qint64 JobHistory::LocalCount(QVDPortal::PortalState& portal, const SearchCriteria& criteria) {
  return countInScope(portal, criteria, std::nullopt, LocalScope::Every);
}

}  // namespace T7NApp
