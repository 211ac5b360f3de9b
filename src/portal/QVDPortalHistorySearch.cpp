// The portal history search: starting and repeating it, the worker's run, its completion and the
// history browsers' listener.

#include "portal/QVDPortalHistorySearch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>

#include "platform/FreedMemory.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalJobRecordBudget.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorker.h"
#include "job_history/JobHistory.h"
#include "job_store/JobStore.h"

namespace QVDPortal {
namespace {

constexpr qint64 kLargestPage = 500;
const QString kUnavailable = QStringLiteral("History search is unavailable.");
const QString kChangedBefore = QStringLiteral("The active workspace changed before History could be searched.");
const QString kChangedWhile = QStringLiteral("The active workspace changed while History was being searched.");
const QString kInvalidResults = QStringLiteral("The Portal returned invalid History search results.");
const QString kInconsistentResults = QStringLiteral("The Portal returned inconsistent History search results.");
const QString kInvalidRecord = QStringLiteral("The Portal returned an invalid History record.");
const QString kNotCached = QStringLiteral("A History search result could not be saved in the local cache.");
bool sameID(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())); }

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 17);
  return {};
}

// "/v1/workspaces/<ws>/qc-jobs?limit=..&offset=.." and each criterion that is set, its value
// trimmed and percent-encoded as one component.
QString pagePath(const T7NApp::HistoryQuery& query, const QString& workspaceID) {
  QStringList parameters{QStringLiteral("limit=%1").arg(query.limit), QStringLiteral("offset=%1").arg(query.offset)};
  const QJsonObject criteria = HistorySearchParameters(query.criteria);
  for (const char* key : {"job", "comments", "color", "metadata", "user_id", "from", "to"}) {
    const QString value = textOf(criteria.value(QLatin1String(key))).trimmed();
    if (!value.isEmpty()) parameters << QLatin1String(key) + QLatin1Char('=') + segment(value);
  }
  return QStringLiteral("/v1/workspaces/") + segment(workspaceID) + QStringLiteral("/qc-jobs?") +
         parameters.join(QLatin1Char('&'));
}

// The page the response gives, or none with the message.
std::optional<QJsonObject> pageOf(PortalState& state, const QJsonObject& response, const T7NApp::HistoryQuery& request,
                                  const QString& workspaceID, QString& message) {
  const QJsonValue records = response.value(QLatin1String("records"));
  if (!records.isArray()) {
    message = kInvalidResults;
    return std::nullopt;
  }
  QJsonObject page{{QStringLiteral("workspace_id"), workspaceID},
                   {QStringLiteral("records"), records},
                   {QStringLiteral("offset"), request.offset},
                   {QStringLiteral("limit"), request.limit},
                   {QStringLiteral("total"), response.value(QLatin1String("total")).toInteger(-1)}};
  if (response.value(QLatin1String("creator_options")).isArray())
    page.insert(QStringLiteral("creator_options"), response.value(QLatin1String("creator_options")));
  // A page that names another workspace is not this workspace's, whatever its records say.
  const QJsonValue named = response.value(QLatin1String("workspace_id"));
  if ((!named.isUndefined() && !sameID(named.toString(), workspaceID)) ||
      !state.HistorySearchPageMatches(page, workspaceID)) {
    message = kInconsistentResults;
    return std::nullopt;
  }
  return page;
}

// A full record fetched (or, for a local copy to check, found cached), kept aside until the whole
// page has been fetched.
struct FetchedRecord {
  QString cacheKey;
  QString localJobID;
  QJsonObject record;
  QString revision;     // PortalRevision of the page record
  bool cached = false;  // the cache holds it already
};

// What the run needs of one page record.
struct ListedRecord {
  QString capture;
  qint64 patchCount = 0;
  QString jobID;
  QString updatedAt;
  QString name;
  QString creator;  // lower-cased
};
ListedRecord listed(const QJsonValue& entry) {
  const QJsonObject record = entry.toObject();
  return {JobCaptureID(record.value(QLatin1String("capture_id")).toString()),
          record.value(QLatin1String("summary_snapshot")).toObject().value(QLatin1String("patch_count")).toInteger(0),
          record.value(QLatin1String("job_id")).toString().trimmed(),
          record.value(QLatin1String("updated_at")).toString().trimmed(),
          record.value(QLatin1String("job_name")).toString().trimmed(),
          record.value(QLatin1String("created_by")).toString().trimmed().toLower()};
}

