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
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"

namespace QVDPortal {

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

void markPortalAway(PortalClient& portalClient);


void startGeneralWorker(PortalClient& portalClient, WorkTypes work, const QString& status) {
  SetContentSyncStatus(portalClient, status);
  Initialize(portalClient);  // here, not on the worker: making the sign-in authority reads the preferences
  auto* worker = new QVDPortalWorker(work, portalClient);
  portalClient.state().worker = worker;
  worker->start();
}

bool noticeOpen(PortalClient& portalClient) { return portalClient.state().syncNotice.IsOpen && portalClient.state().syncNotice.IsOpen(); }

// The open window, or a new one; false when none can be shown.
bool openNotice(PortalClient& portalClient) {
  const auto& notice = portalClient.state().syncNotice;
  return noticeOpen(portalClient) || (notice.Open && notice.Open());
}

// A sync cycle ends: its window goes, and the next run starts a new cycle.
void endCycle(PortalClient& portalClient) {
  HideInitialContentSyncNotice(portalClient);
  portalClient.state().contentSyncCycleActive = false;
}

// A step's message counts only when it says something.
bool failed(const QString& message) { return !message.trimmed().isEmpty(); }

// Step 1 of a pass: every missing condition of every available catalogue library.
bool syncManagedLibraries(PortalClient& portalClient, QVDAPIClient& client, QString& message) {
  for (const auto& library : ManagedLibraries(portalClient)) {
    if (!library || !library->IsAvailable) continue;
    for (const QString& condition : ManagedLibraryMeasurementConditions(library.get())) {
      if (SyncManagedLibraryCondition(portalClient, client, *library, condition, message)) return true;
      if (failed(message)) return false;
    }
  }
  message.clear();
  return false;
}

// A library the workspace uses offers a condition other than the workspace's own: the prefetch
// has something to build.
bool managedLibrariesOfferOtherConditions(PortalClient& portalClient) {
  for (const auto& library : ManagedLibraries(portalClient)) {
    if (library && library->IsAvailable && ManagedLibraryMeasurementConditions(library.get()).size() > 1) return true;
  }
  return false;
}

// A new run offers every item again.
void forgetLeftOutItems(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  std::lock_guard guard(session.leftOutMutex);
  session.leftOut.clear();
  session.untold.clear();
}

// The run's left-out items: how many, and the messages of those not told yet, which count as
// told from here. After a run that went through every item, the items told are only those still
// left out, so that one mended and then spoilt again is told again.
struct LeftOutItems {
  qsizetype count = 0;
  QStringList untold;
};
LeftOutItems takeLeftOutItems(PortalClient& portalClient, bool runComplete) {
  Connection::State& session = portalClient.state();
  std::lock_guard guard(session.leftOutMutex);
  if (runComplete) session.told = session.leftOut;
  return {session.leftOut.size(), std::exchange(session.untold, QStringList())};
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
qsizetype leftOutCount(PortalClient& portalClient) {
  std::lock_guard guard(portalClient.state().leftOutMutex);
  return portalClient.state().leftOut.size();
}

QString synchronizedStatus(qsizetype leftOut) {
  if (leftOut == 0) return kSynchronized;
  return leftOut == 1 ? QStringLiteral("Data synchronized, 1 item left out")
                      : QStringLiteral("Data synchronized, %1 items left out").arg(leftOut);
}

void finishContentSync(PortalClient& portalClient, const QVDPortalWorker& worker) {
  Connection::State& session = portalClient.state();
  if (!worker.Succeeded) {
    endCycle(portalClient);
    // The prefetch follows a run that went through, and its success says "Data synchronized":
    // after this one it would say so while the items left here wait.
    session.managedVariantPrefetchPending = false;
    const bool inUse = worker.ErrorMessage.trimmed().endsWith(QStringLiteral("after it is closed."));
    session.contentSyncPaused = !inUse && !worker.AccessRenewalRefused;
    SetContentSyncStatus(portalClient, inUse ? QStringLiteral("Data update pending") : kPaused);
    tellLeftOutItems(takeLeftOutItems(portalClient, false).untold);
    return;
  }
  if (session.reconciliationRequired) {
    try {
      ReconcilePortalLibraries(portalClient);
      session.reconciliationRequired = false;
    } catch (const std::exception&) {
      // The files stay as they were and the next run's end tries again.
    }
  }
  // The list's portal colour bars follow a settled catalogue that changed, and the history
  // browser reloads once the manifest moved to another workspace.
  if (TakeWorkspaceColorBarsReady(portalClient) && session.colorBarList)
    ReconcileWorkspaceColorBars(portalClient, *session.colorBarList, WorkspaceColorBarManifestWorkspaceID(portalClient));
  if (TakePortalHistoryChanged(portalClient)) NotifyPortalHistoryChanged(portalClient);
  MarkInitialContentSyncComplete(portalClient);
  if (noticeOpen(portalClient) && session.syncNotice.FinishProgress) session.syncNotice.FinishProgress();
  endCycle(portalClient);
  const LeftOutItems leftOut = takeLeftOutItems(portalClient, true);
  SetContentSyncStatus(portalClient, synchronizedStatus(leftOut.count));
  if (managedLibrariesOfferOtherConditions(portalClient)) session.managedVariantPrefetchPending = true;
  tellLeftOutItems(leftOut.untold);
}

void finishPrefetch(PortalClient& portalClient, const QVDPortalWorker& worker) {
  if (worker.Succeeded && portalClient.state().contentSyncDidWork) return;  // more to build: step 11 goes on
  portalClient.state().managedVariantPrefetchPending = false;
  // The prefetch follows a run that went through; the items that run left out still wait.
  SetContentSyncStatus(portalClient, worker.Succeeded ? synchronizedStatus(leftOutCount(portalClient))
                                        : QStringLiteral("Library condition sync paused"));
}

// Each refresh from the snapshot that fails in a row lets twice as many of the probe's answers
// pass before the next one, up to a refresh every eighth answer.
void refreshFromSnapshotFailed(PortalClient& portalClient) {
  auto& s = portalClient.state();
  s.offlineRefreshFailures = std::min(s.offlineRefreshFailures + 1, 3);
  s.answersBeforeNextRefresh = (1 << s.offlineRefreshFailures) - 1;
  markPortalAway(portalClient);
}

// A refresh that went through carries the refusal of a managed-library list over its bound as
// its message: the list held before stays and the rest of the content is read, so the user is
// told what is missing and what to do, once for each refusal until a list is read again.
void tellManagedLibrariesRefusal(PortalClient& portalClient, const QString& refusal) {
  if (refusal.isEmpty()) {
    portalClient.state().managedLibrariesRefusalTold.clear();
    return;
  }
  if (std::exchange(portalClient.state().managedLibrariesRefusalTold, refusal) == refusal) return;
  T7NApp::T7NMessageBox(QStringLiteral("Managed libraries not updated"),
                        refusal + QStringLiteral("\n\nUntil then the managed libraries stay as they were."));
}

void finishContextRefresh(PortalClient& portalClient, QVDPortalWorker& worker) {
  Connection::State& session = portalClient.state();
  const auto signInRefused = session.offlineSignInRefused;
  if (portalClient.portal().UsingOfflineCache() && signInRefused && !worker.Context.renewed && !Auth(portalClient).HasSavedSignIn()) {
    // The snapshot stood in for a sign-in that the portal has now refused: it stands in no longer.
    endCycle(portalClient);
    portalClient.portal().setUsingOfflineCache(false);
    signInRefused(worker.ErrorMessage);
    return;
  }
  if (portalClient.portal().UsingOfflineCache() && !worker.Context.renewed && !session.backgroundRefreshPending) {
    // Working from the snapshot, a renewal that failed changes nothing: the snapshot stays in
    // force as it is, the history has nothing new to show, and the portal is asked again later.
    worker.Succeeded = true;
    refreshFromSnapshotFailed(portalClient);
    return;
  }
  worker.Succeeded = CompleteContextRefresh(portalClient, worker.Context, worker.ErrorMessage);
  if (session.backgroundRefreshPending) return;
  session.offlineRefreshFailures = session.answersBeforeNextRefresh = 0;
  if (worker.Succeeded) {
    ApplyWorkspaceSettingsToApplication(portalClient);
    NotifyPortalHistoryChanged(portalClient);
    BeginContentSync(portalClient);
    tellManagedLibrariesRefusal(portalClient, worker.ErrorMessage);
    return;
  }
  endCycle(portalClient);
  // A sync asked for meanwhile would only fail again. An outage passes by itself: the refresh
  // goes again once the portal answers; anything else asks the user to refresh access.
  session.contentSyncPending = false;
  session.contextRefreshPaused = session.portalUnavailable && !worker.AccessRenewalRefused;
  SetContentSyncStatus(portalClient, session.contextRefreshPaused ? kPaused : kRefreshAccess);
  NotifyPortalHistorySuggestionsChanged(portalClient, true);
}

// Steps 7 to 11 of a general job's end: its own follow-up, then whoever waits for the slot.
void finishGeneralJob(PortalClient& portalClient, QVDPortalWorker& worker) {
  Connection::State& session = portalClient.state();
  if (worker.Work == WorkTypes::ContentSync) finishContentSync(portalClient, worker);
  if (worker.Work == WorkTypes::ManagedVariantPrefetch) finishPrefetch(portalClient, worker);
  // A job that could not renew the sign-in pauses the sync whatever its type.
  if (worker.AccessRenewalRefused) {
    endCycle(portalClient);
    session.contentSyncPaused = session.contextRefreshPaused = false;
    SetContentSyncStatus(portalClient, kRefreshAccess);
  }
  if (!session.worker && session.contentSyncPending) StartContentSync(portalClient);
  BeginWorkspaceSettingsSave(portalClient);
  if (!session.worker && session.managedVariantPrefetchPending) BeginManagedVariantPrefetch(portalClient);
}

}  // namespace

// --- Starting the general worker's jobs ------------------------------------------------------

void Connection::startBackgroundRefresh(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  if (IsShuttingDown(portalClient)) return;
  if (session.worker) {
    session.backgroundRefreshPending = true;
    return;
  }
  session.backgroundRefreshPending = false;
  session.contextRefreshPaused = false;
  session.portalUnavailable = false;
  // Made here, not on the worker: making the sign-in authority reads the preferences.
  Initialize(portalClient);
  auto* worker = new QVDPortalWorker(WorkTypes::ContextRefresh, portalClient);
  worker->Context.previousWorkspaceID = selectedID(portalClient);
  worker->Context.rememberedWorkspaceID = Connection::rememberedWorkspaceID(portalClient);
  SetContentSyncStatus(portalClient, kCheckingForUpdates);
  session.worker = worker;
  worker->start();
}

bool BackgroundRefreshPending(PortalClient& portalClient) { return portalClient.state().backgroundRefreshPending; }
QVDPortalWorker* GeneralWorker(PortalClient& portalClient) { return portalClient.state().worker; }

void BeginContentSync(PortalClient& portalClient) {
  if (!portalClient.portal().NoteContentSyncRequest()) return;
  // Before Initialize there is no session to sync for: the request is only counted.
  if (portalClient.state().auth && !portalClient.state().contentSyncHeldBack) StartContentSync(portalClient);
}

void HoldContentSyncBack(PortalClient& portalClient, bool held) { portalClient.state().contentSyncHeldBack = held; }

void StartContentSync(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  if (IsShuttingDown(portalClient)) return;
  if (portalClient.portal().UsingOfflineCache()) {
    // Working from the snapshot nothing else asks the portal: the program counts it as away, and
    // the probe's first answer brings the session online.
    markPortalAway(portalClient);
    return;
  }
  if (session.worker) {
    session.contentSyncPending = true;
    return;
  }
  session.contentSyncPending = false;
  if (!session.contentSyncCycleActive) {
    session.contentSyncCycleActive = true;
    session.contentSyncNoticeDismissed = false;
  }
  session.contentSyncCompletedUnits = 0;
  session.contentSyncPaused = false;
  session.portalUnavailable = false;
  // The run works from its own copies of the local colour bars and its own list of jobs.
  forgetLeftOutItems(portalClient);
  if (session.colorBarList) CaptureLocalColorBarsForSync(portalClient, *session.colorBarList);
  BeginPortalJobRun(portalClient);
  EstimateContentSyncWork(portalClient, session.contentSyncEstimatedUnits, session.contentSyncEstimatedColors,
                          session.contentSyncEstimatedBytes);
  if (!InitialContentSyncComplete(portalClient) ||
      ContentSyncNoticeRequired(session.contentSyncEstimatedUnits, session.contentSyncEstimatedColors,
                                session.contentSyncEstimatedBytes)) {
    ShowInitialContentSyncNotice(portalClient);
  }
  startGeneralWorker(portalClient, WorkTypes::ContentSync, kSynchronizingData);
}

bool ContentSyncPending(PortalClient& portalClient) { return portalClient.state().contentSyncPending; }

void BeginManagedVariantPrefetch(PortalClient& portalClient) {
  if (IsShuttingDown(portalClient) || portalClient.portal().UsingOfflineCache()) return;
  portalClient.state().managedVariantPrefetchPending = true;
  if (portalClient.state().worker) return;
  startGeneralWorker(portalClient, WorkTypes::ManagedVariantPrefetch, kSynchronizingConditions);
}

bool ManagedVariantPrefetchPending(PortalClient& portalClient) { return portalClient.state().managedVariantPrefetchPending; }

// --- The pass (general worker) ----------------------------------------------------------------

bool SyncNextManagedArtifact(PortalClient& portalClient, QString& message) {
  Connection::State& session = portalClient.state();
  PortalState& portal = portalClient.portal();
  message.clear();
  session.contentSyncDidWork = false;
  if (const auto& pass = session.passForTests) return pass(message);
  if (!portal.Cache()) {
    message = QStringLiteral("The portal content cache is unavailable.");
    return false;
  }
  QVDAPIClient client = CreateAPIClient(portalClient);
  if (syncManagedLibraries(portalClient, client, message) || SyncNextWorkspaceLibrary(portalClient, client, message)) {
    session.contentSyncDidWork = true;
    return true;
  }
  if (failed(message)) return false;
  // The colour-bar and job steps mark their own work.
  if (SyncNextWorkspaceColorBar(portalClient, client, message)) return true;
  if (failed(message)) return false;
  if (SyncNextPortalJob(portalClient, client, message)) return true;
  return !failed(message);
}

void LeaveOutOfContentSync(PortalClient& portalClient, const QString& item, const QString& message) {
  std::lock_guard guard(portalClient.state().leftOutMutex);
  auto& s = portalClient.state();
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

bool IsLeftOutOfContentSync(PortalClient& portalClient, const QString& item) {
  std::lock_guard guard(portalClient.state().leftOutMutex);
  return portalClient.state().leftOut.contains(item);
}

bool ContentSyncPassDidWork(PortalClient& portalClient) { return portalClient.state().contentSyncDidWork; }

void setContentSyncPassForTests(PortalClient& portalClient, std::function<bool(QString& message)> pass) {
  portalClient.state().passForTests = std::move(pass);
}

// --- Progress and the workers' finish (user-interface thread) ----------------------------------

void WorkerProgress(PortalClient& portalClient, QVDPortalWorker* worker, qint64 units) {
  if (!worker || worker != portalClient.state().worker || worker->Work != WorkTypes::ContentSync) return;
  auto& s = portalClient.state();
  s.contentSyncCompletedUnits = std::max(s.contentSyncCompletedUnits, units);
  if (!noticeOpen(portalClient) && !s.contentSyncNoticeDismissed && s.contentSyncCompletedUnits >= 4) {
    // A run estimated small that outgrows it shows the window after all, one unit ahead.
    s.contentSyncEstimatedUnits = std::max(s.contentSyncEstimatedUnits, s.contentSyncCompletedUnits + 1);
    ShowInitialContentSyncNotice(portalClient);
  }
  if (noticeOpen(portalClient) && s.syncNotice.UpdateEstimatedProgress)
    s.syncNotice.UpdateEstimatedProgress(s.contentSyncCompletedUnits, s.contentSyncEstimatedUnits);
}

void WorkerFinished(PortalClient& portalClient, QVDPortalWorker* worker) {
  Connection::State& session = portalClient.state();
  if (IsShuttingDown(portalClient) || !worker) return;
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
  if (session.worker == worker) session.worker.clear();
  if (worker->Work == WorkTypes::SettingsSave) Connection::finishWorkspaceSettingsSave(*worker);
  if (worker->Work == WorkTypes::ContextRefresh) finishContextRefresh(portalClient, *worker);
  // A job may bring the session online, or confirm its workspace, without applying the settings.
  FollowWorkspaceSettingsRight(portalClient);
  if (session.backgroundRefreshPending) {
    // The refresh takes over; its success starts the next run of the same cycle.
    Connection::startBackgroundRefresh(portalClient);
    return;
  }
  finishGeneralJob(portalClient, *worker);
}

// --- Estimates and the progress window ---------------------------------------------------------

bool ContentSyncNoticeRequired(qint64 units, qint64 colours, qint64 bytes) {
  return bytes >= 1'048'576 || colours >= 250 || units >= 4;
}

qint64 ContentSyncCompletedUnits(PortalClient& portalClient) { return portalClient.state().contentSyncCompletedUnits; }
qint64 ContentSyncEstimatedUnits(PortalClient& portalClient) { return portalClient.state().contentSyncEstimatedUnits; }
qint64 ContentSyncEstimatedColors(PortalClient& portalClient) { return portalClient.state().contentSyncEstimatedColors; }
qint64 ContentSyncEstimatedBytes(PortalClient& portalClient) { return portalClient.state().contentSyncEstimatedBytes; }
bool ContentSyncCycleActive(PortalClient& portalClient) { return portalClient.state().contentSyncCycleActive; }

void setSyncNotice(PortalClient& portalClient, SyncNotice notice) { portalClient.state().syncNotice = std::move(notice); }

void ShowInitialContentSyncNotice(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  const auto& notice = session.syncNotice;
  if (!MainGUI::current() || session.contentSyncNoticeDismissed || !openNotice(portalClient)) return;
  if (notice.BeginSynchronization)
    notice.BeginSynchronization(session.contentSyncEstimatedUnits, session.contentSyncEstimatedColors,
                                session.contentSyncEstimatedBytes);
}

void HideInitialContentSyncNotice(PortalClient& portalClient) {
  if (portalClient.state().syncNotice.Hide) portalClient.state().syncNotice.Hide();
}

void DismissContentSyncNotice(PortalClient& portalClient) {
  portalClient.state().contentSyncNoticeDismissed = true;
  HideInitialContentSyncNotice(portalClient);
}

bool ContentSyncNoticeDismissed(PortalClient& portalClient) { return portalClient.state().contentSyncNoticeDismissed; }

void BeginWorkspacePreparation(PortalClient& portalClient, const QString& workspaceID) {
  Connection::State& session = portalClient.state();
  if (InitialContentSyncComplete(portalClient, workspaceID) || !MainGUI::current()) return;
  session.contentSyncCycleActive = true;
  session.contentSyncNoticeDismissed = false;
  if (openNotice(portalClient) && session.syncNotice.BeginPreparation) session.syncNotice.BeginPreparation();
}

void CancelWorkspacePreparation(PortalClient& portalClient) { endCycle(portalClient); }

// --- Status and title ----------------------------------------------------------------------------

namespace {

bool atWork(const QString& status) {
  return status == kCheckingForUpdates || status == kSynchronizingData || status == kSynchronizingConditions;
}

// A job against a near portal passes from its working status to its end in milliseconds, which
// no one sees: "Refresh access" would leave the title as it was. So the title keeps each working
// status for workingStatusShownMs at least; what the run ended with shows once that time is up
// after the last one. The status itself is never held back.
void holdInTitle(PortalClient& portalClient, const QString& status) {
  auto& s = portalClient.state();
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
    PortalState* const portal = &portalClient.portal();
    QObject::connect(hold, &QTimer::timeout, hold, [portal] { portal->setContentSyncStatus(portal->ContentSyncStatus()); });
    s.titleHold = hold;
  }
  s.heldTitleStatus = status;
  s.titleHold->start(Settings().workingStatusShownMs);
}

}  // namespace

void SetContentSyncStatus(PortalClient& portalClient, const QString& status) {
  auto& s = portalClient.state();
  // While the portal is away the title says so; the loop's own word shows once it answers.
  if (s.portalAway && !status.trimmed().isEmpty() && status != kWorkingOffline) {
    s.statusWhileAway = status.trimmed();
    return;
  }
  if (status.trimmed().isEmpty()) s.portalAway = false;  // signed out: nothing to be away from
  holdInTitle(portalClient, status.trimmed());
  portalClient.portal().setContentSyncStatus(status);
}

namespace {

void probeReachability(PortalClient& portalClient) {
  if (!portalClient.state().portalAway || IsShuttingDown(portalClient)) return;
  if (!portalClient.state().reachabilityProbe) {
    auto* probe = new QTimer(QCoreApplication::instance());
    probe->setSingleShot(true);
    QObject::connect(probe, &QTimer::timeout, probe, [&portalClient, probe] {
      if (portalClient.state().portalAway && !IsShuttingDown(portalClient)) QVDAPIClient::Probe(probe, portalClient.state().traffic);
    });
    portalClient.state().reachabilityProbe = probe;
  }
  portalClient.state().reachabilityProbe->start(Settings().reachabilityProbeMs);
}

// The portal answers again: a sync or refresh that its absence paused goes on, else the title
// shows what the loop last said. Working from the snapshot, the refresh brings the session
// online, as Refresh access would.
void portalBack(PortalClient& portalClient) {
  auto& s = portalClient.state();
  s.portalAway = false;
  if (s.reachabilityProbe) s.reachabilityProbe->stop();
  const QString status = std::exchange(s.statusWhileAway, QString());
  if (!status.isEmpty()) portalClient.portal().setContentSyncStatus(status);
  if (IsShuttingDown(portalClient)) return;
  if (portalClient.portal().UsingOfflineCache()) {
    if (!s.worker) Connection::startBackgroundRefresh(portalClient);
  } else if (s.contextRefreshPaused) {
    Connection::startBackgroundRefresh(portalClient);
  } else if (s.contentSyncPaused) {
    StartContentSync(portalClient);
  }
}

// The portal gave no answer, or the program works from the snapshot: the title says so and a
// probe asks again.
void markPortalAway(PortalClient& portalClient) {
  auto& s = portalClient.state();
  if (!s.portalAway) {
    s.statusWhileAway = portalClient.portal().ContentSyncStatus();
    SetContentSyncStatus(portalClient, kWorkingOffline);
    s.portalAway = true;
  }
  probeReachability(portalClient);
}

}  // namespace

void PortalAnswered(PortalClient& portalClient, bool answered) {
  auto& s = portalClient.state();
  if (IsShuttingDown(portalClient) || !s.auth) return;
  if (!answered) {
    // The portal is gone: its next answer is news, and brings a refresh at once.
    s.offlineRefreshFailures = s.answersBeforeNextRefresh = 0;
    markPortalAway(portalClient);
  } else if (s.portalAway && portalClient.portal().UsingOfflineCache() && s.answersBeforeNextRefresh > 0) {
    --s.answersBeforeNextRefresh;
    probeReachability(portalClient);
  } else if (s.portalAway) {
    portalBack(portalClient);
  }
}

bool PortalIsAway(PortalClient& portalClient) { return portalClient.state().portalAway; }

QString WindowTitle(PortalClient& portalClient, const QString& base) {
  Connection::State& session = portalClient.state();
  const QString b = base.trimmed();
  const bool held = session.titleHold && session.titleHold->isActive();
  const QString s = held ? session.heldTitleStatus : portalClient.portal().ContentSyncStatus().trimmed();
  return s.isEmpty() ? b : b + QStringLiteral(" - ") + s;
}

// --- The first-sync record ------------------------------------------------------------------------

QString InitialContentSyncKey(PortalClient& portalClient, const QString& workspaceID) {
  return QStringLiteral("qvdportal.initial-content-sync.") + Connection::accountKey(portalClient) + '.' +
         workspaceID.trimmed().toLower();
}

bool InitialContentSyncComplete(PortalClient& portalClient, const QString& workspaceID) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences || workspaceID.trimmed().isEmpty()) return true;
  return preferences->BooleanValue(InitialContentSyncKey(portalClient, workspaceID));
}

bool InitialContentSyncComplete(PortalClient& portalClient) { return InitialContentSyncComplete(portalClient, Connection::selectedID(portalClient)); }

void MarkInitialContentSyncComplete(PortalClient& portalClient) {
  T7NDictionary* preferences = T7NApp::Preferences();
  const QString workspaceID = Connection::selectedID(portalClient);
  if (!preferences || workspaceID.trimmed().isEmpty()) return;
  preferences->BooleanValue(InitialContentSyncKey(portalClient, workspaceID), true);
  preferences->save();
}

}  // namespace QVDPortal
