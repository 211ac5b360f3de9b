// Measured jobs on their way to the workspace, and the QC job manifest.

#include "portal/QVDPortalJobs.h"

#include "model/PatchSet.h"
#include "portal/state/QVDWorkspace.h"

namespace QVDPortal {

std::optional<QJsonObject> PortalJobSnapshot(const PatchSet*, qint64& measuredPatches, QString& message) {
  measuredPatches = 0;
  message = QStringLiteral("The local QC job is unavailable.");
  return std::nullopt;
}
QString LocalJobSourceIDForCapture(const QVDWorkspace*, const QString&) { return {}; }

void BeginPortalJobRun() {}
bool SyncNextPortalJob(QVDAPIClient&, QString& message) {
  message.clear();
  return false;
}

void ResetPortalJobManifest(const QString&) {}
void ClearPortalJobManifest() {}
void RestorePortalJobManifest() {}
bool PortalHistoryChanged() { return false; }
bool TakePortalHistoryChanged() { return false; }

}  // namespace QVDPortal
