// Start-up, sign-in, workspace choice, sign-out and shut-down of the portal client.

#include "portal/QVDPortalConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>
#include <QTimeZone>
#include <vector>

#include "platform/CredentialStore.h"
#include "platform/GA4.h"
#include "platform/ProcessState.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDMigrationInventory.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "portal/QVDPortalLibraries.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace QVDPortal::Connection {

State& state() {
  static State s;
  return s;
}
PortalState& portal() {
  if (PortalState* handed = state().portal.load()) return *handed;
  ProcessState::refuseUnhanded("The portal client", "the portal state (QVDPortal::setPortalState)");
}
ContentReplies heldReplies() {
  std::lock_guard guard(state().repliesMutex);
  return state().replies;
}
void holdReplies(ContentReplies replies) {
  std::lock_guard guard(state().repliesMutex);
  // Whom the content belongs to is read from the replies themselves, as they change.
  const auto owner = [](const std::optional<QJsonObject>& reply) {
    return reply ? reply->value("workspace_id").toString() : QString();
  };
  portal().setWorkspaceContentReplyIDs(owner(replies.settings), owner(replies.managedLibraries),
                                       owner(replies.colorLibraries));
  state().replies = std::move(replies);
}
void publishUser() { portal().setSignedInUser(state().auth->UserID(), state().auth->RememberedEmail()); }
void noteFailure(const QVDAPIClient& client) {
  state().portalUnavailable = client.LastHTTPStatusCode == 0 || client.LastHTTPStatusCode >= 500;
}
QString accountKey() {
  return QString::fromLatin1(portal().RememberedEmail().trimmed().toLower().toUtf8().toHex().toUpper());
}

bool sameID(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString selectedID() {
  const auto selected = portal().SelectedWorkspace();
  return selected ? selected->ID : QString();
}

namespace {
std::shared_ptr<QVDWorkspace> listedIn(const QList<std::shared_ptr<QVDWorkspace>>& workspaces, const QString& id) {
  for (const auto& workspace : workspaces) {
    if (sameID(workspace->ID, id)) return workspace;
  }
  return nullptr;
}
}  // namespace

QList<std::shared_ptr<QVDWorkspace>> workspacesOf(const std::optional<QJsonObject>& reply) {
  QList<std::shared_ptr<QVDWorkspace>> list;
  // Elements that are not objects are skipped like invalid ones. A second entry of an id would
  // let the choice go by one record's rights while look-ups, first match first, hand out the
  // other's: the first entry stands.
  for (const QJsonValue& element : reply ? reply->value("workspaces").toArray() : QJsonArray()) {
    auto workspace = std::make_shared<QVDWorkspace>(element.toObject());
    if (workspace->IsValid() && !listedIn(list, workspace->ID)) list.append(workspace);
  }
  return list;
}

QString preferredWorkspaceID(const QList<std::shared_ptr<QVDWorkspace>>& workspaces, const QString& remembered) {
  QString first, owned, preferred;
  for (const auto& workspace : workspaces) {
    if (first.isEmpty()) first = workspace->ID;
    if (owned.isEmpty() && workspace->IsOwnedWorkspace()) owned = workspace->ID;
    if (!remembered.isEmpty() && sameID(workspace->ID, remembered)) return workspace->ID;
    if (workspace->IsDefault) preferred = workspace->ID;
  }
  return !owned.isEmpty() ? owned : !preferred.isEmpty() ? preferred : first;
}

QString rememberedWorkspaceID() {
  const T7NDictionary* preferences = T7NApp::Preferences();
  return preferences ? preferences->StringValue(SelectedWorkspaceKey()).trimmed() : QString();
}

bool applyWorkspaceList(const std::optional<QJsonObject>& reply, QString& message) {
  ApplyWorkspaces(reply);
  if (portal().Workspaces().isEmpty()) {
    message = kNoWorkspace;
    state().portalUnavailable = false;
    return false;
  }
  ChoosePreferredWorkspace();
  state().accessValidated = false;
  portal().setUsingOfflineCache(false);
  SaveWorkspaceSnapshot(reply);
  return true;
}

}  // namespace QVDPortal::Connection

