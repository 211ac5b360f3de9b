#include "job_history/HistorySearchSupport.h"

#include "job_history/HistoryJobColumns.h"
#include "job_history/HistoryStore.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp::HistorySearchSupport {
namespace {

// Lookups by job identifier (record pages, details, joins), listing by date without a sort, and
// finding colours by name and metadata by normalised key without reading every row. Scans by
// date read narrow indexes that stay in the page cache: in a large history the rows carry the
// jobs' JSON, and every enciphered page read again costs its deciphering. A title scan leaves
// the identifier in the row, which it then reads for the matching jobs only. The jobs' other
// columns are read from their own table (HistoryJobColumns.h), or in a file an earlier version
// made searchable from its index of them, search_job_id, which also serves the lookups by job.
const char* const kSearchIndexes[kIndexCount] = {
    "create index if not exists search_job_row on history (id)",
    "create index if not exists search_job_date on history (stamp, id)",
    "create index if not exists search_title on history (stamp, title)",
    "create index if not exists search_comment on history (stamp, comment, id)",
    "create index if not exists search_color_name on colors (color, job_id)",
    "create index if not exists search_color_job on colors (job_id)",
    "create index if not exists search_metadata_job on metadata (job_id)",
    "create index if not exists search_metadata_value on metadata (lower(trim(key)), value)",
};

const QString kEarlierJobIndex = QStringLiteral("search_job_id");

bool hasEarlierJobIndex(Sqlite::Connection& database) {
  Sqlite::Statement index = database.prepare(
      QStringLiteral("select 1 from sqlite_master where type = 'index' and name = ?"));
  index.bindText(1, kEarlierJobIndex);
  return index.step();
}

QList<char32_t> lowerCaseCharacters(const QString& text) {
  const QList<uint> characters = text.toLower().toUcs4();
  return {characters.begin(), characters.end()};
}

}  // namespace

void createIndexes(Sqlite::Connection& database, const std::function<void()>& afterEach) {
  // The earlier index of the jobs' columns leads with the job identifier.
  const bool lookupsServed = hasEarlierJobIndex(database);
  for (const char* statement : kSearchIndexes) {
    if (!(lookupsServed && statement == kSearchIndexes[0])) database.tryExec(QString::fromLatin1(statement));
    if (afterEach) afterEach();
  }
}

QString jobColumns(Sqlite::Connection& database) {
  if (HistoryJobColumns::present(database)) return QString::fromLatin1(HistoryJobColumns::kTable);
  if (!hasEarlierJobIndex(database)) return QStringLiteral("history");
  // Ordered as the index is, so that the planner reads the index itself, never the table.
  return QStringLiteral("(select id, stamp, title, comment, workspace_id, created_by_user_id, created_by_email from history "
                        "indexed by search_job_id order by id)");
}

bool hasJobColumns(Sqlite::Connection& database) {
  return HistoryJobColumns::present(database) || hasEarlierJobIndex(database);
}

QString jobColumnsByID(Sqlite::Connection& database) {
  // The earlier index covers a lookup in the history by itself.
  return HistoryJobColumns::present(database) ? QString::fromLatin1(HistoryJobColumns::kTable) : QStringLiteral("history");
}

std::shared_ptr<Sqlite::Connection> searchableHistory(QVDPortal::PortalState& portal) {
  return T7NApp::history(portal);
}

LikePattern::LikePattern(const QString& pattern) : mPattern(lowerCaseCharacters(pattern)) {}

bool LikePattern::matches(const QString& text) const {
  const QList<char32_t> subject = lowerCaseCharacters(text);
  // Greedy match that returns to the last "%" on a mismatch: linear for the usual patterns.
  qsizetype s = 0, p = 0, starPattern = -1, starSubject = 0;
  while (s < subject.size()) {
    if (p < mPattern.size() && mPattern[p] == U'%') {
      starPattern = p++;
      starSubject = s;
    } else if (p < mPattern.size() && (mPattern[p] == U'_' || mPattern[p] == subject[s])) {
      ++p;
      ++s;
    } else if (starPattern >= 0) {
      p = starPattern + 1;
      s = ++starSubject;
    } else {
      return false;
    }
  }
  while (p < mPattern.size() && mPattern[p] == U'%') ++p;
  return p == mPattern.size();
}

bool CreatorVisibility::operator()(const QString& creatorUserID) {
  auto answer = mAnswers.find(creatorUserID);
  if (answer == mAnswers.end())
    answer = mAnswers.insert(creatorUserID, mPortal.HistoryCreatorIsVisible(creatorUserID));
  return answer.value();
}

QString containsPattern(const QString& criterion) {
  return QLatin1Char('%') + T7NApp::NormalizedText(criterion) + QLatin1Char('%');
}

}  // namespace T7NApp::HistorySearchSupport
