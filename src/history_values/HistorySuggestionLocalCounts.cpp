#include "history_values/HistorySuggestionLocalCounts.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <vector>

#include "job_history/HistorySearchSupport.h"

namespace T7NApp::SuggestionCounting {

const CountedTable kColorRows{QStringLiteral("%1.color"), QStringLiteral("colors"), QStringLiteral("usage_colors")};
const CountedTable kMetadataRows{QStringLiteral("%1.key, lower(trim(%1.key)), %1.value"), QStringLiteral("metadata"),
                                 QStringLiteral("usage_metadata")};

namespace {

// The workspace filter of the statements below, over rows of alias r: two values.
const QString kOwnerFilter =
    QStringLiteral(" where (r.workspace_id = ? or (? = 1 and coalesce(trim(r.workspace_id), '') = ''))");

void bindScope(Sqlite::Statement& query, const LocalScope& scope, int first) {
  query.bindText(first, scope.workspace).bindInt64(first + 1, scope.includeUnbound ? 1 : 0);
}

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

// The rows of the jobs whose identifiers bind to the placeholders, with each job's workspace and
// creator from the table of the jobs' own columns (jobs, HistorySearchSupport::jobColumnsByID).
QString jobStatement(const CountedTable& counted, const QString& jobs, const QString& placeholders) {
  return QStringLiteral("select %1, r.creator, count(*) from %2 c"
                        " join (select h.id as job_id, coalesce(h.workspace_id, '') as workspace_id,"
                        " lower(trim(coalesce(h.created_by_user_id, ''))) as creator from %3 h where h.id in (%4)) r"
                        " on r.job_id = c.job_id")
             .arg(counted.columns.arg(QLatin1Char('c')), counted.table, jobs, placeholders) +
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

// Values bound in one statement, well within SQLite's limit of 999 with the others.
constexpr qsizetype kListedJobs = 900;

QString placeholdersFor(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')); }

// Keys read per share of the capture listing, small enough that a search waiting for one share
// is not held up by it.
constexpr qint64 kKeysAtATime = 1000;

}  // namespace

// The captures come from the capture index, a fifth of the pages of the rows, read in its order.
CaptureListing listCaptures(HistoryShares& history) {
  CaptureListing listing;
  QString lastCapture;
  qint64 lastRow = 0;
  for (qint64 read = kKeysAtATime, shares = 0; read == kKeysAtATime; ++shares) {
    const auto share = history.share();
    Sqlite::Statement query = history.database().prepare(
        shares == 0 ? QStringLiteral("select capture_id, rowid from job_keys order by capture_id, rowid limit ?1")
                    : QStringLiteral("select capture_id, rowid from job_keys where (capture_id, rowid) > (?2, ?3)"
                                     " order by capture_id, rowid limit ?1"));
    query.bindInt64(1, kKeysAtATime);
    if (shares > 0) query.bindText(2, lastCapture).bindInt64(3, lastRow);
    for (read = 0; query.step(); ++read) {
      lastCapture = query.columnText(0);
      lastRow = query.columnInt64(1);
      listing.keys.push_back({CaptureSet::Capture::of(lastCapture), lastRow});
    }
  }
  return listing;
}

namespace {

// The job ids of the job keys' rows, read in row order.
JobIDList jobIDsOfRows(HistoryShares& history, std::vector<qint64> rows) {
  std::sort(rows.begin(), rows.end());
  JobIDList jobs;
  for (size_t start = 0; start < rows.size(); start += kListedJobs) {
    const size_t end = std::min(start + size_t(kListedJobs), rows.size());
    const auto share = history.share();
    Sqlite::Statement ids = history.database().prepare(
        QStringLiteral("select job_id from job_keys where rowid in (%1)").arg(placeholdersFor(qsizetype(end - start))));
    for (size_t row = start; row < end; ++row) ids.bindInt64(int(row - start + 1), rows[row]);
    while (ids.step()) jobs.append(ids.columnText(0));
  }
  return jobs;
}

}  // namespace

// The jobs split by whether the captures hold theirs; only the side that is counted is listed by
// job id.
LocalJobs localJobsOf(HistoryShares& history, const CaptureListing& listing, const CaptureSet& captures) {
  std::vector<qint64> copies, others;  // row ids
  for (const CaptureListing::Key& key : listing.keys)
    (key.capture && captures.contains(*key.capture) ? copies : others).push_back(key.rowid);
  LocalJobs jobs;
  jobs.listedAreCopies = copies.size() <= others.size();
  jobs.listed = jobIDsOfRows(history, std::move(jobs.listedAreCopies ? copies : others));
  return jobs;
}

std::optional<CarriedJobs> jobsCarriedOver(HistoryShares& history, const CaptureListing& listing,
                                           const CaptureSet& before, const CaptureSet& after) {
  std::vector<qint64> joined, left;  // row ids
  size_t copies = 0;
  for (const CaptureListing::Key& key : listing.keys) {
    if (!key.capture) continue;
    const bool heldBefore = before.contains(*key.capture);
    const bool heldAfter = after.contains(*key.capture);
    copies += heldAfter ? 1 : 0;
    if (heldAfter && !heldBefore) joined.push_back(key.rowid);
    if (heldBefore && !heldAfter) left.push_back(key.rowid);
  }
  const size_t countedAnew = std::min(copies, listing.keys.size() - copies);
  if (joined.size() + left.size() >= countedAnew) return std::nullopt;
  return CarriedJobs{jobIDsOfRows(history, std::move(joined)), jobIDsOfRows(history, std::move(left))};
}

void countJobs(HistoryShares& history, const CountedTable& counted, const JobIDList& jobs, qint64 sign,
               const LocalScope& scope, Visibility& visible, CountsByCreator& creators) {
  for (qsizetype start = 0; start < jobs.size(); start += kListedJobs) {
    const qsizetype end = std::min(start + kListedJobs, jobs.size());
    const auto share = history.share();
    Sqlite::Statement rows = history.database().prepare(
        jobStatement(counted, HistorySearchSupport::jobColumnsByID(history.database()), placeholdersFor(end - start)));
    int index = 1;
    for (qsizetype job = start; job < end; ++job) rows.bindUtf8(index++, jobs.utf8At(job));
    bindScope(rows, scope, index);
    while (rows.step()) countRow(counted, rows, sign, visible, creators);
  }
}

bool countLocal(HistoryShares& history, const CountedTable& counted, const LocalJobs& jobs, const LocalScope& scope,
                Visibility& visible, CountsByCreator& creators) {
  CountsByCreator counts;
  try {
    if (jobs.listedAreCopies) {
      {
        const auto share = history.share();
        Sqlite::Statement query = history.database().prepare(usageStatement(counted));
        bindScope(query, scope, 1);
        while (query.step()) countRow(counted, query, 1, visible, counts);
      }
      countJobs(history, counted, jobs.listed, -1, scope, visible, counts);
    } else {
      countJobs(history, counted, jobs.listed, 1, scope, visible, counts);
    }
  } catch (const std::exception&) {
    return false;
  }
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    CreatorCounts& into = creators[it.key()];
    into.colors.insert(it->colors);
    into.keys.insert(it->keys);
    into.values.insert(it->values);
  }
  return true;
}

void carryLocal(HistoryShares& history, const CountedTable& counted, const CarriedJobs& jobs, const LocalScope& scope,
                Visibility& visible, CountsByCreator& creators) {
  countJobs(history, counted, jobs.joined, -1, scope, visible, creators);
  countJobs(history, counted, jobs.left, 1, scope, visible, creators);
}

void releasePagesRead(Sqlite::Connection& database) {
  const auto lock = database.lock();
  database.releaseCachedPages();
}

QString captureOf(Sqlite::Connection& database, const QString& jobID) {
  Sqlite::Statement query = database.prepare(QStringLiteral("select capture_id from job_keys where job_id = ?"));
  query.bindText(1, jobID);
  return query.step() ? query.columnText(0) : QString();
}

}  // namespace T7NApp::SuggestionCounting