namespace QVDPortal {

using Connection::kNoWorkspace;
using Connection::sameID;
using Connection::selectedID;
using Connection::portal;
using Connection::state;

namespace {

std::shared_ptr<QVDWorkspace> listedWorkspace(const QString& id) {
  return Connection::listedIn(portal().Workspaces(), id);
}

// Working from the offline snapshot, only the workspace whose content it holds can be opened:
// no other one can be activated without the portal.
bool selectOffline(const QString& wanted, QString& message) {
  if (!sameID(wanted, selectedID()) || !portal().WorkspaceContentIsBoundTo(wanted)) {
    message = QStringLiteral(
        "While working offline only the workspace used last can be opened. Choose it, or connect to the portal "
        "to open another one.");
    return false;
  }
  state().forceWorkspaceChoice = false;
  SaveSelectedWorkspace();
  SaveWorkspaceSnapshot(std::nullopt);
  ApplyWorkspaceSettingsToApplication();
  return true;
}

// The library lists leave the last workspace's libraries at once, not at the end of the new
// one's first sync, and show the new one's files that this computer holds already. A failure
// leaves it to the sync's end.
void listSelectedWorkspaceLibraries() {
  try {
    ReconcilePortalLibraries();
  } catch (const std::exception&) {
    state().reconciliationRequired = true;
  }
}

// A snapshot that is there but no longer reads is no reason to keep the user from the local
// history and libraries while the portal is away; an old one or another account's still is.
bool startOfflineWithoutSnapshot() {
  const auto cache = portal().Cache();
  if (!cache || !cache->SnapshotUnreadable()) return false;
  // Found so now, not kept aside by an earlier start, which told the user then.
  if (QFileInfo(cache->SnapshotFile()).isFile())
    state().unreadableSnapshot = UnreadableSnapshot{cache->SnapshotFile(), cache->KeepUnreadableSnapshotAside()};
  portal().setWorkspaces({});
  Connection::holdReplies({});
  portal().setUsingOfflineCache(true);
  return true;
}

void stopWorkers() {
  for (QPointer<QVDPortalWorker>* slot : {&state().worker, &state().historySuggestionWorker}) {
    if (QVDPortalWorker* worker = *slot) worker->Stop();
    slot->clear();
  }
}

// A renewal the quit did not wait for would still spend the saved refresh token once the portal
// answers. Its answer is saved on this thread, so events run while it is awaited; the user's
// input does not, since the program is quitting.
void awaitRenewalUnderWay() {
  if (!state().auth) return;
  const QDeadlineTimer deadline(Settings().quitWaitMs);
  while (state().auth->RenewalUnderWay() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(10);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // the answer's save
}

// The loop forgets the run it was in: the cycle ends and the window's dismissal is forgotten.
void endSyncCycle() {
  auto& s = state();
  s.managedVariantPrefetchPending = false;
  s.contentSyncCycleActive = false;
  s.contentSyncNoticeDismissed = false;
}

}  // namespace

void Initialize() {
  if (!portal().Cache()) portal().setCache(std::make_shared<QVDCache>());
  if (!state().auth) {
    state().auth = std::make_unique<QVDPortalAuth>();
    Connection::publishUser();
    InstallWorkspaceLibraryCalls();
    // What this computer saves for the portal to keep (a measured job, a colour bar) is sent by
    // the sync the save starts.
    T7NApp::setSaveListener(BeginContentSync);
    // Requests run on workers too; what their answers say of the portal reaches the title on
    // the user-interface thread.
    QVDAPIClient::setReachabilityListener([](bool answered) {
      if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [answered] {
              // An answer told after the state was taken back (the client let go of) is nobody's.
              if (state().portal.load()) PortalAnswered(answered);
            },
            Qt::QueuedConnection);
    });
  }
}

void RemoveLeftoversOfEndedRuns() {
  Initialize();
  LibrarySync::removeUnsoundBuilds(*portal().Cache());
  QVDMigrationInventory::RemoveLeftoverCopies();
}

QVDPortalAuth& Auth() {
  Initialize();
  return *state().auth;
}

QVDAPIClient CreateAPIClient() {
  const auto settings = Settings();
  QVDAPIClient client(settings.baseURL, settings.publishableKey);
  client.AccessToken = state().auth ? state().auth->AccessToken() : QString();
  // Only a worker renews a refused token by itself. On the user-interface thread the refusal is
  // the answer: a start falls back to the sign-in window, a library change tells the user.
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) return client;
  client.RenewAccess = [](const QString& refusedToken, QString& message) -> std::optional<QString> {
    QVDPortalAuth& auth = Auth();
    if (!auth.RenewRefusedAccess(refusedToken, message)) return std::nullopt;
    return auth.AccessToken();
  };
  return client;
}

