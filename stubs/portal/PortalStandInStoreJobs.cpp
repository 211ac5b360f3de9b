// The stand-in portal's QC jobs in the store. A workspace may hold a hundred thousand jobs of
// a few hundred kilobytes each: the full record is kept compressed and read only by the routes
// that return it, and the search reads a small summary row per job, in columns of its own, so
// that a page costs an indexed query rather than a parse of every record.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <string>

#include "PortalStandInStore.h"

namespace {

QByteArray compactJson(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Texts compared letter case aside are kept and looked up case-folded.
QString folded(const QString& text) { return text.toCaseFolded(); }

// The members of the elements (patches, metadata fields) a criterion may match any one of,
// kept folded one a line.
QString memberLines(const QJsonArray& elements, const char* member) {
  QStringList lines;
  for (const QJsonValue& element : elements) lines << folded(element.toObject().value(QLatin1String(member)).toString());
  return lines.join(QLatin1Char('\n'));
}

// The record as the search page lists it: without the snapshot and metadata.
QJsonObject searchForm(QJsonObject job) {
  job.remove("job_snapshot");
  job.remove("metadata");
  return job;
}

std::optional<qint64> epochMs(const QString& stamp, Qt::DateFormat format) {
  const QDateTime time = QDateTime::fromString(stamp, format);
  if (!time.isValid()) return std::nullopt;
  return time.toMSecsSinceEpoch();
}

QJsonObject recordOf(const Sqlite::Statement& statement, int body, int packed) {
  const QByteArray text = statement.isNull(packed) ? statement.columnText(body).toUtf8() : qUncompress(statement.columnBlob(packed));
  return QJsonDocument::fromJson(text).object();
}

constexpr auto kSummaryColumns =
    "job_rowid, workspace_id, job_id, capture_key, creator_key, measured_at, measured_ms, name_key, comments_key,"
    " colors_key, metadata_key, creator, listing";

}  // namespace

void PortalStandInStore::openQcJobs() {
  if (!mDb->columnNames(QStringLiteral("qc_jobs")).contains(QStringLiteral("packed")))
    mDb->exec(QStringLiteral("ALTER TABLE qc_jobs ADD COLUMN packed BLOB"));
  mDb->exec(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS qc_job_summaries (job_rowid INTEGER PRIMARY KEY, workspace_id TEXT NOT NULL,"
      " job_id TEXT NOT NULL, capture_key TEXT NOT NULL, creator_key TEXT NOT NULL, measured_at TEXT NOT NULL,"
      " measured_ms INTEGER, name_key TEXT NOT NULL, comments_key TEXT NOT NULL, colors_key TEXT NOT NULL,"
      " metadata_key TEXT NOT NULL, creator TEXT, listing TEXT NOT NULL);"
      // A page, its count and its creators are read from the index entries, the date range and the
      // name, comments and metadata tested there, and one creator's jobs in their order: from the
      // rows, a search of one creator's last 30 days read every summary of a workspace of 100,000
      // jobs three times over, some 350 ms, and so did a search by name. The colours are left to
      // the rows: they would make the entries several times larger. These two replace the indexes
      // without the time in milliseconds and those without the texts.
      "DROP INDEX IF EXISTS qc_job_summaries_newest;"
      "DROP INDEX IF EXISTS qc_job_summaries_creator;"
      "DROP INDEX IF EXISTS qc_job_summaries_newest_when;"
      "DROP INDEX IF EXISTS qc_job_summaries_creator_newest;"
      "CREATE INDEX IF NOT EXISTS qc_job_summaries_newest_texts ON qc_job_summaries"
      " (workspace_id, measured_at DESC, job_rowid, measured_ms, creator_key, name_key, comments_key, metadata_key);"
      "CREATE INDEX IF NOT EXISTS qc_job_summaries_capture ON qc_job_summaries (workspace_id, capture_key, job_rowid);"
      // A range of dates with both ends given, looked up by its times with the creator beside them.
      "CREATE INDEX IF NOT EXISTS qc_job_summaries_when ON qc_job_summaries"
      " (workspace_id, measured_ms, creator_key, measured_at, job_rowid);"
      // Every page names each creator's newest job: without this index that took a pass over
      // the whole table per page, seconds for a listing of a large workspace page by page.
      "CREATE INDEX IF NOT EXISTS qc_job_summaries_creator_texts ON qc_job_summaries"
      " (workspace_id, creator_key, measured_at DESC, job_rowid, measured_ms, name_key, comments_key, metadata_key);"));
  // A file written before the summaries (or by a stand-in that did not keep them) gets them now.
  Sqlite::Transaction transaction(*mDb);
  mDb->exec(QStringLiteral("DELETE FROM qc_job_summaries WHERE job_rowid NOT IN (SELECT rowid FROM qc_jobs)"));
  auto missing = mDb->prepare(QStringLiteral(
      "SELECT rowid, body, packed FROM qc_jobs WHERE rowid NOT IN (SELECT job_rowid FROM qc_job_summaries)"));
  while (missing.step()) storeQcJobSummary(missing.columnInt64(0), summaryOf(recordOf(missing, 1, 2)));
  transaction.commit();
}

PortalStandInStore::QcJobSummary PortalStandInStore::summaryOf(const QJsonObject& record) {
  const QJsonValue creator = record.value("creator");
  QcJobSummary summary;
  summary.workspaceKey = record.value("workspace_id").toString().toLower();
  summary.jobID = record.value("job_id").toString();
  summary.captureKey = folded(record.value("capture_id").toString());
  summary.creatorKey = folded(record.value("created_by").toString());
  summary.measuredAt = record.value("measured_at").toString();
  summary.measuredMs = epochMs(summary.measuredAt, Qt::ISODateWithMs);
  summary.nameKey = folded(record.value("job_name").toString());
  summary.commentsKey = folded(record.value("comments").toString());
  summary.colorsKey = memberLines(record.value("job_snapshot").toObject().value("patches").toArray(), "name");
  summary.metadataKey = memberLines(record.value("metadata").toObject().value("fields").toArray(), "value");
  if (creator.isObject()) summary.creator = compactJson(creator.toObject());
  summary.listing = compactJson(searchForm(record));
  return summary;
}

PortalStandInStore::PackedQcJob PortalStandInStore::packQcJob(const QJsonObject& record) {
  return {record, qCompress(compactJson(record)), summaryOf(record)};
}

void PortalStandInStore::storeQcJobSummary(qint64 rowid, const QcJobSummary& summary) {
  auto statement = mDb->prepare(QStringLiteral("INSERT OR REPLACE INTO qc_job_summaries (%1)"
                                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(QLatin1String(kSummaryColumns)));
  statement.bindInt64(1, rowid)
      .bindText(2, summary.workspaceKey)
      .bindText(3, summary.jobID)
      .bindText(4, summary.captureKey)
      .bindText(5, summary.creatorKey)
      .bindText(6, summary.measuredAt);
  if (summary.measuredMs) {
    statement.bindInt64(7, *summary.measuredMs);
  } else {
    statement.bindNull(7);
  }
  statement.bindText(8, summary.nameKey)
      .bindText(9, summary.commentsKey)
      .bindText(10, summary.colorsKey)
      .bindText(11, summary.metadataKey);
  if (summary.creator.isNull()) {
    statement.bindNull(12);
  } else {
    statement.bindUtf8(12, summary.creator);
  }
  statement.bindUtf8(13, summary.listing).step();
}

void PortalStandInStore::storeQcJob(const PackedQcJob& job) {
  const QcJobSummary& summary = job.summary;
  // A replaced row gets a new rowid, which puts the job last; its old summary goes with it.
  mDb->prepare(QStringLiteral("DELETE FROM qc_job_summaries WHERE job_rowid IN"
                              " (SELECT rowid FROM qc_jobs WHERE workspace_id = ? AND job_id = ?)"))
      .bindText(1, summary.workspaceKey)
      .bindText(2, summary.jobID)
      .step();
  mDb->prepare(QStringLiteral("INSERT OR REPLACE INTO qc_jobs (workspace_id, job_id, body, packed) VALUES (?, ?, '', ?)"))
      .bindText(1, summary.workspaceKey)
      .bindText(2, summary.jobID)
      .bindBlob(3, job.packed)
      .step();
  storeQcJobSummary(mDb->lastInsertRowId(), summary);
}

void PortalStandInStore::addQcJob(const QJsonObject& record) { addQcJobs({record}); }

void PortalStandInStore::addQcJobs(const QList<QJsonObject>& records) {
  Sqlite::Transaction transaction(*mDb);
  for (const QJsonObject& record : records) storeQcJob(packQcJob(record));
  transaction.commit();
}

QList<QJsonObject> PortalStandInStore::qcJobs(const QString& workspaceID) {
  QList<QJsonObject> jobs;
  auto statement = mDb->prepare(QStringLiteral("SELECT body, packed FROM qc_jobs WHERE workspace_id = lower(?) ORDER BY rowid"));
  statement.bindText(1, workspaceID);
  while (statement.step()) jobs << recordOf(statement, 0, 1);
  return jobs;
}

std::optional<QJsonObject> PortalStandInStore::qcJob(const QString& workspaceID, const QString& jobID) {
  auto statement =
      mDb->prepare(QStringLiteral("SELECT body, packed FROM qc_jobs WHERE workspace_id = lower(?) AND job_id = ?"));
  statement.bindText(1, workspaceID).bindText(2, jobID);
  if (!statement.step()) return std::nullopt;
  return recordOf(statement, 0, 1);
}

QList<QJsonObject> PortalStandInStore::QcJobPage::records() const {
  QList<QJsonObject> records;
  records.reserve(listings.size());
  for (const Listing& listing : listings) records << QJsonDocument::fromJson(listing.json).object();
  return records;
}

PortalStandInStore::QcJobPage PortalStandInStore::qcJobPage(const QString& workspaceID, const QcJobCriteria& criteria,
                                                            qint64 offset, qint64 limit) {
  // The conditions in SQL, with the values bound by name in the order written.
  QStringList where{QStringLiteral("workspace_id = lower(:workspace)")};
  QList<std::pair<std::string, QVariant>> values{{":workspace", workspaceID}};
  const auto contains = [&](const char* column, const QString& criterion) {
    if (criterion.isEmpty()) return;
    const std::string name = std::string(":") + column;
    where << QStringLiteral("instr(%1, %2) > 0").arg(QLatin1String(column), QString::fromStdString(name));
    values.append({name, folded(criterion)});
  };
  contains("name_key", criteria.job);
  contains("comments_key", criteria.comments);
  contains("colors_key", criteria.color);
  contains("metadata_key", criteria.metadata);
  if (!criteria.onlyCreator.isEmpty()) {
    where << QStringLiteral("creator_key = :visible");
    values.append({":visible", folded(criteria.onlyCreator)});
  }
  if (!criteria.userID.isEmpty()) {
    where << QStringLiteral("creator_key = :user");
    values.append({":user", folded(criteria.userID)});
  }
  // A time that does not read as one bounds as an invalid time compares: below every valid one,
  // so that a valid lower bound already leaves out the jobs without a time.
  std::optional<qint64> from, to;
  if (!criteria.from.isEmpty()) {
    if ((from = epochMs(criteria.from, Qt::ISODate))) {
      where << QStringLiteral("measured_ms >= :from");
      values.append({":from", *from});
    }
  }
  if (!criteria.to.isEmpty()) {
    if ((to = epochMs(criteria.to, Qt::ISODate))) {
      where << (from ? QStringLiteral("measured_ms <= :to") : QStringLiteral("(measured_ms IS NULL OR measured_ms <= :to)"));
      values.append({":to", *to});
    } else {
      where << QStringLiteral("measured_ms IS NULL");
    }
  }
  const QString condition = where.join(QStringLiteral(" AND "));
  const auto run = [&](const QString& sql, const std::function<void(Sqlite::Statement&)>& row) {
    auto statement = mDb->prepare(sql);
    for (const auto& [name, value] : values) {
      if (value.typeId() == QMetaType::LongLong) {
        statement.bindInt64(name, value.toLongLong());
      } else {
        statement.bindText(name, value.toString());
      }
    }
    if (sql.contains(QLatin1String(":limit"))) statement.bindInt64(":limit", limit);
    if (sql.contains(QLatin1String(":offset"))) statement.bindInt64(":offset", offset);
    while (statement.step()) row(statement);
  };

  const auto lock = mDb->lock();
  // The page, its count and its creators are read walking the jobs (or one creator's) from the
  // newest, unless a range of dates holds few of them: those are looked up by their times, their
  // page sorted before its listings are read. The walks to a month far back read nearly every
  // entry of a workspace of 100,000 jobs three times over.
  constexpr qint64 kFewInRange = 5000;
  bool fewInRange = false;
  if (from && to) {
    auto count = mDb->prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM qc_job_summaries INDEXED BY"
                                             " qc_job_summaries_when WHERE workspace_id = lower(?1) AND"
                                             " measured_ms >= ?2 AND measured_ms <= ?3 LIMIT ?4)"));
    count.bindText(1, workspaceID).bindInt64(2, *from).bindInt64(3, *to).bindInt64(4, kFewInRange + 1);
    fewInRange = count.step() && count.columnInt64(0) <= kFewInRange;
  }
  const QString table = fewInRange ? QStringLiteral("qc_job_summaries INDEXED BY qc_job_summaries_when")
                                   : QStringLiteral("qc_job_summaries");
  QString search = condition;
  for (const auto& [name, value] : values) search += QLatin1Char('\x1f') + value.toString();
  const std::pair<qint64, qint64> changeMark = mDb->changeMark();
  const auto found = std::find_if(mLastFindings.begin(), mLastFindings.end(), [&](const QcJobFindings& kept) {
    return kept.search == search && kept.changeMark == changeMark;
  });
  QcJobPage page;
  QString lastMeasuredAt;  // of the page's last job
  qint64 lastRow = -1;
  if (limit > 0) {
    // The page that follows the last one served goes on from that one's last job, as a real
    // portal pages through its index: walked from the newest for every page, the pages far back
    // of 100,000 jobs read tens of thousands of entries each.
    const bool goesOn = !fewInRange && found != mLastFindings.end() && found->pageEnd == offset && offset > 0;
    if (goesOn) {
      values.append({":after_at", found->lastMeasuredAt});
      values.append({":after_row", found->lastRow});
    }
    const QString after = goesOn ? QStringLiteral(" AND measured_at <= :after_at AND"
                                                  " NOT (measured_at = :after_at AND job_rowid <= :after_row)")
                                 : QString();
    run(QStringLiteral("SELECT listing, creator_key, measured_at, job_rowid FROM qc_job_summaries WHERE job_rowid IN"
                       " (SELECT job_rowid FROM %2 WHERE %1%3 ORDER BY measured_at DESC, job_rowid LIMIT :limit%4)"
                       " ORDER BY measured_at DESC, job_rowid")
            .arg(condition, table, after, goesOn ? QString() : QStringLiteral(" OFFSET :offset")),
        [&](Sqlite::Statement& row) {
          page.listings.append({row.columnUtf8(0).toByteArray(), row.columnText(1)});
          lastMeasuredAt = row.columnText(2);
          lastRow = row.columnInt64(3);
        });
    if (goesOn) values.resize(values.size() - 2);
  }
  const qint64 pageEnd = page.listings.isEmpty() ? -1 : offset + page.listings.size();
  if (found != mLastFindings.end()) {
    if (limit > 0) {
      found->pageEnd = pageEnd;
      found->lastMeasuredAt = lastMeasuredAt;
      found->lastRow = lastRow;
    }
    page.total = found->total;
    page.creatorOptions = found->creatorOptions;
    mLastFindings.move(found - mLastFindings.begin(), mLastFindings.size() - 1);
    return page;
  }
  // Each creator once, as the newest of their jobs among those found names them: the file's
  // SQLite has no window functions, so each creator's newest job is looked up on its own. The
  // number found is the sum of each creator's, counted in the same walk of the entries.
  struct Newest {
    QString measuredAt;
    qint64 rowid = 0;
    QJsonValue creator;
  };
  QList<Newest> newest;
  QList<std::pair<QString, QString>> creators;
  run(QStringLiteral("SELECT creator_key, max(measured_at), count(*) FROM %2 WHERE %1 GROUP BY creator_key")
          .arg(condition, table),
      [&](Sqlite::Statement& row) {
        creators.append({row.columnText(0), row.columnText(1)});
        page.total += row.columnInt64(2);
      });
  for (const auto& [creator, measuredAt] : creators) {
    values.append({":creator", creator});
    values.append({":newest", measuredAt});
    run(QStringLiteral("SELECT creator, job_rowid FROM qc_job_summaries WHERE %1 AND creator_key = :creator"
                       " AND measured_at = :newest ORDER BY job_rowid LIMIT 1")
            .arg(condition),
        [&](Sqlite::Statement& row) {
          newest.append({measuredAt, row.columnInt64(1),
                         row.isNull(0) ? QJsonValue() : QJsonValue(QJsonDocument::fromJson(row.columnText(0).toUtf8()).object())});
        });
    values.resize(values.size() - 2);
  }
  std::sort(newest.begin(), newest.end(), [](const Newest& a, const Newest& b) {
    return a.measuredAt != b.measuredAt ? a.measuredAt > b.measuredAt : a.rowid < b.rowid;
  });
  for (const Newest& job : newest) page.creatorOptions.append(job.creator);
  // Those of an earlier state of the file can never be found again.
  mLastFindings.removeIf([&](const QcJobFindings& kept) { return kept.changeMark != changeMark; });
  constexpr qsizetype kKeptFindings = 8;
  if (mLastFindings.size() >= kKeptFindings) mLastFindings.removeFirst();
  mLastFindings.append({search, changeMark, page.total, page.creatorOptions, pageEnd, lastMeasuredAt, lastRow});
  return page;
}

