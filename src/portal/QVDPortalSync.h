#pragma once

#include "portal/PortalClient.h"

#include <QString>
#include <functional>

class QVDPortalWorker;

// The content-sync loop of the selected workspace: the general worker's jobs that keep the
// workspace's libraries (and later its colour bars and jobs) on this computer in step with the
// portal, one unit of work per pass; the estimate that decides whether the sync-progress window
// shows; the record that a workspace's first sync completed; the prefetch of the further
// measurement conditions of catalogue libraries. Status, title, the worker's finish and the
// workspace preparation are declared with the connection (QVDPortalConnection.h).
//
// Everything here runs on the user-interface thread except SyncNextManagedArtifact and
// ContentSyncPassDidWork, which run on the general worker.
namespace QVDPortal {

class PortalClient;

// Asks for a background content sync, as each save of the store, the end of a refresh and the
// user do: the portal state notes the request (nothing while shutting down, only "Working
// offline" while offline), and once Initialize has run the loop starts unless held back.
void BeginContentSync(PortalClient& client);
// For tests and benchmarks that run the sync's passes themselves, or start it when they choose:
// while held back, a request is still noted but starts no run. A reset of the client lets go.
void HoldContentSyncBack(PortalClient& client, bool held);
// The loop's start: nothing while shutting down; "Working offline" while offline; remembered
// (and started when the general slot frees, after a pending refresh) while the slot is busy;
// otherwise a new run with its estimate, the progress window when due, and the worker.
void StartContentSync(PortalClient& client);
// Whether a content sync asked for while the slot was busy waits for it.
bool ContentSyncPending(PortalClient& client);
void BeginManagedVariantPrefetch(PortalClient& client);
bool ManagedVariantPrefetchPending(PortalClient& client);

// One pass: true after one unit of work (ContentSyncPassDidWork) or after finding nothing left;
// false with a message when a step failed.
bool SyncNextManagedArtifact(PortalClient& client, QString& message);
bool ContentSyncPassDidWork(PortalClient& client);
// A local item that cannot be sent (a colour bar or job that cannot be built, or that the portal
// refused) is left out of the run, so that the others still go up and the run still finishes:
// its status then says items were left out, and each item is named to the user once, with the
// message, while it stays as it is. `item` names the item in its present form; a step asks
// IsLeftOutOfContentSync so as not to offer it twice in one run. The next run offers it again.
// Any thread.
void LeaveOutOfContentSync(PortalClient& client, const QString& item, const QString& message);
bool IsLeftOutOfContentSync(PortalClient& client, const QString& item);
// What the user reads of an item left out: "The <kind> “<name>” was not sent to the portal."
// followed by why and what to change.
QString LeftOutMessage(const QString& kind, const QString& name, const QString& why, const QString& change);
// Whether the portal answered a request at all (user-interface thread): no answer says "Working
// offline" in the title until one comes, which also resumes a sync or a refresh that a passing
// fault had paused.
void PortalAnswered(PortalClient& client, bool answered);
// Whether the last request got no answer and none has come since: the title says "Working
// offline" (user-interface thread).
bool PortalIsAway(PortalClient& client);
// Tests: a pass of their own in place of the steps (nullptr: the steps). It runs on the worker
// as the real pass does, after the did-work flag was cleared.
void setContentSyncPassForTests(PortalClient& client, std::function<bool(QString& message)> pass);
// The worker's count of units done in the run, on the user-interface thread.
void WorkerProgress(PortalClient& client, QVDPortalWorker* worker, qint64 units);

// Steps, colours and bytes the next run will probably do; sends no request.
void EstimateContentSyncWork(PortalClient& client, qint64& units, qint64& colours, qint64& bytes);
// A run of at least 4 units, 250 colours or 1,048,576 bytes shows the progress window.
bool ContentSyncNoticeRequired(qint64 units, qint64 colours, qint64 bytes);
qint64 ContentSyncCompletedUnits(PortalClient& client);
qint64 ContentSyncEstimatedUnits(PortalClient& client);
qint64 ContentSyncEstimatedColors(PortalClient& client);
qint64 ContentSyncEstimatedBytes(PortalClient& client);
bool ContentSyncCycleActive(PortalClient& client);

// The record for the selected workspace.
bool InitialContentSyncComplete(PortalClient& client);
void MarkInitialContentSyncComplete(PortalClient& client);

// The progress window: shown with the run's estimates unless there is no main window or the
// user sent it away in this cycle ("Continue in background", DismissContentSyncNotice).
void ShowInitialContentSyncNotice(PortalClient& client);
void DismissContentSyncNotice(PortalClient& client);
bool ContentSyncNoticeDismissed(PortalClient& client);

}  // namespace QVDPortal