bool PrepareStartup(QString& message) {
  message.clear();
  Initialize();
  state().forceWorkspaceChoice = false;
  if (!state().auth->HasSavedSignIn()) {
    // A sign-in lost with a damaged credentials file is no first sign-in: the user is told why.
    message = Credentials::SecretsWereUnreadable()
                  ? QStringLiteral("Your saved sign-in could not be read on this computer. Sign in again.")
                  : QStringLiteral("Sign-in is required.");
    return false;
  }
  bool online = state().auth->Refresh(message);
  if (!online) state().portalUnavailable = state().auth->LastHTTPStatusCode() == 0 || state().auth->LastHTTPStatusCode() >= 500;
  Connection::publishUser();
  if (online) online = LoadWorkspaces(message);
  if (online) {
    if (portal().Workspaces().size() > 1) {
      state().forceWorkspaceChoice = true;
      return true;
    }
    // A start never goes on unbound: the one workspace is activated, or the snapshot stands in.
    if (ActivateWorkspace(selectedID(), message)) return true;
  }
  // A refusal (400, 401, 403) keeps no cached access: only an outage lets the snapshot in.
  if (!state().portalUnavailable) return false;
  QString offlineMessage = message;
  const bool restored = RestoreOfflineSnapshot() || startOfflineWithoutSnapshot();
  message = offlineMessage;
  return restored;
}

bool PrepareStartupFromSnapshot() {
  Initialize();
  state().forceWorkspaceChoice = false;
  const auto cache = portal().Cache();
  const auto snapshot = cache && state().auth->HasSavedSignIn() ? cache->LoadSnapshot() : std::nullopt;
  if (!snapshot) return false;
  const QJsonValue listed = snapshot->value(QLatin1String("workspaces_response"));
  if (Connection::workspacesOf(listed.isObject() ? std::optional(listed.toObject()) : std::nullopt).size() != 1)
    return false;
  Connection::publishUser();
  return RestoreOfflineSnapshot();
}

std::optional<UnreadableSnapshot> TakeUnreadableSnapshot() { return std::exchange(state().unreadableSnapshot, std::nullopt); }

void BeginStartupBehindWindow() { Connection::startBackgroundRefresh(); }

void setOfflineSignInRefusedHandler(std::function<void(const QString& message)> handler) {
  state().offlineSignInRefused = std::move(handler);
}

bool NeedsSignIn() {
  Initialize();
  if (portal().UsingOfflineCache()) return false;
  return state().auth->AccessToken().trimmed().isEmpty() || portal().Workspaces().isEmpty();
}

bool WorkspaceSelectionRequired() {
  // Offline without the snapshot there is nothing to choose from until the portal answers.
  if (portal().UsingOfflineCache() && portal().Workspaces().isEmpty()) return false;
  return portal().Workspaces().isEmpty() || state().forceWorkspaceChoice || !portal().SelectedWorkspace();
}

bool ForceWorkspaceChoice() { return state().forceWorkspaceChoice; }
bool AccessValidated() { return state().accessValidated; }

