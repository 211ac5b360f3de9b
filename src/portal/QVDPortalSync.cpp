// The content-sync loop: starting the general worker's jobs, the sync pass, progress, the
// workers' finish, the sync status and title, the progress window and the first-sync record.

#include "portal/QVDPortalSync.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

#include "controls/MainGUIHook.h"
#include "platform/FreedMemory.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace QVDPortal {

using Connection::portal;
using Connection::state;
using WorkTypes = QVDPortalWorker::WorkTypes;

namespace {

const QString kSynchronized = QStringLiteral("Data synchronized");
const QString kPaused = QStringLiteral("Data sync paused");
const QString kRefreshAccess = QStringLiteral("Data sync paused - Refresh access to retry");
const QString kWorkingOffline = QStringLiteral("Working offline");
// The statuses of a job at work, which the title holds for a while (see SetContentSyncStatus).
const QString kCheckingForUpdates = QStringLiteral("Checking for updates...");
const QString kSynchronizingData = QStringLiteral("Synchronizing data...");
const QString kSynchronizingConditions = QStringLiteral("Synchronizing library conditions...");

void markPortalAway();

std::function<bool(QString&)>& passForTests() {
  static std::function<bool(QString&)> pass;
  return pass;
}

void startGeneralWorker(WorkTypes work, const QString& status) {
  SetContentSyncStatus(status);
  Initialize();  // here, not on the worker: making the sign-in authority reads the preferences
  auto* worker = new QVDPortalWorker(work, portal());
  state().worker = worker;
  worker->start();
}

bool noticeOpen() { return state().syncNotice.IsOpen && state().syncNotice.IsOpen(); }

// The open window, or a new one; false when none can be shown.
bool openNotice() {
  const auto& notice = state().syncNotice;
  return noticeOpen() || (notice.Open && notice.Open());
}

// A sync cycle ends: its window goes, and the next run starts a new cycle.
void endCycle() {
  HideInitialContentSyncNotice();
  state().contentSyncCycleActive = false;
}

// A step's message counts only when it says something.
bool failed(const QString& message) { return !message.trimmed().isEmpty(); }

// Step 1 of a pass: every missing condition of every available catalogue library.
bool syncManagedLibraries(QVDAPIClient& client, QString& message) {
  for (const auto& library : ManagedLibraries()) {
    if (!library || !library->IsAvailable) continue;
    for (const QString& condition : ManagedLibraryMeasurementConditions(library.get())) {
      if (SyncManagedLibraryCondition(client, *library, condition, message)) return true;
      if (failed(message)) return false;
    }
  }
  message.clear();
  return false;
}

// A library the workspace uses offers a condition other than the workspace's own: the prefetch
// has something to build.
bool managedLibrariesOfferOtherConditions() {
  for (const auto& library : ManagedLibraries()) {
    if (library && library->IsAvailable && ManagedLibraryMeasurementConditions(library.get()).size() > 1) return true;
  }
  return false;
}

// A new run offers every item again.
void forgetLeftOutItems() {
  std::lock_guard guard(state().leftOutMutex);
  state().leftOut.clear();
  state().untold.clear();
}

// The run's left-out items: how many, and the messages of those not told yet, which count as
// told from here. After a run that went through every item, the items told are only those still
// left out, so that one mended and then spoilt again is told again.
struct LeftOutItems {
  qsizetype count = 0;
  QStringList untold;
};
LeftOutItems takeLeftOutItems(bool runComplete) {
  std::lock_guard guard(state().leftOutMutex);
  if (runComplete) state().told = state().leftOut;
  return {state().leftOut.size(), std::exchange(state().untold, QStringList())};
}

// Names the new ones to the user, once the title says how the run ended: a box per item, as a box
// has room for one item's name, reason and remedy and cuts off what goes beyond.
void tellLeftOutItems(const QStringList& untold) {
  for (const QString& item : untold) {
    T7NApp::T7NMessageBox(QStringLiteral("Not sent to the portal"),
                          item + QStringLiteral("\n\nEverything else was sent. It is offered to the portal again at "
                                                "each sync."));
  }
}

// The items the last run left out: kept until the next run offers them again.
qsizetype leftOutCount() {
  std::lock_guard guard(state().leftOutMutex);
  return state().leftOut.size();
}

QString synchronizedStatus(qsizetype leftOut) {
  if (leftOut == 0) return kSynchronized;
  return leftOut == 1 ? QStringLiteral("Data synchronized, 1 item left out")
                      : QStringLiteral("Data synchronized, %1 items left out").arg(leftOut);
}

void finishContentSync(const QVDPortalWorker& worker) {
  if (!worker.Succeeded) {
    endCycle();
    // The prefetch follows a run that went through, and its success says "Data synchronized":
    // after this one it would say so while the items left here wait.
    state().managedVariantPrefetchPending = false;
    const bool inUse = worker.ErrorMessage.trimmed().endsWith(QStringLiteral("after it is closed."));
    state().contentSyncPaused = !inUse && !worker.AccessRenewalRefused;
    SetContentSyncStatus(inUse ? QStringLiteral("Data update pending") : kPaused);
    tellLeftOutItems(takeLeftOutItems(false).untold);
    return;
  }
  if (state().reconciliationRequired) {
    try {
      ReconcilePortalLibraries();
      state().reconciliationRequired = false;
    } catch (const std::exception&) {
      // The files stay as they were and the next run's end tries again.
    }
  }
  // The list's portal colour bars follow a settled catalogue that changed, and the history
  // browser reloads once the manifest moved to another workspace.
  if (TakeWorkspaceColorBarsReady() && state().colorBarList)
    ReconcileWorkspaceColorBars(*state().colorBarList, WorkspaceColorBarManifestWorkspaceID());
  if (TakePortalHistoryChanged()) NotifyPortalHistoryChanged();
  MarkInitialContentSyncComplete();
  if (noticeOpen() && state().syncNotice.FinishProgress) state().syncNotice.FinishProgress();
  endCycle();
  const LeftOutItems leftOut = takeLeftOutItems(true);
  SetContentSyncStatus(synchronizedStatus(leftOut.count));
  if (managedLibrariesOfferOtherConditions()) state().managedVariantPrefetchPending = true;
  tellLeftOutItems(leftOut.untold);
}

void finishPrefetch(const QVDPortalWorker& worker) {
  if (worker.Succeeded && state().contentSyncDidWork) return;  // more to build: step 11 goes on
  state().managedVariantPrefetchPending = false;
  // The prefetch follows a run that went through; the items that run left out still wait.
  SetContentSyncStatus(worker.Succeeded ? synchronizedStatus(leftOutCount())
                                        : QStringLiteral("Library condition sync paused"));
}

// Each refresh from the snapshot that fails in a row lets twice as many of the probe's answers
// pass before the next one, up to a refresh every eighth answer.
void refreshFromSnapshotFailed() {
  auto& s = state();
  s.offlineRefreshFailures = std::min(s.offlineRefreshFailures + 1, 3);
  s.answersBeforeNextRefresh = (1 << s.offlineRefreshFailures) - 1;
  markPortalAway();
}

// A refresh that went through carries the refusal of a managed-library list over its bound as
// its message: the list held before stays and the rest of the content is read, so the user is
// told what is missing and what to do, once for each refusal until a list is read again.
void tellManagedLibrariesRefusal(const QString& refusal) {
  if (refusal.isEmpty()) {
    state().managedLibrariesRefusalTold.clear();
    return;
  }
  if (std::exchange(state().managedLibrariesRefusalTold, refusal) == refusal) return;
  T7NApp::T7NMessageBox(QStringLiteral("Managed libraries not updated"),
                        refusal + QStringLiteral("\n\nUntil then the managed libraries stay as they were."));
}

void finishContextRefresh(QVDPortalWorker& worker) {
  const auto signInRefused = state().offlineSignInRefused;
  if (portal().UsingOfflineCache() && signInRefused && !worker.Context.renewed && !Auth().HasSavedSignIn()) {
    // The snapshot stood in for a sign-in that the portal has now refused: it stands in no longer.
    endCycle();
    portal().setUsingOfflineCache(false);
    signInRefused(worker.ErrorMessage);
    return;
  }
  if (portal().UsingOfflineCache() && !worker.Context.renewed && !state().backgroundRefreshPending) {
    // Working from the snapshot, a renewal that failed changes nothing: the snapshot stays in
    // force as it is, the history has nothing new to show, and the portal is asked again later.
    worker.Succeeded = true;
    refreshFromSnapshotFailed();
    return;
  }
  worker.Succeeded = CompleteContextRefresh(worker.Context, worker.ErrorMessage);
  if (state().backgroundRefreshPending) return;
  state().offlineRefreshFailures = state().answersBeforeNextRefresh = 0;
  if (worker.Succeeded) {
    ApplyWorkspaceSettingsToApplication();
    NotifyPortalHistoryChanged();
    BeginContentSync();
    tellManagedLibrariesRefusal(worker.ErrorMessage);
    return;
  }
  endCycle();
  // A sync asked for meanwhile would only fail again. An outage passes by itself: the refresh
  // goes again once the portal answers; anything else asks the user to refresh access.
  state().contentSyncPending = false;
  state().contextRefreshPaused = state().portalUnavailable && !worker.AccessRenewalRefused;
  SetContentSyncStatus(state().contextRefreshPaused ? kPaused : kRefreshAccess);
  NotifyPortalHistorySuggestionsChanged(true);
}

// Steps 7 to 11 of a general job's end: its own follow-up, then whoever waits for the slot.
void finishGeneralJob(QVDPortalWorker& worker) {
  if (worker.Work == WorkTypes::ContentSync) finishContentSync(worker);
  if (worker.Work == WorkTypes::ManagedVariantPrefetch) finishPrefetch(worker);
  // A job that could not renew the sign-in pauses the sync whatever its type.
  if (worker.AccessRenewalRefused) {
    endCycle();
    state().contentSyncPaused = state().contextRefreshPaused = false;
    SetContentSyncStatus(kRefreshAccess);
  }
  if (!state().worker && state().contentSyncPending) StartContentSync();
  BeginWorkspaceSettingsSave();
  if (!state().worker && state().managedVariantPrefetchPending) BeginManagedVariantPrefetch();
}

}  // namespace

