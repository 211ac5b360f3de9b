#pragma once

#include <QFuture>
#include <QString>

#include "portal_cache/HistoryValues.h"

class QVDPortalWorker;

// The cloud history values: the values of every job of the history workspace, collected on a
// portal worker of their own for the history browser's filters. The portal client runs the
// worker; this component starts it, follows it and takes its end, and clears what it holds when
// the workspace is left (QVDPortal::OnWorkspaceLeft). Everything here but the run and
// HistorySuggestionRequestIsCurrent is for the user-interface thread.
namespace QVDPortal {

class PortalClient;
class HistoryValuesSession;
class PortalState;

// Starts collecting the values of every job of the history workspace on a worker of its own:
// true when current values exist (and force is false) or a collection for the current access key
// runs or was started; false when nothing was started. A forced reload keeps the values held on
// show until it ends, and reads as far as the reach says.
// The collection keeps its work with the session, whose portal state it reads; the client runs it.
bool BeginHistorySuggestions(PortalClient& client, HistoryValuesSession& session, bool force,
                             ReloadReach reach = ReloadReach::EveryPage);
// Whether the session's collection runs.
bool HistorySuggestionsInProgress(const HistoryValuesSession& session);
// The session's status line: its collection's text while search is ready, else the offline text.
QString HistorySuggestionStatus(const HistoryValuesSession& session);
// Forgets the values of the state, and the status, the collection (which is asked to stop) and
// the kept values read ahead of each of its sessions.
void ClearHistorySuggestions(PortalState& state);
// Reads the values an earlier run kept for the account and the history workspace on a worker
// thread, and counts them, for the first collection to take: the history browser opens its search
// page next. Nothing is read while values are held or collected. User-interface thread; the
// reading's end, which nothing needs to wait for.
QFuture<void> ReadKeptHistoryValuesAhead(HistoryValuesSession& session);
// Forgets such a reading not yet taken, and the count of the history's jobs on the portal kept
// with the values: counted again for the next values, it cannot drift from the history for longer
// than one account's and workspace's values are held.
void ForgetKeptHistoryValuesAhead(HistoryValuesSession& session);
// A progress dictionary of a collection, on the user-interface thread.
void HistorySuggestionProgress(HistoryValuesSession& session, QVDPortalWorker* worker, qint64 completed, qint64 total);
// Whether what the worker collects is still wanted: not shutting down, still the session's
// collection, search still ready and the access key unchanged. Any thread.
bool HistorySuggestionRequestIsCurrent(const HistoryValuesSession& session, const QVDPortalWorker* worker);
// The collection's run, on its worker: pages of 500 jobs, values reused or read from the cache
// where unchanged. True with the values in the worker's HistorySuggestionResult.
bool RunHistorySuggestions(HistoryValuesSession& session, QVDPortalWorker& worker, QString& message);
// The collection's completion, handed over by the portal's worker handling.
void HistorySuggestionWorkerFinished(HistoryValuesSession& session, QVDPortalWorker* worker);

}  // namespace QVDPortal
