#pragma once

#include "portal/PortalClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class PatchSet;
class QVDAPIClient;
class QVDWorkspace;

// Measured jobs on their way to the workspace: one saved, complete job uploaded per unit of the
// content sync, read back, bound to the workspace in the history and its record cached; and the
// in-memory QC job manifest's reset.
//
// Threads: SyncNextPortalJob runs on the general worker. The jobs to upload are listed once per
// run of the client's content sync (BeginPortalJobRun, user-interface thread, before the worker
// starts) and walked with the client's cursor from unit to unit; the history's lock is held only for each of its own operations, never
// across a request or a cache write.
namespace QVDPortal {

class PortalState;

// The job's "job_snapshot" for the upload, with the number of its measured patches; none with the
// message when the job cannot be sent.
std::optional<QJsonObject> PortalJobSnapshot(const PatchSet* job, qint64& measuredPatches, QString& message);
// A saved job's upload as the content sync sends it: its capture id, its number of patches, which
// the portal's record of it must show, and the body of its POST.
struct PortalJobUpload {
  QString captureID;
  qint64 patchCount = 0;
  QByteArray body;
};
// The upload of the saved job; none with the reason when the content sync would leave it out (not
// complete, or not sendable as it is). Safe on any thread: the job is its caller's.
std::optional<PortalJobUpload> PortalJobUploadOf(const PatchSet& job, QString& why);
// The trimmed id of the first local history job of the workspace with that capture id; empty
// when none.
QString LocalJobSourceIDForCapture(PortalState& state, const QVDWorkspace* workspace, const QString& captureID);

// A new run of the content sync starts: the next unit lists the jobs to upload again.
void BeginPortalJobRun(PortalClient& client);
// One unit: true after one job went up, was read back, bound and cached; false with an empty
// message when nothing is left (or the step does not apply); false with a message on failure.
bool SyncNextPortalJob(PortalClient& portalClient, QVDAPIClient& client, QString& message);

// A new, empty manifest for the workspace; marks the portal history changed when the manifest
// held belonged to another workspace.
void ResetPortalJobManifest(PortalClient& client, const QString& workspaceID);
// No manifest and no changed mark (sign-out).
void ClearPortalJobManifest(PortalClient& client);
// The offline start: the manifest the portal cache keeps for the account and the selected
// workspace, complete when it passes PortalJobManifestMatches.
void RestorePortalJobManifest(PortalClient& client);
// Set by a reset that moved the manifest to another workspace; Take reads and clears it.
bool PortalHistoryChanged(PortalClient& client);
bool TakePortalHistoryChanged(PortalClient& client);

}  // namespace QVDPortal