// --- Starting the general worker's jobs ------------------------------------------------------

void Connection::startBackgroundRefresh() {
  if (IsShuttingDown()) return;
  if (state().worker) {
    state().backgroundRefreshPending = true;
    return;
  }
  state().backgroundRefreshPending = false;
  state().contextRefreshPaused = false;
  state().portalUnavailable = false;
  // Made here, not on the worker: making the sign-in authority reads the preferences.
  Initialize();
  auto* worker = new QVDPortalWorker(WorkTypes::ContextRefresh, portal());
  worker->Context.previousWorkspaceID = selectedID();
  worker->Context.rememberedWorkspaceID = Connection::rememberedWorkspaceID();
  SetContentSyncStatus(kCheckingForUpdates);
  state().worker = worker;
  worker->start();
}

bool BackgroundRefreshPending() { return state().backgroundRefreshPending; }
QVDPortalWorker* GeneralWorker() { return state().worker; }

void BeginContentSync() {
  if (!portal().NoteContentSyncRequest()) return;
  // Before Initialize there is no session to sync for: the request is only counted.
  if (state().auth && !state().contentSyncHeldBack) StartContentSync();
}

void HoldContentSyncBack(bool held) { state().contentSyncHeldBack = held; }

void StartContentSync() {
  if (IsShuttingDown()) return;
  if (portal().UsingOfflineCache()) {
    // Working from the snapshot nothing else asks the portal: the program counts it as away, and
    // the probe's first answer brings the session online.
    markPortalAway();
    return;
  }
  if (state().worker) {
    state().contentSyncPending = true;
    return;
  }
  state().contentSyncPending = false;
  if (!state().contentSyncCycleActive) {
    state().contentSyncCycleActive = true;
    state().contentSyncNoticeDismissed = false;
  }
  state().contentSyncCompletedUnits = 0;
  state().contentSyncPaused = false;
  state().portalUnavailable = false;
  // The run works from its own copies of the local colour bars and its own list of jobs.
  forgetLeftOutItems();
  if (state().colorBarList) CaptureLocalColorBarsForSync(*state().colorBarList);
  BeginPortalJobRun();
  EstimateContentSyncWork(state().contentSyncEstimatedUnits, state().contentSyncEstimatedColors,
                          state().contentSyncEstimatedBytes);
  if (!InitialContentSyncComplete() ||
      ContentSyncNoticeRequired(state().contentSyncEstimatedUnits, state().contentSyncEstimatedColors,
                                state().contentSyncEstimatedBytes)) {
    ShowInitialContentSyncNotice();
  }
  startGeneralWorker(WorkTypes::ContentSync, kSynchronizingData);
}

