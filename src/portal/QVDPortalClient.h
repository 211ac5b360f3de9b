#pragma once

#include "portal/PortalClient.h"

#include <QString>
#include <functional>
#include <memory>

#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalConnection.h"
#include "portal_state/QVDPortal.h"

class QThreadPool;
class QWidget;

namespace QVDPortal {

// The client's one inventory, re-read on every call against the colour bars listed.
std::shared_ptr<QVDMigrationInventory> MigrationInventory(PortalClient& client, const T7NApp::ColorBarRegistry& colorBars);
// Reads the earlier version's files for that inventory on a worker of the pool: opening each
// legacy database costs a key derivation, which start-up must not wait for. The next
// MigrationInventory call waits for the scan if it still runs, then reuses what it read.
void BeginMigrationScan(PortalClient& client, QThreadPool& pool);

}  // namespace QVDPortal

// The portal sign-in window, as start-up asks for it.
namespace WinPortalLogin {

// The sign-in window: shows the message, runs modally over the parent (or none) for the client
// that asks and answers whether sign-in and a workspace choice were completed. The portal's
// sign-in window installs itself here, once for the program: it holds no client, so that each
// client signs in to its own session.
using SignInWindow = std::function<bool(QVDPortal::PortalClient& client, const QString& message, QWidget* parent)>;
void setSignInWindow(SignInWindow window);

// True at once when neither a sign-in nor a workspace choice is needed; otherwise the answer of
// the sign-in window. Without one installed, the gate cannot be passed: it says so on the
// standard error stream in one line and answers false.
bool AuthenticatePortal(QVDPortal::PortalClient& client, const QString& message, QWidget* parent);

}  // namespace WinPortalLogin