// The job as the user's notes name it.
QString namedJob(const ListedRecord& record) { return NamedQCJob(record.name, record.jobID, record.capture); }

// Why the user does not see the job, for the note the search ends with.
QString leftOutForPatches(const ListedRecord& record) {
  return QStringLiteral("%1 is not shown: it holds %2 patches, more than the %3 a QC job may have.")
      .arg(namedJob(record))
      .arg(record.patchCount)
      .arg(kMaxPatches);
}
QString leftOutForSize(const ListedRecord& record) {
  return QStringLiteral("%1 is not shown: the portal's record of it is larger than a QC job of %2 patches may be.")
      .arg(namedJob(record))
      .arg(record.patchCount);
}
QString leftOutForPage(const ListedRecord& record) {
  return QStringLiteral("%1 is not shown: with it, the records of this page would take more than the %2 MB a "
                        "History search may fetch. Search for fewer jobs at a time, or raise the setting "
                        "\u201C%3\u201D to see it.")
      .arg(namedJob(record))
      .arg(JobRecordBudget::PageMegabytes())
      .arg(QLatin1String(kHistorySearchFetchLimitSetting));
}

bool selectedIs(PortalState& state, const QString& workspaceID) {
  const auto workspace = state.SelectedWorkspace();
  return workspace && sameID(workspace->ID, workspaceID);
}

// Whether the cached record is the current full record of the page's record.
bool isCurrent(PortalState& state, const QJsonValue& cached, const ListedRecord& record, const QString& workspaceID) {
  return state.JobRecordMatches(cached, workspaceID, record.capture, record.patchCount, false, {}) &&
         cached.toObject().value(QLatin1String("job_id")).toString().trimmed() == record.jobID &&
         cached.toObject().value(QLatin1String("updated_at")).toString().trimmed() == record.updatedAt;
}

