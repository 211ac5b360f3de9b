// The job history record: records from history rows and from portal jobs, pages of records,
// details, the date constraint and the patch set decoded on first use.

#include "job_history/JobHistory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "job_history/HistorySearchSupport.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp {
namespace {

// A longer list is cut into pages: 250 identifiers in storedRowsOf become queries of 100, 100 and
// 50. getList answers at most one such page per call.
constexpr qint64 kPageSize = 100;  // identifiers per query: no query carries more

// RowSetToJobHistory finds these columns by name, so a column dropped here must go there too. The
// "data" column is left out; job() reads it for a single record when asked.
const QString kRecordColumns =
    QStringLiteral("id, title, comment, stamp, workspace_id, created_by_user_id, created_by_email");

// The stamp as the history stores it, SQL date-time text in local time ("2024-03-05 14:07:09";
// a "T" in place of the blank is read too); invalid for anything else.
QDateTime stampOf(const QString& text) {
  QString iso = text.trimmed();
  // Index 10 is the place right after a ten-character date. A text of the date alone is not longer
  // than that and passes unchanged.
  if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
  return QDateTime::fromString(iso, Qt::ISODate);
}

// The rows of the jobs in the table, by rowid (each job's stored order): the job id, then the
// columns. Looked up a page of jobs at a time and put in order here, since a query ordered by
// rowid could walk the whole table in that order instead of looking the jobs up. A failure keeps
// the rows read before it.
std::map<qint64, QStringList> storedRowsOf(Sqlite::Connection& database, const QString& table,
                                          const QStringList& columns, const QStringList& jobIDs) {
  std::map<qint64, QStringList> rows;
  try {
    for (qsizetype start = 0; start < jobIDs.size(); start += kPageSize) {
      const QStringList page = jobIDs.mid(start, kPageSize);
      Sqlite::Statement query = database.prepare(
          QStringLiteral("select rowid, job_id, %1 from %2 where job_id in (%3)")
              .arg(columns.join(QStringLiteral(", ")), table,
                   QStringList(page.size(), QStringLiteral("?")).join(QLatin1Char(','))));
      // Parameters count from 1, the page from 0.
      for (qsizetype i = 0; i < page.size(); ++i) query.bindText(int(i) + 1, page[i]);
      while (query.step()) {
        QStringList values;
        // Column 0 is the rowid, which becomes the map's key. With the columns key and value the
        // loop runs from 1 to 3, so values[0] is the job id, values[1] the key and values[2] the
        // value.
        for (int column = 1; column <= int(columns.size()) + 1; ++column) values << query.columnText(column);
        rows.emplace(query.columnInt64(0), std::move(values));
      }
    }
  } catch (const std::exception&) {
    // The rows read so far are the answer.
  }
  return rows;
}

}  // namespace

JobHistory::JobHistory(const PatchSetPtr& job, const QString& workspaceID) {
  if (!job) throw NilObjectException(QStringLiteral("A history record needs a job."));
  // With the set held from the start, job() returns it at once and needs no portal.
  mjob = job;
  this->workspaceID = workspaceID.trimmed();
  jobDate = job->stamp;
  jobcoment = job->Notes;
  jobID = job->ID;
  JobName = job->Name;
  for (const auto& patch : job->getAllPatches()) {
    if (patch) jobcolors << patch->Title;
  }
  jobmetadata = job->getMetadata();
}

// Decodes the stored record on the first call and keeps the result. A missing row, unreadable JSON
// or a failed query gives null and leaves mjob empty.
PatchSetPtr JobHistory::job() {
  if (mjob) return mjob;
  if (!mPortal) return nullptr;
  try {
    const auto database = history(*mPortal);
    if (!database) return nullptr;
    QByteArray data;
    {
      // The lock and the statement end with this block. The text is copied into data first, so the
      // decoding below does not keep other users of the connection waiting.
      const auto lock = database->lock();
      Sqlite::Statement query = database->prepare(QStringLiteral("select data from history where id = ?"));
      query.bindText(1, jobID);
      if (!query.step()) return nullptr;
      data = query.columnText(0).toUtf8();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // An empty text is a parse error, and valid JSON with an array at its root is turned away as
    // well.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return nullptr;
    const QJsonObject record = document.object();
    auto loaded = std::make_shared<PatchSet>(&record, true);
    // A record without a readable stamp of its own takes the date read from the history row.
    if (!loaded->stamp.isValid()) loaded->stamp = jobDate;
    mjob = loaded;
    mDecodedHere = true;
  } catch (const std::exception&) {
    return nullptr;  // nothing held, so the next read tries again
  }
  return mjob;
}

QString JobHistory::CreatorLabel(QVDPortal::PortalState& portal) const {
  return CreatorLabelFor(portal, createdByUserID, creatorDisplayName, creatorEmail);
}

QList<CreatorOption> JobHistory::CreatorOptions(QVDPortal::PortalState& portal, const PortalPage& page) {
  return HistoryCreatorOptions(portal, page);
}

QList<JobHistoryPtr> JobHistory::getList(QVDPortal::PortalState& portal, const QStringList& ids, qint64 start,
                                         const OptionalDateConstraint& dates, bool details) {
  // Thrown outside the try block, so this reaches the caller, while database failures below give
  // an empty list.
  if (start < 0) throw OutOfBoundsException(QStringLiteral("A page of history records cannot start before the list."));
  if (start >= ids.size()) return {};
  const QStringList page = ids.mid(start, kPageSize);
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    if (!database) return {};
    // Held while the rows are read. With details, populateJobHistoryItems asks for the history and
    // locks it again under this lock.
    const auto lock = database->lock();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), page.size());
    // The order holds within this page only: the page is cut from ids first and sorted by stamp
    // afterwards. An identifier without a row yields no record.
    Sqlite::Statement query =
        database->prepare(QStringLiteral("select %1 from %2 where id in (%3) order by stamp desc")
                              .arg(kRecordColumns, HistorySearchSupport::jobColumnsByID(*database),
                                   placeholders.join(QLatin1Char(','))));
    for (qsizetype i = 0; i < page.size(); ++i) query.bindText(int(i) + 1, page[i]);
    return RowSetToJobHistory(portal, &query, details, dates);
  } catch (const std::exception&) {
    return {};
  }
}

