// The workspace-library calls as the library store reaches them: each forwards to the call the
// portal client installed, and answers as for nobody signed in while none is installed.

#include "portal_state/QVDPortalModule.h"

namespace {

const QString kSignInRequired = QStringLiteral("Sign-in is required.");

// A copy, so that no lock is held while the portal works (and may call back in).
QVDPortal::WorkspaceLibraryCalls calls() { return QVDPortal::Module::workspaceLibraryCalls(); }

}  // namespace

namespace QVDPortal {

bool CanModifyWorkspaceLibraries(const QString& workspaceID) {
  const auto call = calls().CanModifyWorkspaceLibraries;
  return call && call(workspaceID);
}

std::optional<QJsonObject> CreateWorkspaceLibrary(const QString& name, QString& error) {
  error.clear();
  if (const auto call = calls().CreateWorkspaceLibrary) return call(name, error);
  error = kSignInRequired;
  return std::nullopt;
}

bool DeleteWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, QString& error) {
  error.clear();
  if (const auto call = calls().DeleteWorkspaceLibrary) return call(workspaceID, libraryID, error);
  error = kSignInRequired;
  return false;
}

bool RenameWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, const QString& newName, QString& error) {
  error.clear();
  if (const auto call = calls().RenameWorkspaceLibrary) return call(workspaceID, libraryID, newName, error);
  error = kSignInRequired;
  return false;
}

std::optional<QJsonObject> CreateWorkspaceColor(const QString& workspaceID, const QString& libraryID,
                                                const std::shared_ptr<const CMColor>& colour, QString& error) {
  error.clear();
  if (const auto call = calls().CreateWorkspaceColor) return call(workspaceID, libraryID, colour, error);
  error = kSignInRequired;
  return std::nullopt;
}

bool DeleteWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID, QString& error) {
  error.clear();
  if (const auto call = calls().DeleteWorkspaceColor) return call(workspaceID, libraryID, colourID, error);
  error = kSignInRequired;
  return false;
}

bool RenameWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                          const QString& newName, QString& error) {
  error.clear();
  if (const auto call = calls().RenameWorkspaceColor) return call(workspaceID, libraryID, colourID, newName, error);
  error = kSignInRequired;
  return false;
}

void BeginBackgroundRefresh() {
  if (const auto call = calls().BeginBackgroundRefresh) call();
}

void LibrarySelectionChanged() {
  if (ShuttingDown()) return;
  const auto reconcile = calls().ReconcilePortalLibraries;
  if (!reconcile) return;
  // The reconciliation tells the library lists, whose selections change in turn.
  if (!Module::startReconciling()) return;
  struct Done {
    ~Done() { Module::endReconciling(); }
  } done;
  reconcile();
}

QString PortalLibraryRevision(const QString& updatedAt, qint64 colourCount) {
  const QString stamp = updatedAt.trimmed();
  return (stamp.isEmpty() ? QStringLiteral("unknown") : stamp) + QStringLiteral("-c") + QString::number(colourCount);
}

}  // namespace QVDPortal