bool RequestSignIn(const QString& email, const QString& password, std::optional<QJsonObject>& signInReply,
                   std::optional<QJsonObject>& workspacesReply, QString& message) {
  message.clear();
  signInReply.reset();
  workspacesReply.reset();
  const QString address = email.trimmed();
  if (address.isEmpty() || password.isEmpty()) {
    message = QStringLiteral("Enter your email address and password.");
    return false;
  }
  const auto settings = Settings();
  QVDAPIClient signIn(settings.baseURL, settings.publishableKey);
  signInReply = signIn.SignIn(address, password, message);
  if (!signInReply) return false;
  const QString token = signInReply->value("access_token").toString().trimmed();
  if (token.isEmpty()) {
    message = QStringLiteral("The sign-in response did not contain a valid session.");
    return false;
  }
  QVDAPIClient list(settings.baseURL, settings.publishableKey);
  list.AccessToken = token;
  workspacesReply = list.Get(QStringLiteral("/v1/workspaces"), message);
  return workspacesReply.has_value();
}

bool CompleteSignIn(const QString& email, const std::optional<QJsonObject>& signInReply,
                    const std::optional<QJsonObject>& workspacesReply, QString& message) {
  message.clear();
  Initialize();
  const bool accepted = state().auth->AcceptSignInResponse(signInReply, email, message);
  Connection::publishUser();
  if (!accepted || !Connection::applyWorkspaceList(workspacesReply, message)) return false;
  if (portal().Workspaces().size() > 1) {
    state().forceWorkspaceChoice = true;
    return true;
  }
  state().forceWorkspaceChoice = false;
  return ActivateWorkspace(selectedID(), message);
}

bool LoadWorkspaces(QString& message) {
  QVDAPIClient client = CreateAPIClient();
  const auto reply = client.Get(QStringLiteral("/v1/workspaces"), message);
  if (!reply) {
    Connection::noteFailure(client);
    return false;
  }
  return Connection::applyWorkspaceList(reply, message);
}

void ApplyWorkspaces(const std::optional<QJsonObject>& reply) {
  portal().setWorkspaces(Connection::workspacesOf(reply));
}

QString SelectedWorkspaceKey() { return QStringLiteral("qvdportal.workspace.") + Connection::accountKey(); }

void ChoosePreferredWorkspace() {
  portal().setSelectedWorkspaceID(
      Connection::preferredWorkspaceID(portal().Workspaces(), Connection::rememberedWorkspaceID()));
}

void SaveSelectedWorkspace() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->StringValue(SelectedWorkspaceKey(), selectedID());
  preferences->save();
}

bool SelectWorkspace(const QString& workspaceID, QString& message) {
  message.clear();
  const QString wanted = workspaceID.trimmed();
  const QString previous = selectedID();
  if (!listedWorkspace(wanted)) {
    message = QStringLiteral("That workspace is no longer available.");
    return false;
  }
  if (portal().UsingOfflineCache()) return selectOffline(wanted, message);
  if (!ActivateWorkspace(wanted, message)) return false;
  const bool changed = !sameID(wanted, previous);
  if (changed) {
    StopHistorySearch(portal());
    PrepareWorkspaceVisibleState();
    listSelectedWorkspaceLibraries();
  }
  state().forceWorkspaceChoice = false;
  SaveSelectedWorkspace();
  SaveWorkspaceSnapshot(std::nullopt);
  ApplyWorkspaceSettingsToApplication();
  if (changed) NotifyPortalHistoryChanged();
  return true;
}

bool ActivateWorkspace(const QString& workspaceID, QString& message) {
  message.clear();
  Initialize();
  const QString id = workspaceID.trimmed();
  if (!state().auth->Refresh(message)) {
    state().portalUnavailable = state().auth->LastHTTPStatusCode() == 0 || state().auth->LastHTTPStatusCode() >= 500;
    Connection::publishUser();
    return false;
  }
  state().portalUnavailable = false;
  const auto workspace = listedWorkspace(id);
  if (!workspace) {
    message = QStringLiteral("The selected workspace is no longer available.");
    return false;
  }
  if (!IsUUID(workspace->ID)) {
    message = Connection::kIncompleteAccess;
    return false;
  }
  state().accessValidated = true;
  if (!RefreshContentMetadata(id, message)) {
    state().accessValidated = false;
    return false;
  }
  portal().setSelectedWorkspaceID(id);
  // A sign-in activates its workspace here alone: its local colour bars are listed from now on.
  if (RegisteredColorBars* colorBars = state().colorBarList) T7NApp::FollowColorBarOwner(colorBars->list);
  SaveContentSnapshot();
  return true;
}

