// The portal state itself. Everything is read and written under the lock of the object in use.

#include "portal_state/QVDPortalState.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <deque>

#include "portal_state/QVDPortalModule.h"

namespace QVDPortal {

// Has no lock of its own: the code here reaches it through with(), and the getters hand out
// copies, so a caller's value stays as it was when the state changes later. What a copied shared
// pointer points to is still shared.
struct PortalState::Fields {
  QString userID;
  QString email;
  QList<std::shared_ptr<QVDWorkspace>> workspaces;
  QString selectedWorkspaceID;
  bool offline = false;
  bool shuttingDown = false;
  // In the order settings, managed libraries, colour libraries. The three start empty, which
  // equals no non-empty id, so no workspace counts as bound before the ids are set.
  QStringList contentReplyWorkspaceIDs{QString(), QString(), QString()};
  std::shared_ptr<QVDCache> cache;
  qint64 syncRequests = 0;
  QString syncStatus;
  std::function<void()> syncStatusListener;
  qint64 uploadMark = 0;                            // the notes made so far
  std::deque<std::pair<qint64, QString>> uploads;  // the latest notes: mark, local job id
  bool searching = false;
  std::optional<std::chrono::steady_clock::time_point> searchEnded;  // the latest search's end
  // Not owned: the pointer turns null by itself when the worker is destroyed, and
  // HistorySearchWorker then returns nullptr.
  QPointer<QObject> searchWorker;
  std::optional<QVDPortal::HistoryValues> suggestionData;
  QVDPortal::ValuesUploadMarks suggestionMarks;  // of the collection that gave the values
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
  // Atomic because it is shared by state objects that each have their own lock. The first number
  // given out is 1.
  static std::atomic<qint64> number = 0;
  return ++number;
}

using State = PortalState::Fields;

}  // namespace

PortalState::PortalState() : mFields(std::make_unique<Fields>()) {
  // An object without values takes a number too, so its "no values yet" differs from whatever an
  // earlier object was numbered with.
  mFields->suggestionDataNumber = nextSuggestionDataNumber();
}
PortalState::~PortalState() = default;

QString PortalState::AuthenticatedUserID() {
  return with([](State& s) { return s.userID; });
}
QString PortalState::RememberedEmail() {
  return with([](State& s) { return s.email; });
}
void PortalState::setSignedInUser(const QString& userID, const QString& email) {
  with([&](State& s) {
    // The id is lower-cased because appendPageJobs compares it with a record's creator by plain
    // equality. The e-mail address keeps its case.
    s.userID = userID.trimmed().toLower();
    s.email = email.trimmed();
  });
}

void PortalState::setWorkspaces(const QList<std::shared_ptr<QVDWorkspace>>& workspaces) {
  with([&](State& s) { s.workspaces = workspaces; });
}
QList<std::shared_ptr<QVDWorkspace>> PortalState::Workspaces() {
  return with([](State& s) { return s.workspaces; });
}
void PortalState::setSelectedWorkspaceID(const QString& workspaceID) {
  // Stored as given, without a look at the list: an id that no workspace has simply makes
  // SelectedWorkspace return nullptr.
  with([&](State& s) { s.selectedWorkspaceID = workspaceID; });
}
std::shared_ptr<QVDWorkspace> PortalState::SelectedWorkspace() {
  return with([](State& s) -> std::shared_ptr<QVDWorkspace> {
    if (s.selectedWorkspaceID.isEmpty()) return nullptr;
    // Searched afresh on each call, so an id selected before its workspace is listed starts to
    // work once setWorkspaces brings it. Null entries are skipped, and the first match wins.
    for (const auto& workspace : s.workspaces) {
      if (workspace && workspace->ID.compare(s.selectedWorkspaceID, Qt::CaseInsensitive) == 0) return workspace;
    }
    return nullptr;
  });
}
QString DesktopPlatformName() { return QStringLiteral("windows"); }

bool PortalState::UsingOfflineCache() {
  return with([](State& s) { return s.offline; });
}
void PortalState::setUsingOfflineCache(bool offline) {
  with([&](State& s) { s.offline = offline; });
}