// The full records of the page that the cache lacks or holds out of date; false with the message
// at the first that cannot be had. A job larger than a job may be is neither fetched nor read:
// refused from the patches the page lists, or as its record arrives; why is added to `leftOut`.
// So is every job past the bytes a search may fetch in all (the setting): a page of the largest
// records would otherwise take minutes and gigabytes. A fetched record that is not the signed-in
// user's own is cached at once and let go, so that the search holds one such record at a time.
// A job of the signed-in user's that this computer holds is current while the page lists the
// revision it was last found current with: the browser shows the local copy, so nothing is read
// or fetched for it. One found current in the cache instead is added too, to be brought in line
// and marked with the fetched ones.
// `local`: the page's jobs that this computer holds.
bool fetchStaleRecords(PortalState& state, QVDAPIClient& client, const QJsonArray& records, const QString& workspaceID,
                       const T7NApp::HistoryCaptureCopies& local, QList<FetchedRecord>& fetched, QStringList& leftOut,
                       QString& message) {
  const auto cache = state.Cache();
  const QString email = state.RememberedEmail();
  const QString user = state.AuthenticatedUserID();
  JobRecordBudget budget;
  const auto leaveOut = [&](JobRecordBudget::LeftOut why, const ListedRecord& record) {
    using LeftOut = JobRecordBudget::LeftOut;
    leftOut << (why == LeftOut::TooManyPatches ? leftOutForPatches(record)
                : why == LeftOut::PageSpent    ? leftOutForPage(record)
                                               : leftOutForSize(record));
  };
  for (const QJsonValue& entry : records) {
    const ListedRecord record = listed(entry);
    if (record.patchCount > kMaxPatches) {
      leaveOut(JobRecordBudget::LeftOut::TooManyPatches, record);
      continue;
    }
    const QString localJob = local.jobIDs.value(record.capture);
    const QString revision = PortalRevision(record.jobID, record.updatedAt);
    const bool ownCopy = !localJob.isEmpty() && !user.isEmpty() && record.creator == user && !revision.isEmpty();
    if (ownCopy && local.revisions.value(record.capture) == revision) continue;
    const QString cacheKey = localJob.isEmpty() ? QString(record.capture).remove(QLatin1Char('-')) : localJob;
    const QJsonValue cached = cache->LoadJobRecordOutline(email, workspaceID, cacheKey);
    if (isCurrent(state, cached, record, workspaceID)) {
      if (ownCopy) fetched.append({cacheKey, localJob, cached.toObject(), revision, true});
      continue;
    }
    if (const auto why = budget.before(record.patchCount); why != JobRecordBudget::LeftOut::None) {
      leaveOut(why, record);
      continue;
    }
    const auto response = client.Get(QStringLiteral("/v1/workspaces/") + segment(workspaceID) +
                                         QStringLiteral("/qc-jobs/") + segment(record.jobID),
                                     budget.boundFor(record.patchCount), message);
    if (const auto why = budget.after(client, record.patchCount); why != JobRecordBudget::LeftOut::None) {
      leaveOut(why, record);
      message.clear();
      continue;
    }
    if (!response) return false;
    const QJsonValue full = response->value(QLatin1String("record"));
    if (!state.JobRecordMatches(full, workspaceID, record.capture, record.patchCount, false, {}) ||
        full.toObject().value(QLatin1String("job_id")).toString().trimmed() != record.jobID) {
      message = kInvalidRecord;
      return false;
    }
    const bool own = !localJob.isEmpty() &&
                     full.toObject().value(QLatin1String("created_by")).toString().trimmed().toLower() == user;
    if (own) {
      fetched.append({cacheKey, localJob, full.toObject(), ownCopy ? revision : QString()});
      continue;
    }
    // No local job hangs on it: cached now, so that the search does not hold it with the rest.
    if (!selectedIs(state, workspaceID)) {
      message = kChangedWhile;
      return false;
    }
    if (!cache->SaveJobRecord(email, workspaceID, cacheKey, full.toObject())) {
      message = kNotCached;
      return false;
    }
  }
  return true;
}

// Brings the signed-in user's own local jobs in line with the fetched records and caches the
// rest. Each local job brought in line is added to `current` (local job id -> revision) to be
// marked, and its record to `standIns` instead of the cache: once marked, the local job stands for
// the record wherever a copy was read, so a copy would only be written and never read.
bool keepFetched(PortalState& state, const QList<FetchedRecord>& fetched, const QString& workspaceID,
                 QHash<QString, QString>& current, QList<FetchedRecord>& standIns, QString& message) {
  const auto cache = state.Cache();
  const QString email = state.RememberedEmail();
  const QString user = state.AuthenticatedUserID();
  const auto keep = [&](const FetchedRecord& item) {
    if (item.cached || cache->SaveJobRecord(email, workspaceID, item.cacheKey, item.record)) return true;
    message = kNotCached;
    return false;
  };
  const auto own = [&](const FetchedRecord& item) {
    return !item.localJobID.isEmpty() &&
           item.record.value(QLatin1String("created_by")).toString().trimmed().toLower() == user;
  };
  // The others first: a search that cannot cache them changes no local job.
  for (const FetchedRecord& item : fetched) {
    if (!own(item) && !keep(item)) return false;
  }
  for (const FetchedRecord& item : fetched) {
    if (!own(item)) continue;
    // A title or comment the local history refuses (too long, blank) leaves the local job as it
    // is and unmarked: the page is the portal's and still shows, from the cached record; the
    // local job follows at the record's next change.
    const bool inLine = T7NApp::UpdateHistoryJobFromPortal(state, item.localJobID, workspaceID, user,
                                                           textOf(item.record.value(QLatin1String("job_name"))),
                                                           textOf(item.record.value(QLatin1String("comments"))));
    if (inLine && !item.revision.isEmpty()) {
      current.insert(item.localJobID, item.revision);
      if (!item.cached) standIns.append(item);
    } else if (!keep(item)) {
      return false;
    }
  }
  return true;
}

