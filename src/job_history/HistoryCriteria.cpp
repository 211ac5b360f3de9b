// The criterion queries of the history search: the identifiers of the local jobs that satisfy
// one criterion, and the intersection that combines criteria.
//
// Titles and metadata are stored normalised, so SQLite's LIKE (which folds only A to Z) compares
// them correctly against a normalised criterion. Comments and colour names keep the letter case
// they were entered with; for them SQLite only narrows the candidates and LikePattern decides
// with the letter case of all of Unicode ignored. User text is always a bound value, and "%" and
// "_" in it keep their meaning as LIKE wildcards.

#include <QSet>
#include <functional>
#include <memory>
#include <mutex>

#include "job_history/HistorySearchSupport.h"
#include "job_history/JobHistory.h"

namespace T7NApp {
namespace {

using HistorySearchSupport::containsPattern;
using HistorySearchSupport::LikePattern;

using RowFilter = std::function<bool(const Sqlite::Statement&)>;

// Appends the first column of every row, in row order, to the texts. Raises on failure, with
// what was read before it appended.
void appendFirstColumn(Sqlite::Connection& database, const QString& sql, const QStringList& values,
                       const RowFilter& keep, QStringList& texts) {
  const auto lock = database.lock();
  Sqlite::Statement query = database.prepare(sql);
  for (qsizetype i = 0; i < values.size(); ++i) query.bindText(int(i) + 1, values[i]);
  while (query.step()) {
    if (!keep || keep(query)) texts << query.columnText(0);
  }
}

// The first column of every row, in row order; what was read before a failure when one occurs.
QStringList firstColumnOf(QVDPortal::PortalState& portal, const QString& sql, const QStringList& values,
                          const RowFilter& keep = {}) {
  QStringList ids;
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    if (database) appendFirstColumn(*database, sql, values, keep, ids);
  } catch (const std::exception&) {
    // The identifiers read so far are the answer.
  }
  return ids;
}

// Jobs that satisfy every criterion: the first criterion's identifiers, each once and in the
// order found, narrowed by each further criterion; stops at the first that leaves none. A
// failure ends it with the identifiers that satisfied the criteria before.
template <typename Criterion>
QStringList everyCriterion(const QList<Criterion>& criteria,
                           const std::function<QStringList(const Criterion&)>& jobsMatching) {
  QStringList result;
  try {
    for (qsizetype i = 0; i < criteria.size(); ++i) {
      const QStringList found = jobsMatching(criteria[i]);
      if (i == 0) {
        QSet<QString> seen;
        for (const QString& id : found) {
          if (!seen.contains(id)) {
            seen.insert(id);
            result << id;
          }
        }
      } else {
        result = JobHistory::crossSectionArrays(result, found);
      }
      if (result.isEmpty()) break;
    }
  } catch (const std::exception&) {
  }
  return result;
}

// Every distinct colour name of the history, found by stepping through the name index from one
// name to the next, so that a history of many jobs with few names is read in few steps.
const QString kDistinctColorNames = QStringLiteral(
    "with recursive names(color) as ("
    " select (select color from colors where color is not null order by color limit 1)"
    " union all"
    " select (select color from colors where color > names.color order by color limit 1)"
    " from names where names.color is not null)"
    " select color from names where color is not null");

// The distinct colour names as one connection read them at one change mark. Every colour search
// lists them, local page turns and counts included, and each step through the name index goes
// deeper the more jobs the history holds, while the names change only with a write, this
// program's or another's, which moves the mark.
class KeptColorNames {
public:
  static KeptColorNames& instance() {
    static KeptColorNames names;
    return names;
  }