void PortalState::setWorkspaceContentReplyIDs(const QString& settings, const QString& managedLibraries,
                                              const QString& colorLibraries) {
  with([&](State& s) {
    s.contentReplyWorkspaceIDs = {settings.trimmed(), managedLibraries.trimmed(), colorLibraries.trimmed()};
  });
}
void PortalState::setWorkspaceContentID(const QString& workspaceID) {
  setWorkspaceContentReplyIDs(workspaceID, workspaceID, workspaceID);
}
// True only when the id is the selected workspace and all three replies were for it. After the
// selection moves from A to B, B is not bound while even one reply id still says A.
bool PortalState::WorkspaceContentIsBoundTo(const QString& workspaceID) {
  const QString id = workspaceID.trimmed();
  if (id.isEmpty()) return false;
  return with([&](State& s) {
    if (id.compare(s.selectedWorkspaceID.trimmed(), Qt::CaseInsensitive) != 0) return false;
    for (const QString& replyID : s.contentReplyWorkspaceIDs) {
      if (id.compare(replyID, Qt::CaseInsensitive) != 0) return false;
    }
    return true;
  });
}

std::shared_ptr<QVDCache> PortalState::Cache() {
  return with([](State& s) { return s.cache; });
}
void PortalState::setCache(std::shared_ptr<QVDCache> cache) {
  with([&](State& s) { s.cache = std::move(cache); });
}

bool PortalState::NoteContentSyncRequest() {
  bool offline = false;
  const bool noted = with([&](State& s) {
    // Returns with the outer offline flag still false, so a request during shutdown is neither
    // counted nor reported as "Working offline".
    if (s.shuttingDown) return false;
    offline = s.offline;
    if (!offline) ++s.syncRequests;
    return !offline;
  });
  if (offline) setContentSyncStatus(QStringLiteral("Working offline"));  // outside the lock: its listener reads
  return noted;
}
void PortalState::setContentSyncStatus(const QString& status) {
  // The listener is copied in the same locked step that stores the status. One replaced by another
  // thread just afterwards may therefore still get this call, which runs on the thread that set
  // the status.
  const auto listener = with([&](State& s) {
    s.syncStatus = status.trimmed();
    return s.syncStatusListener;
  });
  if (listener) listener();  // outside the lock: the listener reads the status
}
void PortalState::setContentSyncStatusListener(std::function<void()> listener) {
  with([&](State& s) { s.syncStatusListener = std::move(listener); });
}
bool PortalState::ShuttingDown() {
  return with([](State& s) { return s.shuttingDown; });
}
void PortalState::setShuttingDown(bool shuttingDown) {
  with([&](State& s) { s.shuttingDown = shuttingDown; });
}
qint64 PortalState::ContentSyncRequestCount() {
  return with([](State& s) { return s.syncRequests; });
}
QString PortalState::ContentSyncStatus() {
  return with([](State& s) { return s.syncStatus; });
}

void PortalState::NoteJobUploaded(const QString& localJobID) {
  with([&](State& s) {
    // Marks rise by one per note and are never reused, even when old notes are dropped. A job
    // noted twice has two entries.
    s.uploads.emplace_back(++s.uploadMark, localJobID.trimmed());
    // Bounds the memory used: beyond kKeptUploadNotes the oldest note goes, and JobsUploadedAfter
    // can then no longer name it.
    if (qsizetype(s.uploads.size()) > kKeptUploadNotes) s.uploads.pop_front();
  });
}
// Take the mark before starting some work and pass it to JobsUploadedAfter later to learn what was
// uploaded meanwhile. With notes 1, 2 and 3 held, mark 2 yields only the job of note 3; a mark
// equal to the latest yields an empty list.
qint64 PortalState::JobUploadMark() {
  return with([](State& s) { return s.uploadMark; });
}
QStringList PortalState::JobsUploadedAfter(qint64 mark) {
  return with([&](State& s) {
    QStringList jobs;
    for (const auto& [noted, jobID] : s.uploads) {
      if (noted > mark) jobs << jobID;
    }
    return jobs;
  });
}
bool PortalState::HistorySearchInProgress() {
  return with([](State& s) { return s.searching; });
}
void PortalState::setHistorySearchInProgress(bool running) {
  with([&](State& s) {
    // Only the change from running to stopped sets the time, so a repeated "not running" does not
    // make the last search look more recent.
    if (s.searching && !running) s.searchEnded = std::chrono::steady_clock::now();
    s.searching = running;
  });
}
// 0 while a search runs, none when no search has ended yet, else whole milliseconds since the end,
// rounded down. The steady clock keeps the result unaffected by changes of the system time.
std::optional<qint64> PortalState::MsSinceHistorySearch() {
  return with([](State& s) -> std::optional<qint64> {
    if (s.searching) return 0;
    if (!s.searchEnded) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *s.searchEnded).count();
  });
}
QObject* PortalState::HistorySearchWorker() {
  return with([](State& s) -> QObject* { return s.searchWorker; });
}
void PortalState::setHistorySearchWorker(QObject* worker) {
  with([&](State& s) { s.searchWorker = worker; });
}

