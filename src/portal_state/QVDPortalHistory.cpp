// Which workspace and which creators count for the history, and whether a search page and a
// local job belong together.

#include <QJsonArray>
#include <QtNumeric>
#include <QSet>

#include "portal_state/QVDPortalModule.h"

using QVDPortal::Module::sameText;
using QVDPortal::Module::userKey;

namespace QVDPortal {

// Callers test the result with isEmpty() instead of catching: no selection, content not bound to
// the selected workspace and a thrown std::exception all end in an empty string.
QString PortalState::HistoryWorkspaceID() {
  try {
    const auto workspace = SelectedWorkspace();
    if (!workspace || !WorkspaceContentIsBoundTo(workspace->ID)) return {};
    return workspace->ID;
  } catch (const std::exception&) {
    return {};
  }
}

// Stricter than HistoryWorkspaceID: it is empty while the offline cache is in use. The two creator
// getters below build on it, so the user ID and then the e-mail go empty with it.
QString PortalState::ActiveWorkspaceIDForHistory() { return UsingOfflineCache() ? QString() : HistoryWorkspaceID(); }

QString PortalState::ActiveHistoryCreatorUserID() {
  return ActiveWorkspaceIDForHistory().isEmpty() ? QString() : AuthenticatedUserID();
}

QString PortalState::ActiveHistoryCreatorEmail() {
  return ActiveHistoryCreatorUserID().isEmpty() ? QString() : RememberedEmail().trimmed();
}

bool PortalState::HistoryIncludesUnboundLocalJobs() {
  const auto workspace = SelectedWorkspace();
  return workspace && WorkspaceContentIsBoundTo(workspace->ID) && workspace->IsOwnedWorkspace();
}

// Without a selected workspace nobody's history is visible. Otherwise the workspace decides for
// the signed-in user, and both the page checks and JobRecordMatches depend on that answer.
bool PortalState::HistoryCreatorIsVisible(const QString& creatorUserID) {
  const auto workspace = SelectedWorkspace();
  return workspace && workspace->CanViewHistoryCreatedBy(AuthenticatedUserID(), creatorUserID);
}

bool PortalState::HistoryCreatorMayUpload(const QString& creatorUserID) {
  const auto workspace = SelectedWorkspace();
  const QString user = AuthenticatedUserID();
  if (!workspace || user.isEmpty()) return false;
  // The creator is normalised but the signed-in ID is compared as it comes, so " U1 " matches a
  // user "u1". A blank creator means nobody is recorded, which is accepted only in an owned
  // workspace.
  const QString creator = creatorUserID.trimmed().toLower();
  return creator.isEmpty() ? workspace->IsOwnedWorkspace() : creator == user;
}

bool PortalState::HistorySearchReady() { return !HistoryWorkspaceID().isEmpty() && Cache() && !UsingOfflineCache(); }

HistoryPaging PortalState::HistorySearchPaging(const std::optional<HistoryPage>& page) {
  // The page is checked again here, so a page kept from another workspace gives default paging
  // instead of stale numbers. The total read below has already passed as non-negative.
  const HistoryPage* held = Module::matchingPage(*this, page, HistoryWorkspaceID());
  if (!held) return {};
  return {held->offset(), held->limit(), held->json().value(QLatin1String("total")).toInteger(0)};
}

namespace Module {

// The pointer leads into the caller's optional: it must not outlive that object or a new value
// assigned to it. Each call walks all records of the page until one fails, so keep the result
// rather than asking again per job.
const HistoryPage* matchingPage(PortalState& state, const std::optional<HistoryPage>& page,
                                const QString& workspaceID) {
  return page && state.HistorySearchPageMatches(page->json(), workspaceID) ? &*page : nullptr;
}

bool listedJobFits(PortalState& state, const QJsonValue& entry, const QString& workspaceID, QSet<QString>& seenJobs) {
  if (!entry.isObject()) return false;
  const QJsonObject record = entry.toObject();
  if (!sameText(record.value(QLatin1String("workspace_id")).toString(), workspaceID)) return false;
  if (userKey(record.value(QLatin1String("record_kind"))) != QLatin1String("job")) return false;
  if (JobRecordSourcePlatform(record).isEmpty()) return false;
  const QString jobKey = userKey(record.value(QLatin1String("job_id")));
  if (jobKey.isEmpty()) return false;
  if (JobCaptureID(record.value(QLatin1String("capture_id")).toString()).isEmpty()) return false;
  if (seenJobs.contains(jobKey)) return false;
  // The ID is entered before the creator and patch checks, so an entry that fails those still
  // leaves its ID in the set. Both callers give up at the first failure and drop the set.
  seenJobs.insert(jobKey);
  const QString creator = userKey(record.value(QLatin1String("created_by")));
  if (creator.isEmpty() || !state.HistoryCreatorIsVisible(creator)) return false;
  const QJsonValue summary = record.value(QLatin1String("summary_snapshot"));
  // A missing or non-integer patch_count reads as 0 and fails, so a job without patches is not
  // accepted.
  return summary.isObject() && summary.toObject().value(QLatin1String("patch_count")).toInteger(0) >= 1;
}

}  // namespace Module

// One unfit record rejects the whole page; records are not filtered out singly.
bool PortalState::HistorySearchPageMatches(const QJsonValue& pageValue, const QString& workspaceID) {
  if (!pageValue.isObject()) return false;
  const QJsonObject page = pageValue.toObject();
  if (!sameText(page.value(QLatin1String("workspace_id")).toString(), workspaceID)) return false;
  const QJsonValue records = page.value(QLatin1String("records"));
  if (!records.isArray()) return false;
  // The fallbacks are values the range check refuses, so a missing offset, total or limit fails
  // just like a negative one.
  const qint64 offset = page.value(QLatin1String("offset")).toInteger(-1);
  const qint64 total = page.value(QLatin1String("total")).toInteger(-1);
  const qint64 limit = page.value(QLatin1String("limit")).toInteger(0);
  if (offset < 0 || total < 0 || limit < 1) return false;
  const QJsonArray list = records.toArray();
  // The page's end must lie within the total; a page whose end is past 64 bits is no page.
  qint64 end = 0;
  // With offset 50 and total 70, 20 records end at 70 and pass, while 25 end at 75 and fail. The
  // overflow test must come first because it also fills in end. An empty page skips this, even
  // with an offset beyond the total.
  if (!list.isEmpty() && (qAddOverflow(offset, qint64(list.size()), &end) || total < end)) return false;
  QSet<QString> seenJobs;
  for (const QJsonValue& entry : list) {
    if (!Module::listedJobFits(*this, entry, workspaceID, seenJobs)) return false;
  }
  return true;
}

// Validates the page once and keeps what the test needs, so that asking about many jobs does not
// walk the page's records again for each one.
HistorySearchLocalJobTest::HistorySearchLocalJobTest(PortalState& state, const std::optional<HistoryPage>& page) {
  try {
    mWorkspaceID = state.HistoryWorkspaceID();
    const HistoryPage* held = Module::matchingPage(state, page, mWorkspaceID);
    if (!held) return;
    mPageCaptures = held->captures();
    mFirstPage = held->offset() == 0;
    mCache = state.Cache();
    mEmail = state.RememberedEmail();
    mPageHeld = true;
  } catch (const std::exception&) {
    mPageHeld = false;  // any failure lets every job through
  }
}

bool HistorySearchLocalJobTest::operator()(const QString& jobID) const {
  try {
    if (!mPageHeld) return true;
    const QString captureID = JobCaptureID(jobID);
    // True means the job may be listed. An ID with no capture form, a capture on this page or a
    // missing cache gives no ground for holding the job back.
    if (captureID.isEmpty() || mPageCaptures.contains(captureID) || !mCache) return true;
    const QJsonValue cached = mCache->LoadJobRecord(mEmail, mWorkspaceID, jobID.trimmed());
    // A job the portal has never seen is listed with the first page only.
    if (!cached.isObject()) return mFirstPage;
    const QJsonObject record = cached.toObject();
    // A cached record of another workspace, or below of another capture, says nothing about this
    // job, so the job is let through.
    if (record.value(QLatin1String("workspace_id")).toString().trimmed().compare(mWorkspaceID, Qt::CaseInsensitive) != 0)
      return true;
    if (JobCaptureID(record.value(QLatin1String("capture_id")).toString()) != captureID) return true;
    // The capture is known not to be on this page. A cached record with a portal job ID therefore
    // shows that the portal has the job elsewhere, and the local one is held back; without such an
    // ID it is listed.
    return record.value(QLatin1String("job_id")).toString().trimmed().isEmpty();
  } catch (const std::exception&) {
    return true;
  }
}

// nullopt means that no page fits the workspace; an empty set means a fitting page without
// captures. Callers must keep the two apart.
std::optional<QSet<QString>> PortalState::HistorySearchPageCaptures(const std::optional<HistoryPage>& page) {
  try {
    const HistoryPage* held = Module::matchingPage(*this, page, HistoryWorkspaceID());
    if (!held) return std::nullopt;
    return held->captures();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Checks the whole page for a single answer. For a run of jobs, build one
// HistorySearchLocalJobTest and call it repeatedly.
bool PortalState::HistorySearchAllowsLocalJob(const std::optional<HistoryPage>& page, const QString& jobID) {
  return HistorySearchLocalJobTest(*this, page)(jobID);
}

QStringList PortalState::JobsUploadedSincePage(const std::optional<HistoryPage>& page) {
  try {
    const HistoryPage* held = Module::matchingPage(*this, page, HistoryWorkspaceID());
    if (!held) return {};
    const QSet<QString> pageCaptures = held->captures();
    // A job the portal took while the page was on its way may be on it already.
    QStringList jobs;
    for (const QString& jobID : JobsUploadedAfter(held->uploadMark())) {
      // Comparison goes by capture ID, so differently written forms of one job ID match the page.
      // Repeated IDs keep their first place in the list.
      if (!pageCaptures.contains(JobCaptureID(jobID)) && !jobs.contains(jobID)) jobs << jobID;
    }
    return jobs;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace QVDPortal
