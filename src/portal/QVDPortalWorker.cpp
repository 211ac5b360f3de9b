#include "portal/QVDPortalWorker.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <exception>

#include "platform/CryptoThreadState.h"
#include "portal/QVDPortalAuth.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"

namespace {
QMutex gLiveMutex;
QSet<QVDPortalWorker*>& live() {
  static QSet<QVDPortalWorker*> workers;
  return workers;
}
QString jsonText(const std::optional<QJsonObject>& object) {
  return object ? QString::fromUtf8(QJsonDocument(*object).toJson(QJsonDocument::Compact)) : QString();
}
}  // namespace

QVDPortalWorker::QVDPortalWorker(WorkTypes work, QVDPortal::PortalClient& client)
    : Work(work), Client(client), State(client.portal()) {
  connect(this, &QVDPortalWorker::UserInterfaceUpdate, this, &QVDPortalWorker::Event_UserInterfaceUpdate,
          Qt::QueuedConnection);
  // Finished work frees itself; its completion was queued before this and is handled first.
  connect(this, &QThread::finished, this, &QObject::deleteLater);
  QMutexLocker lock(&gLiveMutex);
  live().insert(this);
}

QVDPortalWorker::~QVDPortalWorker() {
  {
    QMutexLocker lock(&gLiveMutex);
    live().remove(this);
  }
  mStopped = true;
  wait();
}

void QVDPortalWorker::Stop() {
  mStopped = true;
  // Long jobs (the collection of history values) look at this between their requests.
  requestInterruption();
}

namespace {
// Stops the live workers that `of` picks and waits for their threads. A worker that ends
// meanwhile frees itself later, on the user-interface thread: the one stopping is there.
template <typename Picked>
void stopLive(Picked of) {
  QList<QVDPortalWorker*> workers;
  {
    QMutexLocker lock(&gLiveMutex);
    for (QVDPortalWorker* worker : std::as_const(live()))
      if (of(*worker)) workers << worker;
  }
  for (QVDPortalWorker* worker : workers) {
    worker->Stop();
    worker->wait();
  }
}
}  // namespace

void QVDPortalWorker::StopAll() {
  stopLive([](const QVDPortalWorker&) { return true; });
}

void QVDPortalWorker::StopAllOf(const QVDPortal::PortalClient& client) {
  stopLive([&client](const QVDPortalWorker& worker) { return &worker.Client == &client; });
}

void QVDPortalWorker::AddUserInterfaceUpdate(const QVariantMap& update) {
  if (!mStopped && !QVDPortal::IsShuttingDown(Client)) emit UserInterfaceUpdate(update);
}

bool QVDPortalWorker::runJob(QString& message) {
  if (Work == WorkTypes::PortalSignIn) {
    std::optional<QJsonObject> signIn;
    std::optional<QJsonObject> workspaces;
    const bool ok = QVDPortal::RequestSignIn(PortalEmail, PortalPassword, signIn, workspaces, message, Client.state().traffic);
    PortalPassword.clear();
    SignInResponse = jsonText(signIn);
    WorkspacesResponse = jsonText(workspaces);
    return ok;
  }
  if (Work == WorkTypes::ContextRefresh) return QVDPortal::RequestContextRefresh(Client, Context, message);
  const bool done = runSignedInJob(message);
  // A refused renewal ends the sign-in, whether it came before the work or after a request the
  // portal refused; an outage keeps it for the next attempt.
  if (!done) AccessRenewalRefused = !QVDPortal::Auth(Client).HasSavedSignIn() && !QVDPortal::IsShuttingDown(Client);
  return done;
}

bool QVDPortalWorker::runSignedInJob(QString& message) {
  if (Work == WorkTypes::ContentSync) return runContentSync(message);
  // At once while the token is still usable.
  if (!QVDPortal::Auth(Client).Refresh(message)) return false;
  if (Work == WorkTypes::ManagedVariantPrefetch) return QVDPortal::SyncNextManagedVariant(Client, message);
  if (Job) return Job(*this, message);
  message = QStringLiteral("This portal work is not available in this version.");
  return false;
}

bool QVDPortalWorker::runContentSync(QString& message) {
  // A history that never reached the portal is a backlog of thousands of uploads, one after
  // another for hours: run back to back they kept a core busy and the window slow. Resting after
  // each unit as long as it took holds the sync to about half of its own pace. The lowest
  // priority is asked for where the system honours it; Linux's normal scheduler does not.
  setPriority(QThread::LowestPriority);
  qint64 passes = 0;
  while (true) {
    QElapsedTimer unit;
    unit.start();
    if (!QVDPortal::Auth(Client).Refresh(message) || !QVDPortal::SyncNextManagedArtifact(Client, message)) return false;
    if (!QVDPortal::ContentSyncPassDidWork(Client)) return true;
    AddUserInterfaceUpdate({{"sync_units", ++passes}});
    // Between units: a worker stopped at sign-out or shutdown posts nothing more anyway.
    if (!restAfterUnit(unit.elapsed())) return true;
  }
}

bool QVDPortalWorker::restAfterUnit(qint64 unitMilliseconds) {
  // Capped so that a slow portal does not make a small run wait long; in slices so that a stop
  // (sign-out, quitting) is not held up by the rest.
  constexpr qint64 kLongestRest = 250, kSlice = 10;
  QElapsedTimer rest;
  rest.start();
  qint64 length = std::min(unitMilliseconds, kLongestRest);
  while (!mStopped && !QVDPortal::IsShuttingDown(Client)) {
    // The operator's search goes first: an upload beside it holds the portal, the upload notes
    // the search's count waits on and the history. No unit starts while one is at work, nor
    // until the longest rest after it, in which its end lists and draws the local jobs.
    if (State.HistorySearchInProgress()) {
      rest.restart();
      length = kLongestRest;
    }
    const qint64 left = length - rest.elapsed();
    if (left <= 0) return true;
    QThread::msleep(std::min(left, kSlice));
  }
  return false;
}

void QVDPortalWorker::run() {
  if (QVDPortal::IsShuttingDown(Client)) return;
  QString message;
  try {
    Succeeded = runJob(message);
  } catch (const std::exception& error) {
    Succeeded = false;
    message = QStringLiteral("The portal work could not be completed: %1").arg(QString::fromUtf8(error.what()));
  } catch (...) {
    Succeeded = false;
    message = QStringLiteral("The portal work could not be completed.");
  }
  PortalPassword.clear();
  ErrorMessage = message;
  AddUserInterfaceUpdate({{"completed", true}});
  // The portal cache is an SQLCipher database: its state in OpenSSL goes before StopAll's wait
  // returns, since the program may end right after it.
  CryptoThreadState::release();
}

void QVDPortalWorker::Event_UserInterfaceUpdate(const QVariantMap& update) {
  // A stopped worker's last updates may still arrive after its state was taken back (its owner
  // gone): they are dropped before anything reads the state.
  if (mStopped || QVDPortal::IsShuttingDown(Client)) return;
  if (Work == WorkTypes::ContentSync && update.contains("sync_units"))
    QVDPortal::WorkerProgress(Client, this, update.value("sync_units").toLongLong());
  if (JobProgress) JobProgress(this, update);
  if (!update.value("completed").toBool()) return;
  if (Work == WorkTypes::PortalSignIn) {
    emit PortalSignInFinished(this);
  } else {
    QVDPortal::WorkerFinished(Client, this);
  }
}