// The records of local jobs whose marks could not be written are cached after all, so that the
// next search checks them by their copies rather than fetching them again. A copy that cannot be
// written costs that search the fetch.
void cacheUnmarked(PortalState& state, const QList<FetchedRecord>& standIns, const QString& workspaceID) {
  const auto cache = state.Cache();
  const QString email = state.RememberedEmail();
  for (const FetchedRecord& item : standIns) cache->SaveJobRecord(email, workspaceID, item.cacheKey, item.record);
}

// Capture id -> the portal's job id, for every record of the page.
QHash<QString, QString> portalJobsOf(const QJsonArray& records) {
  QHash<QString, QString> jobs;
  for (const QJsonValue& entry : records) {
    const ListedRecord record = listed(entry);
    jobs.insert(record.capture, record.jobID);
  }
  return jobs;
}

std::optional<HistoryPage> runSearch(PortalClient& portalClient, const T7NApp::HistoryQuery& request,
                                     const QString& workspaceID, QString& message) {
  PortalState& state = portalClient.portal();
  QVDAPIClient client = CreateAPIClient(portalClient);
  // Taken with the answer, no upload between: the jobs noted after the mark are the ones missing
  // from the portal's total.
  qint64 uploadMark = 0;
  std::optional<QJsonObject> response;
  {
    const auto uploadsWait = state.HoldJobUploadNotes();
    uploadMark = state.JobUploadMark();
    response = client.Get(pagePath(request, workspaceID), message);
  }
  if (!response) return std::nullopt;
  const auto page = pageOf(state, *response, request, workspaceID, message);
  if (!page) return std::nullopt;
  const QJsonArray records = page->value(QLatin1String("records")).toArray();
  const QHash<QString, QString> portalJobs = portalJobsOf(records);
  const QStringList captures = portalJobs.keys();
  const bool includeUnbound = state.HistoryIncludesUnboundLocalJobs();
  const QSet<QString> captureSet(captures.begin(), captures.end());
  const T7NApp::HistoryCaptureCopies local =
      T7NApp::HistoryCopiesOfCaptures(state, workspaceID, includeUnbound, captureSet);
  QList<FetchedRecord> fetched;
  QStringList leftOut;
  if (!fetchStaleRecords(state, client, records, workspaceID, local, fetched, leftOut, message)) return std::nullopt;
  if (!selectedIs(state, workspaceID)) {
    message = kChangedWhile;
    return std::nullopt;
  }
  QHash<QString, QString> current;
  QList<FetchedRecord> standIns;
  if (!keepFetched(state, fetched, workspaceID, current, standIns, message)) return std::nullopt;
  const bool onPortal = T7NApp::MarkHistoryJobsOnPortal(state, workspaceID, includeUnbound, portalJobs);
  // After the job ids: a revision is marked only on a job the portal is known to hold under it.
  if (!T7NApp::MarkHistoryJobsCurrentOnPortal(state, current) || !onPortal) cacheUnmarked(state, standIns, workspaceID);
  state.DecodeHistoryPageJobs(*page);  // here, so that the user-interface thread finds them decoded
  // The local pages that follow the portal's are counted here too, after the marks above, which
  // take the page's jobs out of them. A count that fails here is made again, and its failure
  // told, where the browser reads it.
  try {
    T7NApp::JobHistory::CountLocalOnlyAhead(state, request.criteria);
  } catch (const std::exception&) {
  }
  // The page stands without them; the message of a search that succeeded tells the user so.
  message = leftOut.join(QLatin1Char('\n'));
  return HistoryPage(*page, request.offset, request.limit, uploadMark);
}

}  // namespace

