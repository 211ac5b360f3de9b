// The local pages of the history search: the jobs of the history workspace that the portal does
// not hold, found and counted in the job keys by one query each, criteria and rights in SQL.

#include <QHash>
#include <QVariant>

#include "portal/state/QVDPortal.h"
#include "storage/HistoryJobKeys.h"
#include "storage/HistorySearchSupport.h"
#include "storage/JobHistory.h"

namespace T7NApp {
namespace {

constexpr qint64 kRecordsPerQuery = 100;  // getList's page
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A stamp the history can read as a moment; any other counts as no date and passes date filters.
const QString kDatedStamp =
    QStringLiteral("k.stamp glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");

// The condition on job_keys (alias k) that a search's criteria and the user's rights make, with
// the values it binds in order. Colour criteria go through a temporary table of the stored
// colour names each matches, and a comment through one of the jobs whose comment contains it
// (letter case of all of Unicode ignored, which SQL cannot do).
class LocalJobCondition {
public:
  LocalJobCondition(Sqlite::Connection& database, const JobHistory::SearchCriteria& criteria) {
    const QString workspace = QVDPortal::HistoryWorkspaceID();
    mMatchesNone = workspace.isEmpty();
    add(QStringLiteral("k.portal_job_id is null"));
    add(HistoryJobKeys::workspaceCondition(QVDPortal::HistoryIncludesUnboundLocalJobs()), {NormalizedText(workspace)});
    addVisibility();
    if (!criteria.creator.trimmed().isEmpty()) add(QStringLiteral("k.creator = ?"), {NormalizedUserID(criteria.creator)});
    if (!criteria.name.isEmpty())
      add(QStringLiteral("k.title like ?"), {HistorySearchSupport::containsPattern(criteria.name)});
    addDates(criteria.dates);
    for (const auto& [key, value] : criteria.metadata) {
      add(QStringLiteral("k.job_id in (select job_id from metadata where lower(trim(key)) = ? and value like ?)"),
          {NormalizedText(key), HistorySearchSupport::containsPattern(value)});
    }
    if (!criteria.colorNames.isEmpty()) addColors(database, criteria.colorNames, criteria.wholeName);
    if (!criteria.comment.isEmpty()) addComment(database, criteria.comment);
  }

  // True when no job can match (no history workspace, no one whose jobs may be seen).
  bool matchesNone() const { return mMatchesNone; }
  QString text() const { return mConditions.join(QStringLiteral(" and ")); }
  // Binds the values from the first placeholder on; the next free placeholder.
  int bind(Sqlite::Statement& statement) const {
    int index = 1;
    for (const QVariant& value : mValues) {
      if (value.typeId() == QMetaType::LongLong)
        statement.bindInt64(index++, value.toLongLong());
      else
        statement.bindText(index++, value.toString());
    }
    return index;
  }

private:
  void add(const QString& condition, const QVariantList& values = {}) {
    mConditions << condition;
    mValues << values;
  }

  // The rule of QVDPortal::HistoryCreatorIsVisible, for every creator at once.
  void addVisibility() {
    const auto workspace = QVDPortal::SelectedWorkspace();
    const QString user = QVDPortal::AuthenticatedUserID();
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

  void addColors(Sqlite::Connection& database, const QStringList& colorNames, bool wholeName) {
    database.exec(QStringLiteral("create temp table if not exists search_colors (criterion integer, color text); "
                                 "delete from temp.search_colors;"));
    const QStringList stored = HistorySearchSupport::storedColorNames();
    Sqlite::Statement insert =
        database.prepare(QStringLiteral("insert into temp.search_colors (criterion, color) values (?, ?)"));
    for (qsizetype criterion = 0; criterion < colorNames.size(); ++criterion) {
      for (const QString& name : HistorySearchSupport::colorNamesMatching(stored, colorNames[criterion], wholeName)) {
        insert.bindInt64(1, criterion).bindText(2, name).step();
        insert.reset();
      }
      add(QStringLiteral("k.job_id in (select c.job_id from colors c where c.color in "
                         "(select w.color from temp.search_colors w where w.criterion = ?))"),
          {qint64(criterion)});
    }
  }

  void addComment(Sqlite::Connection& database, const QString& comment) {
    database.exec(QStringLiteral("create temp table if not exists search_comments (job_id text primary key); "
                                 "delete from temp.search_comments;"));
    Sqlite::Statement insert =
        database.prepare(QStringLiteral("insert or ignore into temp.search_comments (job_id) values (?)"));
    for (const QString& id : JobHistory::ListWithComments(comment)) {
      insert.bindText(1, id).step();
      insert.reset();
    }
    add(QStringLiteral("k.job_id in (select job_id from temp.search_comments)"));
  }

  QStringList mConditions;
  QVariantList mValues;
  bool mMatchesNone = false;
};

// The records of the jobs, in the order of the identifiers.
QList<JobHistoryPtr> recordsInOrder(const QStringList& ids) {
  QHash<QString, JobHistoryPtr> byID;
  for (qint64 start = 0; start < ids.size(); start += kRecordsPerQuery) {
    for (const JobHistoryPtr& record : JobHistory::getList(ids, start, std::nullopt)) byID.insert(record->jobID, record);
  }
  QList<JobHistoryPtr> records;
  for (const QString& id : ids) {
    if (const JobHistoryPtr record = byID.value(id)) records << record;
  }
  return records;
}

}  // namespace

QList<JobHistoryPtr> JobHistory::LocalOnlyPage(const SearchCriteria& criteria, qint64 start, qint64 limit) {
  const auto database = HistorySearchSupport::searchableHistory();
  if (!database || start < 0 || limit < 1) return {};
  QStringList ids;
  {
    const auto lock = database->lock();
    const LocalJobCondition condition(*database, criteria);
    if (condition.matchesNone()) return {};
    Sqlite::Statement query = database->prepare(
        QStringLiteral("select k.job_id from job_keys k where %1 order by k.stamp, k.job_id limit ? offset ?")
            .arg(condition.text()));
    const int next = condition.bind(query);
    query.bindInt64(next, limit).bindInt64(next + 1, start);
    while (query.step()) ids << query.columnText(0);
  }
  return recordsInOrder(ids);
}

qint64 JobHistory::LocalOnlyCount(const SearchCriteria& criteria) {
  const auto database = HistorySearchSupport::searchableHistory();
  if (!database) return 0;
  const auto lock = database->lock();
  const LocalJobCondition condition(*database, criteria);
  if (condition.matchesNone()) return 0;
  Sqlite::Statement query =
      database->prepare(QStringLiteral("select count(*) from job_keys k where %1").arg(condition.text()));
  condition.bind(query);
  return query.step() ? query.columnInt64(0) : 0;
}

}  // namespace T7NApp
