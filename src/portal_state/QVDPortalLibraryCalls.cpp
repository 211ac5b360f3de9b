// The workspace-library calls as the library store reaches them: each forwards to the call the
// portal client installed, and answers as for nobody signed in while none is installed.

#include "portal_state/QVDPortalModule.h"

namespace {

// Reported by the operations with an error text when no call is installed.
const QString kSignInRequired = QStringLiteral("Sign-in is required.");

// A copy, so that no lock is held while the portal works (and may call back in).
QVDPortal::WorkspaceLibraryCalls calls(QVDPortal::PortalState& state) {
  return QVDPortal::Module::workspaceLibraryCalls(state);
}

}  // namespace

namespace QVDPortal {

bool PortalState::CanModifyWorkspaceLibraries(const QString& workspaceID) {
  // An uninstalled call is an empty function and answers false, so nothing counts as modifiable
  // until the portal client has installed its calls.
  const auto call = calls(*this).CanModifyWorkspaceLibraries;
  return call && call(workspaceID);
}

std::optional<QJsonObject> PortalState::CreateWorkspaceLibrary(const QString& name, QString& error) {
  // Cleared first so that a message from an earlier operation does not linger in the caller's
  // variable. From then on the installed call alone decides what it holds, and its result is
  // passed on untouched; the operations below follow the same pattern.
  error.clear();
  if (const auto call = calls(*this).CreateWorkspaceLibrary) return call(name, error);
  error = kSignInRequired;
  return std::nullopt;
}

bool PortalState::DeleteWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, QString& error) {
  error.clear();
  if (const auto call = calls(*this).DeleteWorkspaceLibrary) return call(workspaceID, libraryID, error);
  error = kSignInRequired;
  return false;
}

bool PortalState::RenameWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, const QString& newName,
                                         QString& error) {
  error.clear();
  if (const auto call = calls(*this).RenameWorkspaceLibrary) return call(workspaceID, libraryID, newName, error);
  error = kSignInRequired;
  return false;
}

std::optional<QJsonObject> PortalState::CreateWorkspaceColor(const QString& workspaceID, const QString& libraryID,
                                                             const std::shared_ptr<const CMColor>& colour,
                                                             QString& error) {
  error.clear();
  if (const auto call = calls(*this).CreateWorkspaceColor) return call(workspaceID, libraryID, colour, error);
  error = kSignInRequired;
  return std::nullopt;
}

bool PortalState::DeleteWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                                       QString& error) {
  error.clear();
  if (const auto call = calls(*this).DeleteWorkspaceColor) return call(workspaceID, libraryID, colourID, error);
  error = kSignInRequired;
  return false;
}

bool PortalState::RenameWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                                       const QString& newName, QString& error) {
  error.clear();
  if (const auto call = calls(*this).RenameWorkspaceColor)
    return call(workspaceID, libraryID, colourID, newName, error);
  error = kSignInRequired;
  return false;
}

// With no call installed this silently does nothing, as there is no error text to fill.
void PortalState::BeginBackgroundRefresh() {
  if (const auto call = calls(*this).BeginBackgroundRefresh) call();
}

void PortalState::LibrarySelectionChanged() {
  if (ShuttingDown()) return;
  // Fetched before the running mark is set, so that returning for want of a call leaves no mark
  // behind.
  const auto reconcile = calls(*this).ReconcilePortalLibraries;
  if (!reconcile) return;
  // The reconciliation tells the library lists, whose selections change in turn.
  if (!Module::startReconciling(*this)) return;
  // Clears the mark on every way out, including an exception from reconcile; a mark left standing
  // would turn away all later reconciliations. It is built only after the mark was gained, so a
  // nested call that was turned away cannot clear the outer one's mark.
  struct Done {
    PortalState& state;
    ~Done() { Module::endReconciling(state); }
  } done{*this};
  // Selection changes raised during this call come back into this method and return at the mark,
  // which stops the recursion.
  reconcile();
}

// The stamp "T1" with 12 colours gives "T1-c12", and a blank stamp gives "unknown-c12". The count
// lets an added or removed colour change the revision even where the stamp is missing or stays the
// same.
QString PortalLibraryRevision(const QString& updatedAt, qint64 colourCount) {
  const QString stamp = updatedAt.trimmed();
  return (stamp.isEmpty() ? QStringLiteral("unknown") : stamp) + QStringLiteral("-c") + QString::number(colourCount);
}

}  // namespace QVDPortal