bool BeginHistorySearch(PortalClient& portalClient, const T7NApp::HistoryQuery& query, HistorySearchEnd end) {
  PortalState& state = portalClient.portal();
  if (!state.HistorySearchReady() || state.HistorySearchInProgress() || state.HistorySearchWorker()) return false;
  const QString workspaceID = state.HistoryWorkspaceID();
  if (workspaceID.isEmpty() || !sameID(query.workspaceID, workspaceID)) return false;
  try {
    T7NApp::HistoryQuery asked = query;
    asked.workspaceID = workspaceID;
    asked.offset = std::max<qint64>(0, query.offset);
    asked.limit = std::clamp<qint64>(query.limit, 1, kLargestPage);
    Initialize(portalClient);  // here, not on the worker: making the sign-in authority reads the preferences
    auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::HistorySearch, portalClient);
    worker->Job = [asked](QVDPortalWorker& self, QString& message) {
      self.HistoryPageResult = RunHistorySearch(self.Client, asked, message);
      return self.HistoryPageResult.has_value();
    };
    worker->HistorySearchEnded = std::move(end);
    state.setHistorySearchWorker(worker);
    state.setHistorySearchInProgress(true);
    worker->start();
    return true;
  } catch (const std::exception&) {
    state.setHistorySearchWorker(nullptr);
    state.setHistorySearchInProgress(false);
    return false;
  }
}

QJsonObject HistorySearchParameters(const T7NApp::HistorySearchCriteria& criteria) {
  QJsonObject parameters;
  const auto set = [&](const char* key, const QString& value) {
    if (!value.isEmpty()) parameters.insert(QLatin1String(key), value);
  };
  set("job", criteria.name);
  set("comments", criteria.comment);
  set("color", criteria.colorNames.value(0));
  set("metadata", criteria.metadata.isEmpty() ? QString() : criteria.metadata.first().second.trimmed());
  set("user_id", criteria.creator);
  if (const auto& dates = criteria.dates) {
    if (dates->end.isValid()) {
      set("from", PortalHistoryDate(dates->start));
      set("to", PortalHistoryDate(dates->end));
    } else if (dates->direction != 0) {
      set(dates->direction > 0 ? "from" : "to", PortalHistoryDate(dates->start));
    }
  }
  return parameters;
}

QString PortalHistoryDate(const std::optional<QDateTime>& moment) {
  if (!moment || !moment->isValid()) return {};
  return moment->toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).replace(
             QLatin1Char(' '), QLatin1Char('T')) +
         QLatin1Char('Z');
}

std::optional<HistoryPage> RunHistorySearch(PortalClient& portalClient, const T7NApp::HistoryQuery& query, QString& message) {
  PortalState& state = portalClient.portal();
  message.clear();
  try {
    const QString workspaceID = query.workspaceID.trimmed();
    if (!selectedIs(state, workspaceID) || !sameID(state.HistoryWorkspaceID(), workspaceID)) {
      message = kChangedBefore;
      return std::nullopt;
    }
    if (!state.Cache()) {
      message = kUnavailable;
      return std::nullopt;
    }
    return runSearch(portalClient, query, workspaceID, message);
  } catch (const std::exception& failure) {
    message = QStringLiteral("History could not be searched: ") + QString::fromUtf8(failure.what());
    return std::nullopt;
  }
}

void StopHistorySearch(PortalState& state) {
  if (auto* worker = qobject_cast<QVDPortalWorker*>(state.HistorySearchWorker())) worker->Stop();
  state.setHistorySearchWorker(nullptr);
  state.setHistorySearchInProgress(false);
}

void HistorySearchWorkerFinished(QVDPortalWorker* worker) {
  if (!worker || worker != worker->State.HistorySearchWorker()) return;
  worker->State.setHistorySearchWorker(nullptr);
  worker->State.setHistorySearchInProgress(false);
  // The records the search fetched are let go of by now; the page's decoded jobs stay.
  FreedMemory::returnSoon();
  try {
    if (const auto end = std::move(worker->HistorySearchEnded))
      end(worker->Succeeded, worker->ErrorMessage, worker->Succeeded ? worker->HistoryPageResult : std::nullopt);
  } catch (const std::exception&) {
  }
}

void setHistoryListener(PortalClient& client, HistoryListener listener) {
  client.state().historyListener = std::move(listener);
}

void NotifyPortalHistoryChanged(PortalClient& client) {
  try {
    if (const auto tell = client.state().historyListener.Changed) tell();
  } catch (const std::exception&) {
  }
}

void NotifyPortalHistorySuggestionsChanged(PortalClient& client, bool reload) {
  try {
    if (const auto tell = client.state().historyListener.SuggestionsChanged) tell(reload);
  } catch (const std::exception&) {
  }
}

}  // namespace QVDPortal