bool ContentSyncPending() { return state().contentSyncPending; }

void BeginManagedVariantPrefetch() {
  if (IsShuttingDown() || portal().UsingOfflineCache()) return;
  state().managedVariantPrefetchPending = true;
  if (state().worker) return;
  startGeneralWorker(WorkTypes::ManagedVariantPrefetch, kSynchronizingConditions);
}

bool ManagedVariantPrefetchPending() { return state().managedVariantPrefetchPending; }

// --- The pass (general worker) ----------------------------------------------------------------

bool SyncNextManagedArtifact(PortalState& portal, QString& message) {
  message.clear();
  state().contentSyncDidWork = false;
  if (passForTests()) return passForTests()(message);
  if (!portal.Cache()) {
    message = QStringLiteral("The portal content cache is unavailable.");
    return false;
  }
  QVDAPIClient client = CreateAPIClient();
  if (syncManagedLibraries(client, message) || SyncNextWorkspaceLibrary(client, message)) {
    state().contentSyncDidWork = true;
    return true;
  }
  if (failed(message)) return false;
  // The colour-bar and job steps mark their own work.
  if (SyncNextWorkspaceColorBar(client, message)) return true;
  if (failed(message)) return false;
  if (SyncNextPortalJob(portal, client, message)) return true;
  return !failed(message);
}

