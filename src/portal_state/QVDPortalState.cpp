// The portal state itself. Everything is read and written under the lock of the object in use.

#include "portal_state/QVDPortalState.h"

#include <atomic>
#include <deque>

#include "portal_state/QVDPortalModule.h"

namespace QVDPortal {

struct PortalState::Fields {
  QString userID;
  QString email;
  QList<std::shared_ptr<QVDWorkspace>> workspaces;
  QString selectedWorkspaceID;
  bool offline = false;
  bool shuttingDown = false;
  QStringList contentReplyWorkspaceIDs{QString(), QString(), QString()};
  std::shared_ptr<QVDCache> cache;
  qint64 syncRequests = 0;
  QString syncStatus;
  std::function<void()> syncStatusListener;
  std::function<void()> syncStarter;
  qint64 uploadMark = 0;                            // the notes made so far
  std::deque<std::pair<qint64, QString>> uploads;  // the latest notes: mark, local job id
  bool searching = false;
  std::optional<QVDPortal::HistoryValues> suggestionData;
  qint64 suggestionDataNumber = 0;
  std::optional<QJsonObject> jobManifest;
  bool jobManifestComplete = false;
  QVDPortal::Module::HeldLocalHistory localHistory;
  std::optional<QVDPortal::Module::PageJobs> pageJobs;
  QVDPortal::Module::DecodedJobs decodedJobs;
  QVDPortal::WorkspaceLibraryCalls workspaceLibraryCalls;
  bool reconciling = false;
};

namespace {

// Numbers the settings of the history values across every state object of the process, so that
// what was worked out from earlier values (of an earlier object too) never passes for later ones.
qint64 nextSuggestionDataNumber() {
  static std::atomic<qint64> number = 0;
  return ++number;
}

template <typename F>
auto withState(F f) {
  return PortalState::current().with(std::move(f));
}
using State = PortalState::Fields;

}  // namespace

PortalState::PortalState() : mFields(std::make_unique<Fields>()) {
  mFields->suggestionDataNumber = nextSuggestionDataNumber();
}
PortalState::~PortalState() = default;

QString AuthenticatedUserID() {
  return withState([](State& s) { return s.userID; });
}
QString RememberedEmail() {
  return withState([](State& s) { return s.email; });
}
void setSignedInUser(const QString& userID, const QString& email) {
  withState([&](State& s) {
    s.userID = userID.trimmed().toLower();
    s.email = email.trimmed();
  });
}

void setWorkspaces(const QList<std::shared_ptr<QVDWorkspace>>& workspaces) {
  withState([&](State& s) { s.workspaces = workspaces; });
}
QList<std::shared_ptr<QVDWorkspace>> Workspaces() {
  return withState([](State& s) { return s.workspaces; });
}
void setSelectedWorkspaceID(const QString& workspaceID) {
  withState([&](State& s) { s.selectedWorkspaceID = workspaceID; });
}
std::shared_ptr<QVDWorkspace> SelectedWorkspace() {
  return withState([](State& s) -> std::shared_ptr<QVDWorkspace> {
    if (s.selectedWorkspaceID.isEmpty()) return nullptr;
    for (const auto& workspace : s.workspaces) {
      if (workspace && workspace->ID.compare(s.selectedWorkspaceID, Qt::CaseInsensitive) == 0) return workspace;
    }
    return nullptr;
  });
}
QString DesktopPlatformName() { return QStringLiteral("windows"); }

bool UsingOfflineCache() {
  return withState([](State& s) { return s.offline; });
}
void setUsingOfflineCache(bool offline) {
  withState([&](State& s) { s.offline = offline; });
}

void setWorkspaceContentReplyIDs(const QString& settings, const QString& managedLibraries,
                                 const QString& colorLibraries) {
  withState([&](State& s) {
    s.contentReplyWorkspaceIDs = {settings.trimmed(), managedLibraries.trimmed(), colorLibraries.trimmed()};
  });
}
void setWorkspaceContentID(const QString& workspaceID) {
  setWorkspaceContentReplyIDs(workspaceID, workspaceID, workspaceID);
}
bool WorkspaceContentIsBoundTo(const QString& workspaceID) {
  const QString id = workspaceID.trimmed();
  if (id.isEmpty()) return false;
  return withState([&](State& s) {
    if (id.compare(s.selectedWorkspaceID.trimmed(), Qt::CaseInsensitive) != 0) return false;
    for (const QString& replyID : s.contentReplyWorkspaceIDs) {
      if (id.compare(replyID, Qt::CaseInsensitive) != 0) return false;
    }
    return true;
  });
}

std::shared_ptr<QVDCache> Cache() {
  return withState([](State& s) { return s.cache; });
}
void setCache(std::shared_ptr<QVDCache> cache) {
  withState([&](State& s) { s.cache = std::move(cache); });
}

void BeginContentSync() {
  std::function<void()> starter;
  const bool offline = withState([&](State& s) {
    if (s.shuttingDown) return false;
    if (!s.offline) {
      ++s.syncRequests;
      starter = s.syncStarter;
    }
    return s.offline;
  });
  if (offline) setContentSyncStatus(QStringLiteral("Working offline"));
  if (starter) starter();  // outside the lock: the loop reads this state
}
void setContentSyncStarter(std::function<void()> starter) {
  withState([&](State& s) { s.syncStarter = std::move(starter); });
}
void setContentSyncStatus(const QString& status) {
  const auto listener = withState([&](State& s) {
    s.syncStatus = status.trimmed();
    return s.syncStatusListener;
  });
  if (listener) listener();  // outside the lock: the listener reads the status
}
void setContentSyncStatusListener(std::function<void()> listener) {
  withState([&](State& s) { s.syncStatusListener = std::move(listener); });
}
bool ShuttingDown() {
  return withState([](State& s) { return s.shuttingDown; });
}
void setShuttingDown(bool shuttingDown) {
  withState([&](State& s) { s.shuttingDown = shuttingDown; });
}
qint64 ContentSyncRequestCount() {
  return withState([](State& s) { return s.syncRequests; });
}
QString ContentSyncStatus() {
  return withState([](State& s) { return s.syncStatus; });
}

void NoteJobUploaded(const QString& localJobID) {
  withState([&](State& s) {
    s.uploads.emplace_back(++s.uploadMark, localJobID.trimmed());
    if (qsizetype(s.uploads.size()) > kKeptUploadNotes) s.uploads.pop_front();
  });
}
qint64 JobUploadMark() {
  return withState([](State& s) { return s.uploadMark; });
}
QStringList JobsUploadedAfter(qint64 mark) {
  return withState([&](State& s) {
    QStringList jobs;
    for (const auto& [noted, jobID] : s.uploads) {
      if (noted > mark) jobs << jobID;
    }
    return jobs;
  });
}
std::unique_lock<std::mutex> HoldJobUploadNotes() { return std::unique_lock(PortalState::current().uploadNotes()); }
bool HistorySearchInProgress() {
  return withState([](State& s) { return s.searching; });
}
void setHistorySearchInProgress(bool running) {
  withState([&](State& s) { s.searching = running; });
}

void setHistorySuggestionData(std::optional<HistoryValues> data) {
  withState([&](State& s) {
    s.suggestionData = std::move(data);
    s.suggestionDataNumber = nextSuggestionDataNumber();
  });
}

qint64 HistorySuggestionDataNumber() {
  return withState([](State& s) { return s.suggestionDataNumber; });
}

std::optional<QJsonObject> PortalJobManifest() {
  return withState([](State& s) { return s.jobManifest; });
}
bool PortalJobManifestComplete() {
  return withState([](State& s) { return s.jobManifestComplete; });
}
void setPortalJobManifest(std::optional<QJsonObject> manifest, bool complete) {
  withState([&](State& s) {
    s.jobManifest = std::move(manifest);
    s.jobManifestComplete = complete && s.jobManifest.has_value();
  });
}

void setLocalHistory(LocalHistory history) {
  withState([&](State& s) { s.localHistory = {std::move(history), s.localHistory.generation + 1}; });
}

void setWorkspaceLibraryCalls(WorkspaceLibraryCalls calls) {
  withState([&](State& s) { s.workspaceLibraryCalls = std::move(calls); });
}

void reset() { PortalState::dropSpare(); }
const ProcessState::OnReset kResetWithTheProcess(&reset);

namespace Module {
WorkspaceLibraryCalls workspaceLibraryCalls() {
  return withState([](State& s) { return s.workspaceLibraryCalls; });
}
bool startReconciling() {
  return withState([](State& s) { return !std::exchange(s.reconciling, true); });
}
void endReconciling() {
  withState([](State& s) { s.reconciling = false; });
}
std::optional<HistoryValues> heldSuggestionData() {
  return withState([](State& s) { return s.suggestionData; });
}
HeldLocalHistory localHistory() {
  return withState([](State& s) { return s.localHistory; });
}
std::optional<PageJobs> heldPageJobs() {
  return withState([](State& s) { return s.pageJobs; });
}
void holdPageJobs(PageJobs jobs) {
  std::optional<PageJobs> replaced = std::move(jobs);
  withState([&](State& s) { std::swap(s.pageJobs, replaced); });
}  // the jobs replaced are let go outside the lock
DecodedJobs decodedJobs() {
  return withState([](State& s) { return s.decodedJobs; });
}
void keepDecodedJobs(DecodedJobs jobs) {
  withState([&](State& s) { std::swap(s.decodedJobs, jobs); });
}  // the jobs replaced are let go outside the lock
}  // namespace Module

}  // namespace QVDPortal
