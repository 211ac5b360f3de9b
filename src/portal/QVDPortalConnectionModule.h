#pragma once

#include <QJsonObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "portal/QVDPortalAuth.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalWorker.h"

// The state the module's source files share. The flags are read by workers; the held replies
// are replaced whole under the lock and read as copies.
namespace QVDPortal::Connection {

struct Replies {
  std::optional<QJsonObject> settings;
  std::optional<QJsonObject> managedLibraries;
  std::optional<QJsonObject> colorLibraries;
};

struct State {
  std::unique_ptr<QVDPortalAuth> auth;
  std::atomic<bool> forceWorkspaceChoice{false};
  std::atomic<bool> accessValidated{false};
  std::atomic<bool> reconciliationRequired{false};
  std::atomic<bool> backgroundRefreshPending{false};
  // Whether the last failed step failed for want of the portal (no reply, or 5xx), when the
  // offline snapshot may stand in.
  std::atomic<bool> portalUnavailable{false};
  std::mutex repliesMutex;
  Replies replies;
  QPointer<QVDPortalWorker> worker;
  std::function<void()> workspaceViewClearer;
  SyncNotice syncNotice;
};

State& state();
Replies heldReplies();
void holdReplies(Replies replies);
// Records whether a failed request failed for want of the portal.
void noteFailure(const QVDAPIClient& client);
// The account's part of a preference key: the remembered e-mail, trimmed and lower-cased, as
// upper-case hexadecimal of its UTF-8 bytes.
QString accountKey();

}  // namespace QVDPortal::Connection