void LeaveOutOfContentSync(const QString& item, const QString& message) {
  std::lock_guard guard(state().leftOutMutex);
  auto& s = state();
  if (s.leftOut.contains(item)) return;
  s.leftOut.insert(item);
  if (!s.told.contains(item)) s.untold << message.trimmed();
}

QString LeftOutMessage(const QString& kind, const QString& name, const QString& why, const QString& change) {
  // An item is often left out for the length of its name: such a name keeps its start, which the
  // user typed first, and its end, and the message stays short enough for its box.
  constexpr qsizetype kShownStart = 40, kShownEnd = 19;
  QString shown = name;
  if (name.size() > kShownStart + 1 + kShownEnd) {
    // Never half a character of a pair.
    const qsizetype start = kShownStart - (name.at(kShownStart - 1).isHighSurrogate() ? 1 : 0);
    const qsizetype end = kShownEnd - (name.at(name.size() - kShownEnd).isLowSurrogate() ? 1 : 0);
    shown = name.left(start) + QChar(0x2026) + name.right(end);
  }
  return QStringLiteral("The %1 \u201C%2\u201D was not sent to the portal. %3 %4").arg(kind, shown, why.trimmed(), change);
}

bool IsLeftOutOfContentSync(const QString& item) {
  std::lock_guard guard(state().leftOutMutex);
  return state().leftOut.contains(item);
}

bool ContentSyncPassDidWork() { return state().contentSyncDidWork; }

void setContentSyncPassForTests(std::function<bool(QString& message)> pass) { passForTests() = std::move(pass); }

// --- Progress and the workers' finish (user-interface thread) ----------------------------------

void WorkerProgress(QVDPortalWorker* worker, qint64 units) {
  if (!worker || worker != state().worker || worker->Work != WorkTypes::ContentSync) return;
  auto& s = state();
  s.contentSyncCompletedUnits = std::max(s.contentSyncCompletedUnits, units);
  if (!noticeOpen() && !s.contentSyncNoticeDismissed && s.contentSyncCompletedUnits >= 4) {
    // A run estimated small that outgrows it shows the window after all, one unit ahead.
    s.contentSyncEstimatedUnits = std::max(s.contentSyncEstimatedUnits, s.contentSyncCompletedUnits + 1);
    ShowInitialContentSyncNotice();
  }
  if (noticeOpen() && s.syncNotice.UpdateEstimatedProgress)
    s.syncNotice.UpdateEstimatedProgress(s.contentSyncCompletedUnits, s.contentSyncEstimatedUnits);
}