bool IsUUID(const QString& text) {
  const QString s = text.trimmed().toLower();
  if (s.size() != 36) return false;
  for (int position : {8, 13, 18, 23}) {
    if (s[position] != '-') return false;
  }
  QString digits = s;
  digits.remove('-');
  if (digits.size() != 32) return false;
  for (QChar c : digits) {
    if (!QStringLiteral("0123456789abcdef").contains(c)) return false;
  }
  return QStringLiteral("12345678").contains(digits[12]) && QStringLiteral("89ab").contains(digits[16]);
}

std::optional<QDateTime> ParseServerDateTime(const QString& text) {
  const QString s = text.trimmed();
  if (s.size() < 16) return std::nullopt;
  // Date and time are read apart and joined in UTC: read as one local time first, a time in the
  // hour a local clock skips for summer time would not exist.
  const QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
  const QTime time = QTime::fromString(s.mid(11, 5), QStringLiteral("HH:mm"));
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time, QTimeZone::utc());
}

std::optional<std::pair<QString, QString>> TakeRunSignIn() {
  auto settings = Settings();
  std::optional<std::pair<QString, QString>> signIn;
  if (IsLoopbackURL(settings.baseURL) && !settings.runEmail.trimmed().isEmpty() && !settings.runPassword.isEmpty())
    signIn = std::make_pair(settings.runEmail.trimmed(), settings.runPassword);
  settings.runEmail.clear();
  settings.runPassword.clear();
  setSettings(settings);
  return signIn;
}

void setWorkspaceViewClearer(std::function<void()> clearer) { state().workspaceViewClearer = std::move(clearer); }

void setColorBarList(RegisteredColorBars* colorBars) { state().colorBarList = colorBars; }

void setPortalState(PortalState* portal) { state().portal.store(portal); }

void setServicesPortalState(PortalState* portal) {
  setPortalState(portal);
  SpotColorLibrary::setPortalState(portal);
}

namespace {

// Registered at load, before any test or start-up runs, so never reset with the process state.
std::vector<void (*)()>& workspaceClearers() {
  static std::vector<void (*)()> clearers;
  return clearers;
}

void clearWhatIsHeldOfTheWorkspace() {
  for (void (*clear)() : workspaceClearers()) {
    try {
      clear();
    } catch (const std::exception&) {
      // The others still clear theirs; what this one kept is its own to drop.
    }
  }
}

}  // namespace

OnWorkspaceLeft::OnWorkspaceLeft(void (*clear)()) { workspaceClearers().push_back(clear); }

void ClearWorkspaceVisibleState() {
  clearWhatIsHeldOfTheWorkspace();
  Connection::discardPendingWorkspaceSettings();
  endSyncCycle();
  HideInitialContentSyncNotice();
  // The portal colour bars are the workspace's; the next one's sync lists its own. The local ones
  // stay in the store, each listed only in the account and workspace it was saved in
  // (T7NApp::FollowColorBarOwner, once the next is active).
  if (RegisteredColorBars* colorBars = state().colorBarList) RemoveAllRegisteredPortalColorBars(*colorBars);
  try {
    if (state().workspaceViewClearer) state().workspaceViewClearer();
  } catch (const std::exception&) {
    // The view is left as far as it was cleared; the caller is not told.
  }
}

void PrepareWorkspaceVisibleState() {
  ClearWorkspaceVisibleState();
  // The local bars first: a portal bar uploaded from one of them is not listed beside it.
  if (RegisteredColorBars* colorBars = state().colorBarList) {
    T7NApp::FollowColorBarOwner(colorBars->list);
    ListCachedWorkspaceColorBars(*colorBars);
  }
}

