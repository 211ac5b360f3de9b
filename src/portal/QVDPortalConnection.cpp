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
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "preferences/T7NDictionary.h"

namespace QVDPortal::Connection {

ContentReplies heldReplies(PortalClient& portalClient) {
  std::lock_guard guard(portalClient.state().repliesMutex);
  return portalClient.state().replies;
}
void holdReplies(PortalClient& portalClient, ContentReplies replies) {
  std::lock_guard guard(portalClient.state().repliesMutex);
  // Whom the content belongs to is read from the replies themselves, as they change.
  const auto owner = [](const std::optional<QJsonObject>& reply) {
    return reply ? reply->value("workspace_id").toString() : QString();
  };
  portalClient.portal().setWorkspaceContentReplyIDs(owner(replies.settings), owner(replies.managedLibraries),
                                       owner(replies.colorLibraries));
  portalClient.state().replies = std::move(replies);
}
void publishUser(PortalClient& portalClient) { portalClient.portal().setSignedInUser(portalClient.state().auth->UserID(), portalClient.state().auth->RememberedEmail()); }
void noteFailure(PortalClient& portalClient, const QVDAPIClient& client) {
  portalClient.state().portalUnavailable = client.LastHTTPStatusCode == 0 || client.LastHTTPStatusCode >= 500;
}
QString accountKey(PortalClient& portalClient) {
  return QString::fromLatin1(portalClient.portal().RememberedEmail().trimmed().toLower().toUtf8().toHex().toUpper());
}

bool sameID(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString selectedID(PortalClient& portalClient) {
  const auto selected = portalClient.portal().SelectedWorkspace();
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

QString rememberedWorkspaceID(PortalClient& portalClient) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  return preferences ? preferences->StringValue(SelectedWorkspaceKey(portalClient)).trimmed() : QString();
}

bool applyWorkspaceList(PortalClient& portalClient, const std::optional<QJsonObject>& reply, QString& message) {
  ApplyWorkspaces(portalClient, reply);
  if (portalClient.portal().Workspaces().isEmpty()) {
    message = kNoWorkspace;
    portalClient.state().portalUnavailable = false;
    return false;
  }
  ChoosePreferredWorkspace(portalClient);
  portalClient.state().accessValidated = false;
  portalClient.portal().setUsingOfflineCache(false);
  SaveWorkspaceSnapshot(portalClient, reply);
  return true;
}

}  // namespace QVDPortal::Connection

namespace QVDPortal {

using Connection::kNoWorkspace;
using Connection::sameID;
using Connection::selectedID;

namespace {

std::shared_ptr<QVDWorkspace> listedWorkspace(PortalClient& portalClient, const QString& id) {
  return Connection::listedIn(portalClient.portal().Workspaces(), id);
}

// Working from the offline snapshot, only the workspace whose content it holds can be opened:
// no other one can be activated without the portal.
bool selectOffline(PortalClient& portalClient, const QString& wanted, QString& message) {
  if (!sameID(wanted, selectedID(portalClient)) || !portalClient.portal().WorkspaceContentIsBoundTo(wanted)) {
    message = QStringLiteral(
        "While working offline only the workspace used last can be opened. Choose it, or connect to the portal "
        "to open another one.");
    return false;
  }
  portalClient.state().forceWorkspaceChoice = false;
  SaveSelectedWorkspace(portalClient);
  SaveWorkspaceSnapshot(portalClient, std::nullopt);
  ApplyWorkspaceSettingsToApplication(portalClient);
  return true;
}

// The library lists leave the last workspace's libraries at once, not at the end of the new
// one's first sync, and show the new one's files that this computer holds already. A failure
// leaves it to the sync's end.
void listSelectedWorkspaceLibraries(PortalClient& portalClient) {
  try {
    ReconcilePortalLibraries(portalClient);
  } catch (const std::exception&) {
    portalClient.state().reconciliationRequired = true;
  }
}

// A snapshot that is there but no longer reads is no reason to keep the user from the local
// history and libraries while the portal is away; an old one or another account's still is.
bool startOfflineWithoutSnapshot(PortalClient& portalClient) {
  const auto cache = portalClient.portal().Cache();
  if (!cache || !cache->SnapshotUnreadable()) return false;
  // Found so now, not kept aside by an earlier start, which told the user then.
  if (QFileInfo(cache->SnapshotFile()).isFile())
    portalClient.state().unreadableSnapshot = UnreadableSnapshot{cache->SnapshotFile(), cache->KeepUnreadableSnapshotAside()};
  portalClient.portal().setWorkspaces({});
  Connection::holdReplies(portalClient, {});
  portalClient.portal().setUsingOfflineCache(true);
  return true;
}

// The history values' collection is stopped with what is held of the workspace.
void stopGeneralWorker(PortalClient& portalClient) {
  if (QVDPortalWorker* worker = portalClient.state().worker) worker->Stop();
  portalClient.state().worker.clear();
}

// A renewal the quit did not wait for would still spend the saved refresh token once the portal
// answers. Its answer is saved on this thread, so events run while it is awaited; the user's
// input does not, since the program is quitting.
void awaitRenewalUnderWay(PortalClient& portalClient) {
  if (!portalClient.state().auth) return;
  const QDeadlineTimer deadline(Settings().quitWaitMs);
  while (portalClient.state().auth->RenewalUnderWay() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(10);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // the answer's save
}

// The loop forgets the run it was in: the cycle ends and the window's dismissal is forgotten.
void endSyncCycle(PortalClient& portalClient) {
  auto& s = portalClient.state();
  s.managedVariantPrefetchPending = false;
  s.contentSyncCycleActive = false;
  s.contentSyncNoticeDismissed = false;
}

}  // namespace

void Initialize(PortalClient& portalClient) {
  if (!portalClient.portal().Cache()) portalClient.portal().setCache(std::make_shared<QVDCache>());
  if (!portalClient.state().auth) {
    portalClient.state().auth = std::make_unique<QVDPortalAuth>(portalClient.portal());
    Connection::publishUser(portalClient);
    InstallWorkspaceLibraryCalls(portalClient);
    // What this computer saves for the portal to keep (a measured job, a colour bar) is sent by
    // the sync the save starts.
    portalClient.state().savesHeard = T7NApp::listenToSaves([alive = portalClient.alive()] {
      if (const auto client = alive.lock()) BeginContentSync(**client);
    });
    // Requests run on workers too; what their answers say of the portal reaches the title on
    // the user-interface thread.
    portalClient.state().answersHeard = QVDAPIClient::listenToReachability([alive = portalClient.alive()](bool answered) {
      if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [alive, answered] {
              // An answer told after the client was let go of is nobody's.
              if (const auto client = alive.lock()) PortalAnswered(**client, answered);
            },
            Qt::QueuedConnection);
    });
  }
}

void RemoveLeftoversOfEndedRuns(PortalClient& portalClient) {
  Initialize(portalClient);
  LibrarySync::removeUnsoundBuilds(*portalClient.portal().Cache());
  QVDMigrationInventory::RemoveLeftoverCopies();
}

QVDPortalAuth& Auth(PortalClient& portalClient) {
  Initialize(portalClient);
  return *portalClient.state().auth;
}

QVDAPIClient CreateAPIClient(PortalClient& portalClient) {
  const auto settings = Settings();
  QVDAPIClient client(settings.baseURL, settings.publishableKey);
  client.AccessToken = portalClient.state().auth ? portalClient.state().auth->AccessToken() : QString();
  // Only a worker renews a refused token by itself. On the user-interface thread the refusal is
  // the answer: a start falls back to the sign-in window, a library change tells the user.
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) return client;
  client.RenewAccess = [&portalClient](const QString& refusedToken, QString& message) -> std::optional<QString> {
    QVDPortalAuth& auth = Auth(portalClient);
    if (!auth.RenewRefusedAccess(refusedToken, message)) return std::nullopt;
    return auth.AccessToken();
  };
  return client;
}

bool PrepareStartup(PortalClient& portalClient, QString& message) {
  Connection::State& session = portalClient.state();
  message.clear();
  Initialize(portalClient);
  session.forceWorkspaceChoice = false;
  if (!session.auth->HasSavedSignIn()) {
    // A sign-in lost with a damaged credentials file is no first sign-in: the user is told why.
    message = Credentials::SecretsWereUnreadable()
                  ? QStringLiteral("Your saved sign-in could not be read on this computer. Sign in again.")
                  : QStringLiteral("Sign-in is required.");
    return false;
  }
  bool online = session.auth->Refresh(message);
  if (!online) session.portalUnavailable = session.auth->LastHTTPStatusCode() == 0 || session.auth->LastHTTPStatusCode() >= 500;
  Connection::publishUser(portalClient);
  if (online) online = LoadWorkspaces(portalClient, message);
  if (online) {
    if (portalClient.portal().Workspaces().size() > 1) {
      session.forceWorkspaceChoice = true;
      return true;
    }
    // A start never goes on unbound: the one workspace is activated, or the snapshot stands in.
    if (ActivateWorkspace(portalClient, selectedID(portalClient), message)) return true;
  }
  // A refusal (400, 401, 403) keeps no cached access: only an outage lets the snapshot in.
  if (!session.portalUnavailable) return false;
  QString offlineMessage = message;
  const bool restored = RestoreOfflineSnapshot(portalClient) || startOfflineWithoutSnapshot(portalClient);
  message = offlineMessage;
  return restored;
}

bool PrepareStartupFromSnapshot(PortalClient& portalClient) {
  Initialize(portalClient);
  portalClient.state().forceWorkspaceChoice = false;
  const auto cache = portalClient.portal().Cache();
  const auto snapshot = cache && portalClient.state().auth->HasSavedSignIn() ? cache->LoadSnapshot() : std::nullopt;
  if (!snapshot) return false;
  const QJsonValue listed = snapshot->value(QLatin1String("workspaces_response"));
  if (Connection::workspacesOf(listed.isObject() ? std::optional(listed.toObject()) : std::nullopt).size() != 1)
    return false;
  Connection::publishUser(portalClient);
  return RestoreOfflineSnapshot(portalClient);
}

std::optional<UnreadableSnapshot> TakeUnreadableSnapshot(PortalClient& portalClient) { return std::exchange(portalClient.state().unreadableSnapshot, std::nullopt); }

void BeginStartupBehindWindow(PortalClient& portalClient) { Connection::startBackgroundRefresh(portalClient); }

void setOfflineSignInRefusedHandler(PortalClient& portalClient, std::function<void(const QString& message)> handler) {
  portalClient.state().offlineSignInRefused = std::move(handler);
}

bool NeedsSignIn(PortalClient& portalClient) {
  Initialize(portalClient);
  if (portalClient.portal().UsingOfflineCache()) return false;
  return portalClient.state().auth->AccessToken().trimmed().isEmpty() || portalClient.portal().Workspaces().isEmpty();
}

bool WorkspaceSelectionRequired(PortalClient& portalClient) {
  // Offline without the snapshot there is nothing to choose from until the portal answers.
  if (portalClient.portal().UsingOfflineCache() && portalClient.portal().Workspaces().isEmpty()) return false;
  return portalClient.portal().Workspaces().isEmpty() || portalClient.state().forceWorkspaceChoice || !portalClient.portal().SelectedWorkspace();
}

bool ForceWorkspaceChoice(PortalClient& portalClient) { return portalClient.state().forceWorkspaceChoice; }
bool AccessValidated(PortalClient& portalClient) { return portalClient.state().accessValidated; }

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

bool CompleteSignIn(PortalClient& portalClient, const QString& email, const std::optional<QJsonObject>& signInReply,
                    const std::optional<QJsonObject>& workspacesReply, QString& message) {
  message.clear();
  Initialize(portalClient);
  const bool accepted = portalClient.state().auth->AcceptSignInResponse(signInReply, email, message);
  Connection::publishUser(portalClient);
  if (!accepted || !Connection::applyWorkspaceList(portalClient, workspacesReply, message)) return false;
  if (portalClient.portal().Workspaces().size() > 1) {
    portalClient.state().forceWorkspaceChoice = true;
    return true;
  }
  portalClient.state().forceWorkspaceChoice = false;
  return ActivateWorkspace(portalClient, selectedID(portalClient), message);
}

bool LoadWorkspaces(PortalClient& portalClient, QString& message) {
  QVDAPIClient client = CreateAPIClient(portalClient);
  const auto reply = client.Get(QStringLiteral("/v1/workspaces"), message);
  if (!reply) {
    Connection::noteFailure(portalClient, client);
    return false;
  }
  return Connection::applyWorkspaceList(portalClient, reply, message);
}

void ApplyWorkspaces(PortalClient& portalClient, const std::optional<QJsonObject>& reply) {
  portalClient.portal().setWorkspaces(Connection::workspacesOf(reply));
}

QString SelectedWorkspaceKey(PortalClient& portalClient) { return QStringLiteral("qvdportal.workspace.") + Connection::accountKey(portalClient); }

void ChoosePreferredWorkspace(PortalClient& portalClient) {
  portalClient.portal().setSelectedWorkspaceID(
      Connection::preferredWorkspaceID(portalClient.portal().Workspaces(), Connection::rememberedWorkspaceID(portalClient)));
}

void SaveSelectedWorkspace(PortalClient& portalClient) {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->StringValue(SelectedWorkspaceKey(portalClient), selectedID(portalClient));
  preferences->save();
}

bool SelectWorkspace(PortalClient& portalClient, const QString& workspaceID, QString& message) {
  message.clear();
  const QString wanted = workspaceID.trimmed();
  const QString previous = selectedID(portalClient);
  if (!listedWorkspace(portalClient, wanted)) {
    message = QStringLiteral("That workspace is no longer available.");
    return false;
  }
  if (portalClient.portal().UsingOfflineCache()) return selectOffline(portalClient, wanted, message);
  if (!ActivateWorkspace(portalClient, wanted, message)) return false;
  const bool changed = !sameID(wanted, previous);
  if (changed) {
    StopHistorySearch(portalClient.portal());
    PrepareWorkspaceVisibleState(portalClient);
    listSelectedWorkspaceLibraries(portalClient);
  }
  portalClient.state().forceWorkspaceChoice = false;
  SaveSelectedWorkspace(portalClient);
  SaveWorkspaceSnapshot(portalClient, std::nullopt);
  ApplyWorkspaceSettingsToApplication(portalClient);
  if (changed) NotifyPortalHistoryChanged(portalClient);
  return true;
}

bool ActivateWorkspace(PortalClient& portalClient, const QString& workspaceID, QString& message) {
  Connection::State& session = portalClient.state();
  message.clear();
  Initialize(portalClient);
  const QString id = workspaceID.trimmed();
  if (!session.auth->Refresh(message)) {
    session.portalUnavailable = session.auth->LastHTTPStatusCode() == 0 || session.auth->LastHTTPStatusCode() >= 500;
    Connection::publishUser(portalClient);
    return false;
  }
  session.portalUnavailable = false;
  const auto workspace = listedWorkspace(portalClient, id);
  if (!workspace) {
    message = QStringLiteral("The selected workspace is no longer available.");
    return false;
  }
  if (!IsUUID(workspace->ID)) {
    message = Connection::kIncompleteAccess;
    return false;
  }
  session.accessValidated = true;
  if (!RefreshContentMetadata(portalClient, id, message)) {
    session.accessValidated = false;
    return false;
  }
  portalClient.portal().setSelectedWorkspaceID(id);
  // A sign-in activates its workspace here alone: its local colour bars are listed from now on.
  if (RegisteredColorBars* colorBars = session.colorBarList) T7NApp::FollowColorBarOwner(colorBars->list);
  SaveContentSnapshot(portalClient);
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

void setWorkspaceViewClearer(PortalClient& portalClient, std::function<void()> clearer) { portalClient.state().workspaceViewClearer = std::move(clearer); }

void setColorBarList(PortalClient& portalClient, RegisteredColorBars* colorBars) { portalClient.state().colorBarList = colorBars; }

namespace {

// Registered at load, before any test or start-up runs, so never reset with the process state.
std::vector<void (*)(PortalState&)>& workspaceClearers() {
  static std::vector<void (*)(PortalState&)> clearers;
  return clearers;
}

void clearWhatIsHeldOfTheWorkspace(PortalState& portal) {
  for (void (*clear)(PortalState&) : workspaceClearers()) {
    try {
      clear(portal);
    } catch (const std::exception&) {
      // The others still clear theirs; what this one kept is its own to drop.
    }
  }
}

}  // namespace

OnWorkspaceLeft::OnWorkspaceLeft(void (*clear)(PortalState&)) { workspaceClearers().push_back(clear); }

void ClearWorkspaceVisibleState(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  clearWhatIsHeldOfTheWorkspace(portalClient.portal());
  Connection::discardPendingWorkspaceSettings(portalClient);
  endSyncCycle(portalClient);
  HideInitialContentSyncNotice(portalClient);
  // The portal colour bars are the workspace's; the next one's sync lists its own. The local ones
  // stay in the store, each listed only in the account and workspace it was saved in
  // (T7NApp::FollowColorBarOwner, once the next is active).
  if (RegisteredColorBars* colorBars = session.colorBarList) RemoveAllRegisteredPortalColorBars(*colorBars);
  try {
    if (session.workspaceViewClearer) session.workspaceViewClearer();
  } catch (const std::exception&) {
    // The view is left as far as it was cleared; the caller is not told.
  }
}

void PrepareWorkspaceVisibleState(PortalClient& portalClient) {
  ClearWorkspaceVisibleState(portalClient);
  // The local bars first: a portal bar uploaded from one of them is not listed beside it.
  if (RegisteredColorBars* colorBars = portalClient.state().colorBarList) {
    T7NApp::FollowColorBarOwner(colorBars->list);
    ListCachedWorkspaceColorBars(portalClient, *colorBars);
  }
}

void SignOut(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  Initialize(portalClient);
  HideInitialContentSyncNotice(portalClient);
  stopGeneralWorker(portalClient);
  RemoveAllRegisteredPortalLibraries();
  ClearWorkspaceVisibleState(portalClient);
  session.auth->SignOut();
  Connection::publishUser(portalClient);
  portalClient.portal().setWorkspaces({});
  Connection::holdReplies(portalClient, {});
  ApplyManagedLibraries(portalClient, std::nullopt);
  ClearWorkspaceColorBarManifest(portalClient);
  ClearPortalJobManifest(portalClient);
  StopHistorySearch(portalClient.portal());
  portalClient.portal().setSelectedWorkspaceID({});
  session.accessValidated = false;
  portalClient.portal().setUsingOfflineCache(false);
  session.forceWorkspaceChoice = false;
  session.backgroundRefreshPending = false;
  session.contentSyncPending = false;
  session.reconciliationRequired = false;
  session.contentSyncPaused = session.contextRefreshPaused = false;
  SetContentSyncStatus(portalClient, {});
  GA4::ClearAnalyticsContext();
  // Nobody is signed in: the account's local colour bars leave the list, kept in the store.
  if (RegisteredColorBars* colorBars = session.colorBarList) T7NApp::FollowColorBarOwner(colorBars->list);
}

void Shutdown(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  portalClient.portal().setShuttingDown(true);
  clearWhatIsHeldOfTheWorkspace(portalClient.portal());
  HideInitialContentSyncNotice(portalClient);
  session.backgroundRefreshPending = false;
  session.contentSyncPending = false;
  QVDAPIClient::AbortAll(false);
  awaitRenewalUnderWay(portalClient);
  QVDAPIClient::AbortAll();
  session.worker.clear();
  StopHistorySearch(portalClient.portal());
  QVDPortalWorker::StopAllOf(portalClient);
}

bool IsShuttingDown(PortalClient& portalClient) { return portalClient.portal().ShuttingDown(); }

// What the portal library keeps for the process beside its clients, put back for a fresh start
// (tests): each client's own state goes with it.
void resetModule() {
  QVDPortalWorker::StopAll();
  QVDAPIClient::setClosing(false);
}
const ProcessState::OnReset kResetWithTheProcess(&resetModule, ProcessState::Stage::StopWork);

}  // namespace QVDPortal