// Values, marks and number change in one locked step. Clearing the values also resets the marks,
// and the number moves on at every call, even when the new values equal the old.
void PortalState::setHistorySuggestionData(std::optional<HistoryValues> data, ValuesUploadMarks marks) {
  with([&](State& s) {
    s.suggestionMarks = data ? marks : ValuesUploadMarks{};
    s.suggestionData = std::move(data);
    s.suggestionDataNumber = nextSuggestionDataNumber();
  });
}

ValuesUploadMarks PortalState::HistoryValuesUploadMarks() {
  return with([](State& s) { return s.suggestionMarks; });
}

qint64 PortalState::HistorySuggestionDataNumber() {
  return with([](State& s) { return s.suggestionDataNumber; });
}

std::optional<QJsonObject> PortalState::PortalJobManifest() {
  return with([](State& s) { return s.jobManifest; });
}
bool PortalState::PortalJobManifestComplete() {
  return with([](State& s) { return s.jobManifestComplete; });
}
void PortalState::setPortalJobManifest(std::optional<QJsonObject> manifest, bool complete) {
  with([&](State& s) {
    s.jobManifest = std::move(manifest);
    // Tested on the stored manifest, since the parameter has been moved from. "Complete" can thus
    // never be set without a manifest, which matchingManifest relies on before it prefers this one
    // to the cache.
    s.jobManifestComplete = complete && s.jobManifest.has_value();
  });
}

void PortalState::setLocalHistory(LocalHistory history) {
  // The history replaced is let go outside the lock: its close notes the file's clean end.
  with([&](State& s) {
    // After the swap the parameter holds the old history, which is destroyed only when this method
    // returns.
    std::swap(s.localHistory.hooks, history);
    // The generation is part of the basis of the held page jobs, so jobs worked out with the
    // earlier history are told apart from those of the new one.
    ++s.localHistory.generation;
  });
}

// The caller shares ownership: the connection object lives on while the caller holds it, even if
// setLocalHistory replaces the history meanwhile.
std::shared_ptr<Sqlite::Connection> PortalState::LocalHistoryDatabase() {
  return with([](State& s) { return s.localHistory.hooks.database; });
}

void PortalState::setWorkspaceLibraryCalls(WorkspaceLibraryCalls calls) {
  with([&](State& s) { s.workspaceLibraryCalls = std::move(calls); });
}


namespace Module {
WorkspaceLibraryCalls workspaceLibraryCalls(PortalState& state) {
  return state.with([](State& s) { return s.workspaceLibraryCalls; });
}
bool startReconciling(PortalState& state) {
  // Tests and sets the flag under one lock, so of several callers at once just one gets true. That
  // one must call endReconciling on every way out, or later starts keep getting false.
  return state.with([](State& s) { return !std::exchange(s.reconciling, true); });
}
void endReconciling(PortalState& state) {
  state.with([](State& s) { s.reconciling = false; });
}
std::optional<HistoryValues> heldSuggestionData(PortalState& state) {
  return state.with([](State& s) { return s.suggestionData; });
}
HeldLocalHistory localHistory(PortalState& state) {
  // Hooks and generation are copied together, so the generation always belongs to the hooks beside
  // it, and the hooks can be called without the lock.
  return state.with([](State& s) { return s.localHistory; });
}
std::optional<PageJobs> heldPageJobs(PortalState& state) {
  return state.with([](State& s) { return s.pageJobs; });
}
void holdPageJobs(PortalState& state, PageJobs jobs) {
  std::optional<PageJobs> replaced = std::move(jobs);
  state.with([&](State& s) { std::swap(s.pageJobs, replaced); });
}  // the jobs replaced are let go outside the lock
DecodedJobs decodedJobs(PortalState& state) {
  return state.with([](State& s) { return s.decodedJobs; });
}
void keepDecodedJobs(PortalState& state, DecodedJobs jobs) {
  // Replaces the whole set instead of merging. As appendPageJobs puts in only what its own page
  // used, decoded jobs of earlier pages do not pile up.
  state.with([&](State& s) { std::swap(s.decodedJobs, jobs); });
}  // the jobs replaced are let go outside the lock
}  // namespace Module

}  // namespace QVDPortal
