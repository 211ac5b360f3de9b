#include "portal/QVDPortalClient.h"

#include <cstdio>

namespace {
WinTintoryLogin::SignInWindow& signInWindow() {
  static WinTintoryLogin::SignInWindow window;
  return window;
}
}  // namespace

namespace QVDPortal {

void Initialize() {
  if (!Cache()) setCache(std::make_shared<QVDCache>());
}

bool PrepareStartup(QString& message) {
  message.clear();
  if (!AuthenticatedUserID().isEmpty()) return true;
  message = QStringLiteral("Sign-in is required.");
  return false;
}

bool WorkspaceSelectionRequired() { return SelectedWorkspace() == nullptr; }

std::shared_ptr<QVDMigrationInventory> MigrationInventory() {
  static const auto inventory = std::make_shared<QVDMigrationInventory>();
  inventory->Refresh();
  return inventory;
}

void ApplyWorkspaceSettingsToApplication() {}

void PrepareWorkspaceVisibleState() {
  ClearHistorySearchPage();
  setHistorySuggestionData(std::nullopt);
}

QString WindowTitle(const QString& title) {
  const QString status = ContentSyncStatus().trimmed();
  return status.isEmpty() ? title.trimmed() : title.trimmed() + QStringLiteral(" - ") + status;
}

void Shutdown() { setShuttingDown(true); }

}  // namespace QVDPortal

namespace WinTintoryLogin {

void setSignInWindow(SignInWindow window) { signInWindow() = std::move(window); }

bool AuthenticatePortal(const QString& message, QWidget* parent) {
  QString ignored;
  if (QVDPortal::PrepareStartup(ignored) && !QVDPortal::WorkspaceSelectionRequired()) return true;
  if (!signInWindow()) {
    std::fprintf(stderr, "%s This build has no portal sign-in window yet, so it stops here.\n",
                 qPrintable(message.trimmed()));
    return false;
  }
  return signInWindow()(message, parent);
}

}  // namespace WinTintoryLogin
