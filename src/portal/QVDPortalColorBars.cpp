// The workspace's colour bars: records, the sync step and the colour-bar list.

#include "portal/QVDPortalColorBars.h"

#include "model/PatchSet.h"

namespace QVDPortal {

QString ColorBarCacheKey(const QJsonValue&) { return {}; }
bool ColorBarRecordIsCurrent(const QJsonValue&, const QJsonValue&, const QString&) { return false; }
bool ColorBarRecordMatches(const QJsonValue&, const QString&, const QString&) { return false; }
std::optional<QJsonObject> FindWorkspaceColorBarSummary(const QString&, const QString&) { return std::nullopt; }
std::optional<QJsonObject> PortalColorBarDefinition(const PatchSet*, QString&) { return std::nullopt; }
std::optional<QJsonObject> PortalColorBarDefinitionFromJSON(const QJsonObject&, QString&) { return std::nullopt; }
std::shared_ptr<PatchSet> PortalColorBarPatchSet(const QJsonValue&) { return nullptr; }
std::optional<QJsonObject> ImportWorkspaceColorBar(const QString&, const PatchSet*, QString& message) {
  message = QStringLiteral("The color bar import is incomplete.");
  return std::nullopt;
}

void CaptureLocalColorBarsForSync() {}
bool SyncNextWorkspaceColorBar(QVDAPIClient&, QString& message) {
  message.clear();
  return false;
}
void ResetWorkspaceColorBarManifest(const QString&) {}
void ClearWorkspaceColorBarManifest() {}
bool WorkspaceColorBarsReady() { return false; }
bool TakeWorkspaceColorBarsReady() { return false; }
QString WorkspaceColorBarManifestWorkspaceID() { return {}; }

void ReconcileWorkspaceColorBars(const QString&) {}
void RemoveAllRegisteredPortalColorBars() {}
QList<std::shared_ptr<PatchSet>> RegisteredPortalColorBars() { return {}; }
QString RegisteredPortalColorBarsWorkspaceID() { return {}; }

}  // namespace QVDPortal
