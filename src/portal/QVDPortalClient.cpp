#include "portal/QVDPortalClient.h"

#include <cstdio>

namespace {
WinTintoryLogin::SignInWindow& signInWindow() {
  static WinTintoryLogin::SignInWindow window;
  return window;
}
}  // namespace

namespace QVDPortal {

std::shared_ptr<QVDMigrationInventory> MigrationInventory() {
  static const auto inventory = std::make_shared<QVDMigrationInventory>();
  inventory->Refresh();
  return inventory;
}

}  // namespace QVDPortal

namespace WinTintoryLogin {

void setSignInWindow(SignInWindow window) { signInWindow() = std::move(window); }

bool AuthenticatePortal(const QString& message, QWidget* parent) {
  if (!QVDPortal::NeedsSignIn() && !QVDPortal::WorkspaceSelectionRequired()) return true;
  if (!signInWindow()) {
    std::fprintf(stderr, "%s This build has no portal sign-in window yet, so it stops here.\n",
                 qPrintable(message.trimmed()));
    return false;
  }
  return signInWindow()(message, parent);
}

}  // namespace WinTintoryLogin