void WorkerFinished(QVDPortalWorker* worker) {
  if (IsShuttingDown() || !worker) return;
  // A collection of the history's values and a page of jobs decoded each free what the
  // allocator would keep for the rest of the run.
  if (worker->JobFinished) {
    worker->JobFinished(worker);
    FreedMemory::returnSoon();
    return;
  }
  if (worker->Work == WorkTypes::HistorySearch) {
    HistorySearchWorkerFinished(worker);
    FreedMemory::returnSoon();
    return;
  }
  if (state().worker == worker) state().worker.clear();
  if (worker->Work == WorkTypes::SettingsSave) Connection::finishWorkspaceSettingsSave(*worker);
  if (worker->Work == WorkTypes::ContextRefresh) finishContextRefresh(*worker);
  // A job may bring the session online, or confirm its workspace, without applying the settings.
  FollowWorkspaceSettingsRight();
  if (state().backgroundRefreshPending) {
    // The refresh takes over; its success starts the next run of the same cycle.
    Connection::startBackgroundRefresh();
    return;
  }
  finishGeneralJob(*worker);
}

// --- Estimates and the progress window ---------------------------------------------------------

bool ContentSyncNoticeRequired(qint64 units, qint64 colours, qint64 bytes) {
  return bytes >= 1'048'576 || colours >= 250 || units >= 4;
}

qint64 ContentSyncCompletedUnits() { return state().contentSyncCompletedUnits; }
qint64 ContentSyncEstimatedUnits() { return state().contentSyncEstimatedUnits; }
qint64 ContentSyncEstimatedColors() { return state().contentSyncEstimatedColors; }
qint64 ContentSyncEstimatedBytes() { return state().contentSyncEstimatedBytes; }
bool ContentSyncCycleActive() { return state().contentSyncCycleActive; }

void setSyncNotice(SyncNotice notice) { state().syncNotice = std::move(notice); }

void ShowInitialContentSyncNotice() {
  const auto& notice = state().syncNotice;
  if (!MainGUI::current() || state().contentSyncNoticeDismissed || !openNotice()) return;
  if (notice.BeginSynchronization)
    notice.BeginSynchronization(state().contentSyncEstimatedUnits, state().contentSyncEstimatedColors,
                                state().contentSyncEstimatedBytes);
}

void HideInitialContentSyncNotice() {
  if (state().syncNotice.Hide) state().syncNotice.Hide();
}

void DismissContentSyncNotice() {
  state().contentSyncNoticeDismissed = true;
  HideInitialContentSyncNotice();
}

bool ContentSyncNoticeDismissed() { return state().contentSyncNoticeDismissed; }

void BeginWorkspacePreparation(const QString& workspaceID) {
  if (InitialContentSyncComplete(workspaceID) || !MainGUI::current()) return;
  state().contentSyncCycleActive = true;
  state().contentSyncNoticeDismissed = false;
  if (openNotice() && state().syncNotice.BeginPreparation) state().syncNotice.BeginPreparation();
}

void CancelWorkspacePreparation() { endCycle(); }

// --- Status and title ----------------------------------------------------------------------------

namespace {

bool atWork(const QString& status) {
  return status == kCheckingForUpdates || status == kSynchronizingData || status == kSynchronizingConditions;
}

// A job against a near portal passes from its working status to its end in milliseconds, which
// no one sees: "Refresh access" would leave the title as it was. So the title keeps each working
// status for workingStatusShownMs at least; what the run ended with shows once that time is up
// after the last one. The status itself is never held back.
void holdInTitle(const QString& status) {
  auto& s = state();
  if (status.isEmpty()) {
    // Signed out: the title loses its status at once.
    if (s.titleHold) s.titleHold->stop();
    return;
  }
  if (!atWork(status) || Settings().workingStatusShownMs <= 0) return;
  if (!s.titleHold) {
    auto* hold = new QTimer(QCoreApplication::instance());
    hold->setSingleShot(true);
    // Telling the status again retitles with the status the run has reached meanwhile.
    QObject::connect(hold, &QTimer::timeout, hold, [] { portal().setContentSyncStatus(portal().ContentSyncStatus()); });
    s.titleHold = hold;
  }
  s.heldTitleStatus = status;
  s.titleHold->start(Settings().workingStatusShownMs);
}

}  // namespace