void PortalStandInStore::bumpQcJob(const QString& workspaceID, const QString& jobID) {
  Sqlite::Transaction transaction(*mDb);
  auto job = qcJob(workspaceID, jobID);
  if (!job) return;
  job->insert("updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  job->insert("revision", job->value("revision").toInteger(1) + 1);
  storeQcJob(packQcJob(*job));
  transaction.commit();
}

std::optional<QJsonObject> PortalStandInStore::qcJobOfCapture(const QString& workspaceID, const QString& captureID) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT j.body, j.packed FROM qc_job_summaries s JOIN qc_jobs j ON j.rowid = s.job_rowid"
      " WHERE s.workspace_id = lower(?) AND s.capture_key = ? ORDER BY s.job_rowid LIMIT 1"));
  statement.bindText(1, workspaceID).bindText(2, folded(captureID.trimmed()));
  if (!statement.step()) return std::nullopt;
  return recordOf(statement, 0, 1);
}

std::pair<QJsonObject, bool> PortalStandInStore::addUploadedQcJob(const QJsonObject& record) {
  return addUploadedQcJobs({packQcJob(record)}).first();
}

QList<std::pair<QJsonObject, bool>> PortalStandInStore::addUploadedQcJobs(const QList<PackedQcJob>& jobs) {
  // One transaction: a look-up and its insert cannot be split by another connection to the file.
  Sqlite::Transaction transaction(*mDb);
  QList<std::pair<QJsonObject, bool>> held;
  held.reserve(jobs.size());
  for (const PackedQcJob& job : jobs) {
    const QString workspaceID = job.record.value("workspace_id").toString();
    if (auto stored = qcJobOfCapture(workspaceID, job.record.value("capture_id").toString())) {
      held.append({*stored, false});
      continue;
    }
    storeQcJob(job);
    held.append({job.record, true});
  }
  transaction.commit();
  return held;
}