  // The names of the history as it is now; what was read before a failure, and not kept, when
  // reading them fails.
  QStringList of(const std::shared_ptr<Sqlite::Connection>& database) {
    QStringList names;
    try {
      const auto lock = database->lock();  // no write between the mark and the names
      const ChangeMark mark = database->changeMark();
      {
        const std::lock_guard guard(mMutex);
        if (mConnection.lock() == database && mMark == mark) return mNames;
      }
      appendFirstColumn(*database, kDistinctColorNames, {}, {}, names);
      const std::lock_guard guard(mMutex);
      mConnection = database;
      mMark = mark;
      mNames = names;
    } catch (const std::exception&) {
      // The names read so far are the answer.
    }
    return names;
  }

private:
  using ChangeMark = std::pair<qint64, qint64>;

  std::mutex mMutex;
  std::weak_ptr<Sqlite::Connection> mConnection;
  ChangeMark mMark{-1, -1};
  QStringList mNames;
};

QStringList distinctColorNames(QVDPortal::PortalState& portal) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  return database ? KeptColorNames::instance().of(database) : QStringList();
}

}  // namespace

QStringList HistorySearchSupport::storedColorNames(QVDPortal::PortalState& portal) {
  return distinctColorNames(portal);
}

QStringList HistorySearchSupport::colorNamesMatching(const QStringList& names, const QString& colorName, bool wholeName) {
  const LikePattern like(wholeName ? NormalizedText(colorName) : containsPattern(colorName));
  QStringList matching;
  for (const QString& name : names) {
    if (like.matches(name.trimmed())) matching << name;
  }
  return matching;
}

QStringList JobHistory::ListAll(QVDPortal::PortalState& portal) {
  return firstColumnOf(portal, QStringLiteral("select id from history order by stamp desc"), {});
}

QStringList JobHistory::ListWithName(QVDPortal::PortalState& portal, const QString& name) {
  return firstColumnOf(portal, QStringLiteral("select id from history where title like ? order by stamp desc"),
                       {containsPattern(name)});
}

QStringList JobHistory::ListWithComments(QVDPortal::PortalState& portal, const QString& comment) {
  const QString pattern = containsPattern(comment);
  const LikePattern like(pattern);
  // SQLite's LIKE is exact for comments of ASCII only; the others (more characters than bytes)
  // are all handed to LikePattern, which decides for every comment.
  return firstColumnOf(portal,
                       QStringLiteral("select id, comment from history where comment like ?"
                                      " or length(comment) <> length(cast(comment as blob)) order by stamp desc"),
                       {pattern}, [&like](const Sqlite::Statement& row) { return like.matches(row.columnText(1)); });
}

QStringList JobHistory::ListWithColors(QVDPortal::PortalState& portal, const QStringList& colorNames, bool wholeName) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (colorNames.isEmpty() || !database) return {};
  const auto lock = database->lock();  // one view of the history across all names
  const QStringList names = distinctColorNames(portal);
  return everyCriterion<QString>(colorNames, [&](const QString& colorName) {
    QStringList ids;
    for (const QString& name : HistorySearchSupport::colorNamesMatching(names, colorName, wholeName))
      ids << firstColumnOf(portal, QStringLiteral("select job_id from colors where color = ?"), {name});
    return ids;
  });
}

QStringList JobHistory::ListWithMetadata(QVDPortal::PortalState& portal, const QList<MetadataPair>& pairs) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (pairs.isEmpty() || !database) return {};
  const auto lock = database->lock();  // one view of the history across all pairs
  return everyCriterion<MetadataPair>(pairs, [&portal](const MetadataPair& pair) {
    return firstColumnOf(
        portal, QStringLiteral("select distinct(job_id) from metadata where lower(trim(key)) = ? and value like ?"),
        {NormalizedText(pair.first), containsPattern(pair.second)});
  });
}

QStringList JobHistory::crossSectionArrays(const QStringList& first, const QStringList& second) {
  const QSet<QString> wanted(second.begin(), second.end());
  QStringList result;
  for (const QString& id : first) {
    if (wanted.contains(id)) result << id;
  }
  return result;
}

}  // namespace T7NApp
