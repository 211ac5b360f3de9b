// What the content sync reads and notes of the history's measured jobs: the jobs it may upload,
// the local copies of the portal's captures, and the marks of what the portal holds.

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <type_traits>

#include "job_history/HistoryJobKeys.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/JobHistory.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "portal_state/QVDPortal.h"
#include "job_store/HistoryWrites.h"
#include "job_store/JobStore.h"
#include "job_store/T7NAppJobsSupport.h"

namespace T7NApp {

namespace {

// The jobs of a workspace that may travel to the portal, oldest first: with includeUnbound also
// those bound to no workspace.
QString jobsForPortalStatement(bool includeUnbound) {
  const QString condition = includeUnbound
                                ? QStringLiteral("workspace_id = ? or workspace_id is null or trim(workspace_id) = ''")
                                : QStringLiteral("workspace_id = ?");
  // Jobs of one stamp in the order they were saved, whichever index serves the query.
  return QStringLiteral("select data, created_by_user_id from history where %1 order by stamp, rowid").arg(condition);
}

// The job of a stored record as a fixed patch set; nullptr when the record cannot become a job
// with an identifier.
PatchSetPtr jobForPortal(const QString& data) {
  if (data.trimmed().isEmpty()) return nullptr;
  try {
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) return nullptr;
    const QJsonObject record = document.object();
    auto job = std::make_shared<PatchSet>(&record, true);
    return job->ID.trimmed().isEmpty() ? nullptr : job;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The rows' jobs (columns data and created_by_user_id) that the signed-in account may upload, in
// row order, as fixed patch sets. A row that cannot become a job is left out.
void appendJobsForPortal(QVDPortal::PortalState& portal, Sqlite::Statement& rows, QList<PatchSetPtr>& jobs) {
  while (rows.step()) {
    if (!portal.HistoryCreatorMayUpload(NormalizedUserID(rows.columnText(1)))) continue;
    if (auto job = jobForPortal(rows.columnText(0))) jobs.append(std::move(job));
  }
}

// The job keys of a workspace's jobs that may travel to the portal, as jobsForPortalStatement
// orders them: by stamp, then in the order they were saved (the keys' rows are written with the
// jobs' rows). A job counts as uploaded only while bound to this workspace and creator (bound
// first, then the workspace condition's value).
QString uploadEntriesStatement(bool includeUnbound) {
  return QStringLiteral(
             "select k.job_id, k.creator, k.portal_job_id is not null and k.portal_record_cached = 1 and "
             "k.workspace_id = ? and k.creator = ? from job_keys k where %1 order by k.stamp, k.rowid")
      .arg(HistoryJobKeys::workspaceCondition(includeUnbound));
}

bool isHistoryWorkspace(QVDPortal::PortalState& portal, const QString& workspaceID) {
  return !workspaceID.isEmpty() && sameIgnoringCase(workspaceID, portal.HistoryWorkspaceID().trimmed());
}

// The jobs of the capture ids, in any workspace; none when they are too many to carry the local
// counts over (JobHistory::KeptLocalCounts), which then forget them.
QStringList jobIDsOfCaptures(Sqlite::Connection& database, const QStringList& captureIDs) {
  constexpr qsizetype kMostCaptures = 4;
  if (captureIDs.isEmpty() || captureIDs.size() > kMostCaptures) return {};
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select job_id from job_keys where capture_id in (%1)")
          .arg(QStringList(captureIDs.size(), QStringLiteral("?")).join(QLatin1Char(','))));
  for (qsizetype i = 0; i < captureIDs.size(); ++i) query.bindText(int(i) + 1, captureIDs[i]);
  QStringList jobIDs;
  while (query.step()) jobIDs << query.columnText(0);
  return jobIDs;
}

// Writes upload marks in one transaction. The local pages' counts move by what the jobs that
// `jobIDs` names add or take away; the search page's counts read no upload mark, so they hold
// across it unchanged. The jobs are looked up inside the transaction: a read of the history left
// outside its lock on a worker could be under way when a save begins on the user-interface
// thread, and SQLite fails a write begun while its connection reads at once, without waiting for
// another copy of the program to let go of the file.
template <class JobIDs, class Write>
void writeUploadMarks(QVDPortal::PortalState& portal, Sqlite::Connection& database, JobIDs jobIDs, Write write) {
  std::pair<qint64, qint64> before, after;
  {
    Sqlite::Transaction transaction(database);
    JobHistory::KeptLocalCounts counts(database, jobIDs());
    before = database.changeMark();
    write();
    counts.written();
    after = database.changeMark();
    transaction.commit();
    counts.committed();
    TellUploadMarksWrittenLocked(portal, before, after);
  }
  TellUploadMarksWritten(portal, before, after);
  HistoryJobKeys::renewLocalPagesStatistics(database);
}

}  // namespace

QList<PatchSetPtr> HistoryJobsForPortal(QVDPortal::PortalState& portal, const QString& workspaceIDText,
                                        bool includeUnbound) {
  QList<PatchSetPtr> jobs;
  try {
    // The upload binds each listed job again by its identifier: the search's indexes serve those
    // lookups, made here, at the run's start, rather than in the middle of an upload.
    const auto database = HistorySearchSupport::searchableHistory(portal);
    const QString workspaceID = workspaceIDText.trimmed();
    if (!database || !isHistoryWorkspace(portal, workspaceID)) return jobs;
    const auto lock = database->lock();
    Sqlite::Statement query = database->prepare(jobsForPortalStatement(includeUnbound));
    query.bindText(1, workspaceID);
    appendJobsForPortal(portal, query, jobs);
  } catch (const std::exception&) {
    // The jobs read so far are the answer.
  }
  return jobs;
}

QList<PortalUploadEntry> HistoryUploadEntries(QVDPortal::PortalState& portal, const QString& workspaceIDText,
                                              bool includeUnbound) {
  QList<PortalUploadEntry> entries;
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    const QString workspaceID = NormalizedText(workspaceIDText);
    if (!database || !isHistoryWorkspace(portal, workspaceID)) return entries;
    const QString creator = NormalizedUserID(portal.ActiveHistoryCreatorUserID());
    const auto lock = database->lock();
    HistoryJobKeys::completeSchema(*database);
    Sqlite::Statement query = database->prepare(uploadEntriesStatement(includeUnbound));
    bindTexts(query, {workspaceID, creator, workspaceID});
    QHash<QString, bool> mayUpload;  // by creator: a history holds few, and thousands of jobs
    while (query.step()) {
      const QString jobID = query.columnText(0).trimmed();
      const QString jobCreator = query.columnText(1);
      auto allowed = mayUpload.constFind(jobCreator);
      if (allowed == mayUpload.constEnd())
        allowed = mayUpload.insert(jobCreator, portal.HistoryCreatorMayUpload(jobCreator));
      if (jobID.isEmpty() || !allowed.value()) continue;
      entries.append({jobID, !creator.isEmpty() && query.columnInt64(2) == 1});
    }
  } catch (const std::exception&) {
    // The entries read so far are the answer.
  }
  return entries;
}

