#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "BenchWorkPool.h"
#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

inline bool benchFail(QString& message, const char* text) {
  message = QString::fromLatin1(text);
  return false;
}

// The stand-in portal on loopback with the demo account signed in, and every folder of the
// program in a temporary home with preferences of its own. The home owns the portal state, the
// job store made with it and the portal client made with it, as the program's shell does.
class BenchPortalHome {
public:
  BenchPortalHome() = default;
  BenchPortalHome(const BenchPortalHome&) = delete;
  BenchPortalHome& operator=(const BenchPortalHome&) = delete;

  bool start(QString& message) {
    if (!mRoot.isValid()) return benchFail(message, "No home for the run.");
    Folders::setOverrideRoot(mRoot.path());
    mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
    if (!mPortal->start()) return benchFail(message, "The stand-in portal could not start.");
    mDemo = mPortal->seedDemo();
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mPortal->baseURL();
    settings.publishableKey = mPortal->publishableKey();
    QVDPortal::setSettings(settings);
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    mPreferences = std::make_unique<T7NDictionary>(path("prefs.json"), QString());
    T7NApp::setPreferences(mPreferences.get());
    std::optional<QJsonObject> signInReply, workspacesReply;
    return QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                    workspacesReply, message) &&
           QVDPortal::CompleteSignIn(mClient, PortalStandIn::kDemoEmail, signInReply, workspacesReply, message);
  }

  PortalStandIn& portal() { return *mPortal; }
  QVDPortal::PortalState& portalState() { return mPortalState; }
  T7NApp::JobStore& jobStore() { return mJobs; }
  QVDPortal::PortalClient& portalClient() { return mClient; }
  const PortalStandIn::Demo& demo() const { return mDemo; }
  QString path(const QString& name) const { return QDir(mRoot.path()).filePath(name); }

private:
  QVDPortal::PortalState mPortalState;  // made first, let go last
  QTemporaryDir mRoot;
  // Closes its history before the home it lies in goes, after the client's workers stopped.
  T7NApp::JobStore mJobs{mPortalState, HandedWorkPool::handed()};
  std::unique_ptr<PortalStandIn> mPortal;
  std::unique_ptr<T7NDictionary> mPreferences;
  PortalStandIn::Demo mDemo;
  // Made last, let go first: its workers stop before the home they write in goes.
  QVDPortal::PortalClient mClient{mPortalState};
};
