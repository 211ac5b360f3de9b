/*
 * Gives each portal client one shared migration inventory and puts a sign-in gate in front of
 * start-up. The inventory is created in the client's state by whichever comes first, the scan or
 * the refresh, and both then work on that object. The gate consults the installed window function
 * only while a sign-in or a workspace choice is still needed.
 */
#include "portal/QVDPortalClient.h"

#include <QThreadPool>
#include <cstdio>

#include "platform/ProcessState.h"
#include "portal/QVDPortalConnectionModule.h"

namespace {
WinPortalLogin::SignInWindow& signInWindow() {
  static WinPortalLogin::SignInWindow window;
  return window;
}
}  // namespace

namespace QVDPortal {

namespace {
std::shared_ptr<QVDMigrationInventory> theInventory(PortalClient& client) {
  auto& inventory = client.state().migrationInventory;
  if (!inventory) inventory = std::make_shared<QVDMigrationInventory>(client);
  return inventory;
}
}  // namespace

std::shared_ptr<QVDMigrationInventory> MigrationInventory(PortalClient& client, const T7NApp::ColorBarRegistry& colorBars) {
  const auto inventory = theInventory(client);
  inventory->Refresh(colorBars);
  return inventory;
}

void BeginMigrationScan(PortalClient& client, QThreadPool& pool) {
  // The capture is evaluated here, so a missing inventory is created on the calling thread; the
  // captured pointer keeps it alive until the scan ends.
  pool.start([inventory = theInventory(client)] { inventory->ScanSources(); });
}

}  // namespace QVDPortal

namespace WinPortalLogin {

void setSignInWindow(SignInWindow window) { signInWindow() = std::move(window); }
const ProcessState::OnReset kResetWithTheProcess([] { setSignInWindow({}); });

bool AuthenticatePortal(QVDPortal::PortalClient& client, const QString& message, QWidget* parent) {
  if (!QVDPortal::NeedsSignIn(client) && !QVDPortal::WorkspaceSelectionRequired(client)) return true;
  if (!signInWindow()) {
    std::fprintf(stderr, "%s This build has no portal sign-in window yet, so it stops here.\n",
                 qPrintable(message.trimmed()));
    return false;
  }
  return signInWindow()(client, message, parent);
}

}  // namespace WinPortalLogin
