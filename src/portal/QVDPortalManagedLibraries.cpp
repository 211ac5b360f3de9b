// Placeholder bodies: nothing to sync until the portal libraries are built here.
#include "portal/QVDPortalManagedLibraries.h"

std::optional<QVDLibraryArtifact> QVDLibraryArtifact::FromJson(const QJsonValue&) { return std::nullopt; }
std::optional<QVDLibrary> QVDLibrary::FromJson(const QJsonValue&) { return std::nullopt; }

namespace QVDPortal {
void ApplyManagedLibraries(const std::optional<QJsonObject>&) {}
QList<std::shared_ptr<const QVDLibrary>> ManagedLibraries() { return {}; }
QStringList ManagedLibraryMeasurementConditions(const QVDLibrary*) { return {}; }
std::optional<QVDLibraryArtifact> PreferredManagedArtifact(const QVDLibrary&, const QString&) { return std::nullopt; }
QString ManagedLibraryContentRevision(const QString&, qint64, const QString&) { return {}; }
QString ManagedLibraryRevision(const QVDLibrary&, const std::optional<QVDLibraryArtifact>&, const QString&) { return {}; }
bool SyncManagedLibraryCondition(QVDAPIClient&, const QVDLibrary&, const QString&, QString& message) {
  message.clear();
  return false;
}
bool SyncNextWorkspaceLibrary(QVDAPIClient&, QString& message) {
  message.clear();
  return false;
}
bool SyncNextManagedVariant(QString& message) {
  message.clear();
  return true;
}
void ReconcilePortalLibraries() {}
void RemoveAllRegisteredPortalLibraries() {}
namespace Routes {
QString ManagedLibraryReferences(const QString&, const QString&, const QString&, qint64, qint64) { return {}; }
QString WorkspaceLibraryColors(const QString&, const QString&, qint64, qint64) { return {}; }
}  // namespace Routes
}  // namespace QVDPortal
