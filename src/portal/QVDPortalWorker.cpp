#include "portal/QVDPortalWorker.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <exception>

#include "portal/QVDPortalConnection.h"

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

QVDPortalWorker::QVDPortalWorker(WorkTypes work) : Work(work) {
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

void QVDPortalWorker::Stop() { mStopped = true; }

void QVDPortalWorker::StopAll() {
  QList<QVDPortalWorker*> workers;
  {
    QMutexLocker lock(&gLiveMutex);
    workers = live().values();
  }
  for (QVDPortalWorker* worker : workers) {
    worker->Stop();
    worker->wait();
  }
}

void QVDPortalWorker::AddUserInterfaceUpdate(const QVariantMap& update) {
  if (!mStopped && !QVDPortal::IsShuttingDown()) emit UserInterfaceUpdate(update);
}

bool QVDPortalWorker::runJob(QString& message) {
  switch (Work) {
  case WorkTypes::PortalSignIn: {
    std::optional<QJsonObject> signIn;
    std::optional<QJsonObject> workspaces;
    const bool ok = QVDPortal::RequestSignIn(PortalEmail, PortalPassword, signIn, workspaces, message);
    PortalPassword.clear();
    SignInResponse = jsonText(signIn);
    WorkspacesResponse = jsonText(workspaces);
    return ok;
  }
  case WorkTypes::ContextRefresh: return QVDPortal::RequestContextRefresh(Context, message);
  default:
    if (Job) return Job(*this, message);
    message = QStringLiteral("This portal work is not available in this version.");
    return false;
  }
}

void QVDPortalWorker::run() {
  if (QVDPortal::IsShuttingDown()) return;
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
}

void QVDPortalWorker::Event_UserInterfaceUpdate(const QVariantMap& update) {
  if (QVDPortal::IsShuttingDown() || mStopped || !update.value("completed").toBool()) return;
  if (Work == WorkTypes::PortalSignIn) {
    emit PortalSignInFinished(this);
  } else {
    QVDPortal::WorkerFinished(this);
  }
}