JobHistoryPtr JobHistory::GetHistoryRowByID(QVDPortal::PortalState& portal, const QString& id, bool details,
                                            const OptionalDateConstraint& dates) {
  if (id.trimmed().isEmpty()) return nullptr;
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    if (!database) return nullptr;
    const auto lock = database->lock();
    Sqlite::Statement query =
        database->prepare(QStringLiteral("select %1 from %2 where id = ?")
                              .arg(kRecordColumns, HistorySearchSupport::jobColumnsByID(*database)));
    query.bindText(1, id);
    // The date constraint applies here too, so a job that exists but lies outside it gives null.
    const QList<JobHistoryPtr> records = RowSetToJobHistory(portal, &query, details, dates);
    return records.isEmpty() ? nullptr : records.first();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Expects a statement already prepared and bound, on a connection the caller has locked; the
// caller keeps owning it.
QList<JobHistoryPtr> JobHistory::RowSetToJobHistory(QVDPortal::PortalState& portal, Sqlite::Statement* rows,
                                                    bool details, const OptionalDateConstraint& dates) {
  QList<JobHistoryPtr> records;
  if (!rows) return records;
  try {
    const int id = rows->columnIndex("id");
    const int title = rows->columnIndex("title");
    const int comment = rows->columnIndex("comment");
    const int stamp = rows->columnIndex("stamp");
    const int workspace = rows->columnIndex("workspace_id");
    const int creator = rows->columnIndex("created_by_user_id");
    const int email = rows->columnIndex("created_by_email");
    while (rows->step()) {
      const QDateTime date = stampOf(rows->columnText(stamp));
      // A row whose stamp cannot be read passes every constraint and is kept with an invalid date.
      if (!matchesConstraints(date, dates)) continue;
      auto record = std::make_shared<JobHistory>();
      // A plain pointer, used later by job(), so the portal must outlive the record.
      record->mPortal = &portal;
      record->JobName = rows->columnText(title);
      record->jobID = rows->columnText(id);
      record->jobDate = date;
      record->jobcoment = rows->columnText(comment);
      record->workspaceID = rows->columnText(workspace).trimmed();
      record->createdByUserID = rows->columnText(creator).trimmed().toLower();
      record->creatorEmail = rows->columnText(email).trimmed();
      records << record;
    }
    // Runs after all records are made: if it fails, they are still returned, with whatever details
    // were added by then.
    if (details) {
      rows->reset();
      populateJobHistoryItems(portal, records);
    }
  } catch (const std::exception&) {
    // The records made before the failure are the answer.
  }
  return records;
}

void JobHistory::populateJobHistoryItems(QVDPortal::PortalState& portal, const QList<JobHistoryPtr>& records) {
  // A list for each identifier, since two history rows may carry the same one and each record gets
  // the details. The plain pointers stay good because records holds the owners throughout the
  // call.
  QHash<QString, QList<JobHistory*>> byJob;
  for (const auto& record : records)
    if (record) byJob[record->jobID] << record.get();
  if (byJob.isEmpty()) return;
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database) return;
  const auto lock = database->lock();
  const QStringList jobIDs = byJob.keys();
  // The map runs in ascending rowid, so pairs arrive in stored order although the keys of byJob
  // have none. Nothing is cleared first; the pairs are added to what the record holds.
  for (const auto& [row, values] : storedRowsOf(*database, QStringLiteral("metadata"), {"key", "value"}, jobIDs))
    for (JobHistory* record : byJob.value(values[0])) record->jobmetadata << MetadataPair(values[1], values[2]);
  for (const auto& [row, values] : storedRowsOf(*database, QStringLiteral("colors"), {"color"}, jobIDs))
    for (JobHistory* record : byJob.value(values[0])) record->jobcolors << values[1];
}

bool JobHistory::matchesConstraints(const QDateTime& moment, const OptionalDateConstraint& dates) {
  if (!moment.isValid() || !dates) return true;
  const qint64 when = moment.toSecsSinceEpoch();
  // With both ends valid the direction is ignored and both ends count as inside, compared in whole
  // seconds.
  if (dates->start.isValid() && dates->end.isValid())
    return dates->start.toSecsSinceEpoch() <= when && when <= dates->end.toSecsSinceEpoch();
  if (dates->direction == 0) return true;
  if (!dates->start.isValid())
    throw NilObjectException(QStringLiteral("A date constraint with a direction needs its moment."));
  // Strict on both sides: with a start of 14:00:00, a moment at 14:00:00 is neither after nor
  // before it, while 14:00:01 matches a positive direction.
  return dates->direction > 0 ? when > dates->start.toSecsSinceEpoch() : when < dates->start.toSecsSinceEpoch();
}

}  // namespace T7NApp