void SetContentSyncStatus(const QString& status) {
  auto& s = state();
  // While the portal is away the title says so; the loop's own word shows once it answers.
  if (s.portalAway && !status.trimmed().isEmpty() && status != kWorkingOffline) {
    s.statusWhileAway = status.trimmed();
    return;
  }
  if (status.trimmed().isEmpty()) s.portalAway = false;  // signed out: nothing to be away from
  holdInTitle(status.trimmed());
  portal().setContentSyncStatus(status);
}

namespace {

void probeReachability() {
  if (!state().portalAway || IsShuttingDown()) return;
  if (!state().reachabilityProbe) {
    auto* probe = new QTimer(QCoreApplication::instance());
    probe->setSingleShot(true);
    QObject::connect(probe, &QTimer::timeout, probe, [probe] {
      if (state().portalAway && !IsShuttingDown()) QVDAPIClient::Probe(probe);
    });
    state().reachabilityProbe = probe;
  }
  state().reachabilityProbe->start(Settings().reachabilityProbeMs);
}

// The portal answers again: a sync or refresh that its absence paused goes on, else the title
// shows what the loop last said. Working from the snapshot, the refresh brings the session
// online, as Refresh access would.
void portalBack() {
  auto& s = state();
  s.portalAway = false;
  if (s.reachabilityProbe) s.reachabilityProbe->stop();
  const QString status = std::exchange(s.statusWhileAway, QString());
  if (!status.isEmpty()) portal().setContentSyncStatus(status);
  if (IsShuttingDown()) return;
  if (portal().UsingOfflineCache()) {
    if (!s.worker) Connection::startBackgroundRefresh();
  } else if (s.contextRefreshPaused) {
    Connection::startBackgroundRefresh();
  } else if (s.contentSyncPaused) {
    StartContentSync();
  }
}

// The portal gave no answer, or the program works from the snapshot: the title says so and a
// probe asks again.
void markPortalAway() {
  auto& s = state();
  if (!s.portalAway) {
    s.statusWhileAway = portal().ContentSyncStatus();
    SetContentSyncStatus(kWorkingOffline);
    s.portalAway = true;
  }
  probeReachability();
}

}  // namespace

void PortalAnswered(bool answered) {
  auto& s = state();
  if (IsShuttingDown() || !s.auth) return;
  if (!answered) {
    // The portal is gone: its next answer is news, and brings a refresh at once.
    s.offlineRefreshFailures = s.answersBeforeNextRefresh = 0;
    markPortalAway();
  } else if (s.portalAway && portal().UsingOfflineCache() && s.answersBeforeNextRefresh > 0) {
    --s.answersBeforeNextRefresh;
    probeReachability();
  } else if (s.portalAway) {
    portalBack();
  }
}

bool PortalIsAway() { return state().portalAway; }

QString WindowTitle(const QString& base) {
  const QString b = base.trimmed();
  const bool held = state().titleHold && state().titleHold->isActive();
  const QString s = held ? state().heldTitleStatus : portal().ContentSyncStatus().trimmed();
  return s.isEmpty() ? b : b + QStringLiteral(" - ") + s;
}

// --- The first-sync record ------------------------------------------------------------------------

QString InitialContentSyncKey(const QString& workspaceID) {
  return QStringLiteral("qvdportal.initial-content-sync.") + Connection::accountKey() + '.' +
         workspaceID.trimmed().toLower();
}

bool InitialContentSyncComplete(const QString& workspaceID) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences || workspaceID.trimmed().isEmpty()) return true;
  return preferences->BooleanValue(InitialContentSyncKey(workspaceID));
}

bool InitialContentSyncComplete() { return InitialContentSyncComplete(Connection::selectedID()); }

void MarkInitialContentSyncComplete() {
  T7NDictionary* preferences = T7NApp::Preferences();
  const QString workspaceID = Connection::selectedID();
  if (!preferences || workspaceID.trimmed().isEmpty()) return;
  preferences->BooleanValue(InitialContentSyncKey(workspaceID), true);
  preferences->save();
}

}  // namespace QVDPortal