PatchSetPtr HistoryJobForPortal(QVDPortal::PortalState& portal, const QString& jobIDText) {
  try {
    const auto database = HistorySearchSupport::searchableHistory(portal);
    const QString jobID = jobIDText.trimmed();
    if (!database || jobID.isEmpty()) return nullptr;
    QString data;
    {
      const auto lock = database->lock();
      Sqlite::Statement query =
          database->prepare(QStringLiteral("select data from history where id = ? order by rowid limit 1"));
      query.bindText(1, jobID);
      if (!query.step()) return nullptr;
      data = query.columnText(0);
    }
    // Decoded once the history is let go of: a job of many patches takes a while.
    return jobForPortal(data);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool MarkHistoryJobRecordCached(QVDPortal::PortalState& portal, const QString& jobIDText,
                                const QString& workspaceIDText, const QString& portalJobIDText) {
  try {
    const auto database = history(portal);
    const QString jobID = jobIDText.trimmed();
    const QString workspaceID = NormalizedText(workspaceIDText);
    const QString portalJobID = portalJobIDText.trimmed();
    if (!database || jobID.isEmpty() || workspaceID.isEmpty() || portalJobID.isEmpty()) return false;
    writeUploadMarks(
        portal, *database, [&] { return QStringList{jobID}; },
        [&] {
          // A job already noted is not written again: every later upload run finds it noted. The
          // column is there: the run's listing, which comes first, completed the keys.
          prepareWithTexts(
              *database,
              QStringLiteral("update job_keys set portal_job_id = ?, portal_record_cached = 1 where job_id = ? "
                             "and workspace_id = ? and (portal_job_id is not ? or portal_record_cached is not 1)"),
              {portalJobID, jobID, workspaceID, portalJobID})
              .step();
        });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

qint64 MarkHistoryJobsUploaded(QVDPortal::PortalState& portal, const QString& workspaceIDText,
                               const QList<UploadedHistoryJob>& jobs) {
  const auto database = history(portal);
  if (!database) throw RuntimeException(QStringLiteral("No history is open to record the uploaded jobs in."));
  const QString workspaceID = NormalizedText(workspaceIDText);
  // Kept counts of the local pages see the file change and are worked out again.
  Sqlite::Transaction transaction(*database);
  HistoryJobKeys::completeSchema(*database);
  Sqlite::Statement mark = database->prepare(
      QStringLiteral("update job_keys set portal_job_id = ?, portal_record_cached = 1, portal_updated_at = ? "
                     "where job_id = ? and workspace_id = ?"));
  qint64 marked = 0;
  for (const UploadedHistoryJob& job : jobs) {
    mark.bindText(1, job.portalJobID.trimmed()).bindText(2, job.updatedAt.trimmed());
    mark.bindText(3, job.jobID.trimmed()).bindText(4, workspaceID);
    mark.step();
    marked += database->changes();
    mark.reset();
  }
  transaction.commit();
  HistoryJobKeys::renewLocalPagesStatistics(*database);
  return marked;
}

// Of the jobs HistoryJobsForPortal lists with these capture ids, the newest of each: capture id
// -> what `of` takes of it.
template <class Of>
auto newestJobsOfCaptures(QVDPortal::PortalState& portal, const QString& workspaceIDText, bool includeUnbound,
                          const QSet<QString>& captureIDs, Of of) {
  QHash<QString, std::invoke_result_t<Of, const HistoryJobKeys::KeyedJob&>> jobs;
  try {
    const auto database = history(portal);
    const QString workspaceID = workspaceIDText.trimmed();
    if (!database || !isHistoryWorkspace(portal, workspaceID)) return jobs;
    // Oldest first, so that the newest job of a capture id is the one kept.
    for (const auto& job : HistoryJobKeys::jobsOfCaptures(*database, workspaceID, includeUnbound, captureIDs)) {
      if (!job.jobID.trimmed().isEmpty() && portal.HistoryCreatorMayUpload(job.creator))
        jobs.insert(job.captureID, of(job));
    }
  } catch (const std::exception&) {
    // The jobs found so far are the answer.
  }
  return jobs;
}

HistoryCaptureCopies HistoryCopiesOfCaptures(QVDPortal::PortalState& portal, const QString& workspaceID,
                                             bool includeUnbound, const QSet<QString>& captureIDs) {
  HistoryCaptureCopies copies;
  const auto jobs = newestJobsOfCaptures(
      portal, workspaceID, includeUnbound, captureIDs,
      [](const HistoryJobKeys::KeyedJob& job) { return std::pair(job.jobID.trimmed(), job.portalRevision); });
  for (auto job = jobs.cbegin(); job != jobs.cend(); ++job) {
    copies.jobIDs.insert(job.key(), job->first);
    if (!job->second.isEmpty()) copies.revisions.insert(job.key(), job->second);
  }
  return copies;
}

QHash<QString, QString> HistoryJobIDsForCaptures(QVDPortal::PortalState& portal, const QString& workspaceID,
                                                 bool includeUnbound, const QSet<QString>& captureIDs) {
  return newestJobsOfCaptures(portal, workspaceID, includeUnbound, captureIDs,
                              [](const HistoryJobKeys::KeyedJob& job) { return job.jobID.trimmed(); });
}

QHash<QString, QString> HistoryPortalRevisionsForCaptures(QVDPortal::PortalState& portal, const QString& workspaceID,
                                                          bool includeUnbound, const QSet<QString>& captureIDs) {
  QHash<QString, QString> revisions =
      newestJobsOfCaptures(portal, workspaceID, includeUnbound, captureIDs,
                           [](const HistoryJobKeys::KeyedJob& job) { return job.portalRevision; });
  revisions.removeIf([](const auto& entry) { return entry.value().isEmpty(); });
  return revisions;
}

bool MarkHistoryJobsCurrentOnPortal(QVDPortal::PortalState& portal, const QHash<QString, QString>& revisions) {
  try {
    const auto database = history(portal);
    if (!database) return false;
    if (revisions.isEmpty()) return true;
    // Neither the local pages nor their counts read the change time: no job's counts move, and
    // the counts kept, or on their way, are carried over the write. The content sync marks each
    // job it uploads so: a count of a hundred thousand jobs was otherwise begun again after every
    // upload of a backlog, and the search page's lists stayed empty while the backlog went up.
    writeUploadMarks(
        portal, *database, [] { return QStringList(); },
        [&] {
          // Only a job the portal is known to hold under that id: the mark says which record it agrees with.
          Sqlite::Statement mark = database->prepare(
              QStringLiteral("update job_keys set portal_updated_at = ? where job_id = ? and portal_job_id = ? "
                             "and portal_updated_at is not ?"));
          for (auto entry = revisions.begin(); entry != revisions.end(); ++entry) {
            const qsizetype split = entry.value().indexOf(QChar(0x1f));
            if (split <= 0) continue;
            const QString updatedAt = entry.value().mid(split + 1);
            mark.bindText(1, updatedAt).bindText(2, entry.key().trimmed()).bindText(3, entry.value().left(split));
            mark.bindText(4, updatedAt);
            mark.step();
            mark.reset();
          }
        });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool MarkHistoryJobsOnPortal(QVDPortal::PortalState& portal, const QString& workspaceIDText, bool includeUnbound,
                             const QHash<QString, QString>& portalJobIDs) {
  try {
    const auto database = history(portal);
    const QString workspaceID = NormalizedText(workspaceIDText);
    if (!database || workspaceID.isEmpty()) return false;
    // An upload marks the one job it sent; a search page's marks are of jobs marked before.
    writeUploadMarks(
        portal, *database, [&] { return jobIDsOfCaptures(*database, portalJobIDs.keys()); },
        [&] {
          Sqlite::Statement mark = database->prepare(
              QStringLiteral(
                  "update job_keys set portal_job_id = ? where capture_id = ? and portal_job_id is not ? and %1")
                  .arg(HistoryJobKeys::workspaceCondition(includeUnbound).remove(QStringLiteral("k."))));
          for (auto entry = portalJobIDs.begin(); entry != portalJobIDs.end(); ++entry) {
            const QString portalJobID = entry.value().trimmed();
            if (entry.key().isEmpty() || portalJobID.isEmpty()) continue;
            mark.bindText(1, portalJobID).bindText(2, entry.key()).bindText(3, portalJobID).bindText(4, workspaceID);
            mark.step();
            mark.reset();
          }
        });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

qint64 HistoryJobsNotedOnPortal(QVDPortal::PortalState& portal, const QString& workspaceIDText) {
  try {
    const auto database = history(portal);
    const QString workspaceID = NormalizedText(workspaceIDText);
    if (!database || workspaceID.isEmpty()) return -1;
    // Counted a slice of rows at a time, the history given free between them: counted at once,
    // a hundred thousand keys held it for a seventh of a second, and the search page opening
    // beside the count waited for all of it.
    constexpr qint64 kRowsAtATime = 8192;
    qint64 last = 0;
    {
      const auto lock = database->lock();
      Sqlite::Statement highest = database->prepare(QStringLiteral("select coalesce(max(rowid), 0) from job_keys"));
      if (!highest.step()) return -1;
      last = highest.columnInt64(0);
    }
    qint64 noted = 0;
    for (qint64 from = 0; from < last; from += kRowsAtATime) {
      const auto lock = database->lockAfterOthers();
      Sqlite::Statement count = database->prepare(
          QStringLiteral("select count(*) from job_keys where rowid > ? and rowid <= ? and workspace_id in (?, '')"
                         " and portal_job_id is not null"));
      count.bindInt64(1, from).bindInt64(2, from + kRowsAtATime).bindText(3, workspaceID);
      if (!count.step()) return -1;
      noted += count.columnInt64(0);
    }
    return noted;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace T7NApp