void SignOut() {
  Initialize();
  HideInitialContentSyncNotice();
  stopWorkers();
  RemoveAllRegisteredPortalLibraries();
  ClearWorkspaceVisibleState();
  state().auth->SignOut();
  Connection::publishUser();
  portal().setWorkspaces({});
  Connection::holdReplies({});
  ApplyManagedLibraries(std::nullopt);
  ClearWorkspaceColorBarManifest();
  ClearPortalJobManifest();
  StopHistorySearch(portal());
  portal().setSelectedWorkspaceID({});
  state().accessValidated = false;
  portal().setUsingOfflineCache(false);
  state().forceWorkspaceChoice = false;
  state().backgroundRefreshPending = false;
  state().contentSyncPending = false;
  state().reconciliationRequired = false;
  state().contentSyncPaused = state().contextRefreshPaused = false;
  SetContentSyncStatus({});
  GA4::ClearAnalyticsContext();
  // Nobody is signed in: the account's local colour bars leave the list, kept in the store.
  if (RegisteredColorBars* colorBars = state().colorBarList) T7NApp::FollowColorBarOwner(colorBars->list);
}

void Shutdown() {
  portal().setShuttingDown(true);
  clearWhatIsHeldOfTheWorkspace();
  HideInitialContentSyncNotice();
  state().backgroundRefreshPending = false;
  state().contentSyncPending = false;
  QVDAPIClient::AbortAll(false);
  awaitRenewalUnderWay();
  QVDAPIClient::AbortAll();
  state().worker.clear();
  state().historySuggestionWorker.clear();
  StopHistorySearch(portal());
  QVDPortalWorker::StopAll();
}

bool IsShuttingDown() { return portal().ShuttingDown(); }

void resetConnection() {
  // The state handed over is its owner's: a reset puts back what the client set in it, when one
  // is handed over (a restart within a test); without one there is nothing of it to put back.
  PortalState* const handed = state().portal.load();
  if (handed) StopHistorySearch(*handed);
  setHistoryListener({});
  QVDPortalWorker::StopAll();
  auto& s = state();
  s.auth.reset();
  s.forceWorkspaceChoice = false;
  s.accessValidated = false;
  if (handed) handed->setShuttingDown(false);
  s.reconciliationRequired = false;
  s.backgroundRefreshPending = false;
  s.portalUnavailable = false;
  s.worker.clear();
  s.historySuggestionWorker.clear();
  s.contentSyncPending = false;
  s.contentSyncHeldBack = false;
  s.contentSyncDidWork = false;
  s.contentSyncPaused = s.contextRefreshPaused = false;
  s.portalAway = false;
  s.statusWhileAway.clear();
  s.offlineRefreshFailures = s.answersBeforeNextRefresh = 0;
  if (s.reachabilityProbe) s.reachabilityProbe->stop();
  if (s.titleHold) s.titleHold->stop();
  s.heldTitleStatus.clear();
  s.unreadableSnapshot.reset();
  s.toldSettingsRight.reset();
  QVDAPIClient::setReachabilityListener({});
  {
    std::lock_guard guard(s.leftOutMutex);
    s.leftOut.clear();
    s.untold.clear();
    s.told.clear();
  }
  s.contentSyncCompletedUnits = s.contentSyncEstimatedUnits = s.contentSyncEstimatedColors =
      s.contentSyncEstimatedBytes = 0;
  endSyncCycle();
  setContentSyncPassForTests(nullptr);
  s.workspaceViewClearer = nullptr;
  s.offlineSignInRefused = nullptr;
  ClearWorkspaceColorBarManifest();
  // The list is its owner's, who makes a fresh one; it is only let go here.
  s.colorBarList = nullptr;
  s.syncNotice = {};
  Connection::discardPendingWorkspaceSettings();
  {
    std::lock_guard guard(s.reasonCodeMutex);
    s.libraryReasonCode.clear();
  }
  BeginPortalJobRun();
  QVDAPIClient::setClosing(false);
  if (handed) {
    Connection::holdReplies({});
    ClearPortalJobManifest();
    InstallWorkspaceLibraryCalls();
  } else {
    std::lock_guard guard(s.repliesMutex);
    s.replies = {};
  }
}
const ProcessState::OnReset kResetWithTheProcess(&resetConnection, ProcessState::Stage::StopWork);

}  // namespace QVDPortal
