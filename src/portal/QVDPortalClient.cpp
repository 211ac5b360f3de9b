#include "portal/QVDPortalClient.h"

#include <QThreadPool>
#include <cstdio>

#include "platform/ProcessState.h"

namespace {
WinPortalLogin::SignInWindow& signInWindow() {
  static WinPortalLogin::SignInWindow window;
  return window;
}
}  // namespace

namespace QVDPortal {

namespace {
std::shared_ptr<QVDMigrationInventory> theInventory() {
  static const auto inventory = std::make_shared<QVDMigrationInventory>();
  return inventory;
}
}  // namespace

std::shared_ptr<QVDMigrationInventory> MigrationInventory(const T7NApp::ColorBarRegistry& colorBars) {
  const auto inventory = theInventory();
  inventory->Refresh(colorBars);
  return inventory;
}

void BeginMigrationScan(QThreadPool& pool) {
  pool.start([inventory = theInventory()] { inventory->ScanSources(); });
}

}  // namespace QVDPortal

namespace WinPortalLogin {

void setSignInWindow(SignInWindow window) { signInWindow() = std::move(window); }
const ProcessState::OnReset kResetWithTheProcess([] { setSignInWindow({}); });

bool AuthenticatePortal(const QString& message, QWidget* parent) {
  if (!QVDPortal::NeedsSignIn() && !QVDPortal::WorkspaceSelectionRequired()) return true;
  if (!signInWindow()) {
    std::fprintf(stderr, "%s This build has no portal sign-in window yet, so it stops here.\n",
                 qPrintable(message.trimmed()));
    return false;
  }
  return signInWindow()(message, parent);
}

}  // namespace WinPortalLogin
