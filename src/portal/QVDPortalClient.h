#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "portal/state/QVDPortal.h"

class QWidget;

// What can be moved over from the previous major version.
class QVDMigrationInventory {
public:
  // Reads that version's data afresh; none is found until migration is built.
  void Refresh() { mTotalItemCount = 0; }
  qint64 TotalItemCount() const { return mTotalItemCount; }

private:
  qint64 mTotalItemCount = 0;
};

// The portal client's start-up and shut-down, over the portal state.
namespace QVDPortal {

// Once per run: makes the portal cache. Later calls find it in place.
void Initialize();
// Whether the application can start with the remembered sign-in: true with someone signed in
// (online with a workspace list, or offline from the snapshot); false otherwise with the
// message for the sign-in window, "Sign-in is required." when nobody is remembered.
bool PrepareStartup(QString& message);
// True when no workspace is selected or the signed-in account has none.
bool WorkspaceSelectionRequired();
// The one inventory of the run, re-read on every call.
std::shared_ptr<QVDMigrationInventory> MigrationInventory();
// Copies the active workspace's measurement settings into the application's configuration;
// nothing while the workspace carries none.
void ApplyWorkspaceSettingsToApplication();
// Clears the state that depends on a workspace: the held history page and suggestions.
void PrepareWorkspaceVisibleState();
// The title trimmed, with " - " and the sync status when there is one.
QString WindowTitle(const QString& title);
// Marks the client as shutting down, so that no content sync starts afterwards.
void Shutdown();

}  // namespace QVDPortal

// The portal sign-in window, as start-up asks for it.
namespace WinTintoryLogin {

// The sign-in window: shows the message, runs modally over the parent (or none) and answers
// whether sign-in and a workspace choice were completed. The portal's sign-in window installs
// itself here.
using SignInWindow = std::function<bool(const QString& message, QWidget* parent)>;
void setSignInWindow(SignInWindow window);

// True at once when neither a sign-in nor a workspace choice is needed; otherwise the answer of
// the sign-in window. Without one installed, the gate cannot be passed: it says so on the
// standard error stream in one line and answers false.
bool AuthenticatePortal(const QString& message, QWidget* parent);

}  // namespace WinTintoryLogin
