#pragma once

#include "portal/PortalClient.h"

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "job_history/JobHistory.h"
#include "portal_cache/HistoryValues.h"
#include "portal_state/QVDPortal.h"

class QVDPortalWorker;

// The portal history search: one page of the history workspace's QC jobs at a time, fetched on a
// worker of its own, with the full records of its jobs cached, and the end of each search told
// to whoever started it, which keeps the page. Everything here but RunHistorySearch runs on the
// user-interface thread.
namespace QVDPortal {

// The end of a search: whether it succeeded, its message and the page it returned (none when it
// failed). A search that succeeded may still carry a message: the jobs of the page it left out.
using HistorySearchEnd = std::function<void(bool success, const QString& message, const T7NApp::PortalPage& page)>;

// Starts the search for one page of the query, whose end is told to `end` on the user-interface
// thread (what it raises is swallowed): false (nothing changes) when history search is not
// ready, a search runs or the query is not of the history workspace. The worker searches with
// its own copy of the query, its offset raised to at least 0 and its page size kept within 1 to
// 500.
bool BeginHistorySearch(PortalClient& client, const T7NApp::HistoryQuery& query, HistorySearchEnd end);
// The portal's parameters of the query's criteria: "job", "comments", the first colour as
// "color", the first metadata value as "metadata", the creator as "user_id", and the dates as
// "from" and "to" (PortalHistoryDate); a criterion not set has none.
QJsonObject HistorySearchParameters(const T7NApp::HistorySearchCriteria& criteria);
// The instant in UTC as "YYYY-MM-DDTHH:MM:SSZ"; empty for none or an invalid one.
QString PortalHistoryDate(const std::optional<QDateTime>& moment);
// The worker's run for the query: asks the portal for the page, checks it, fetches the full
// records that the cache lacks or holds out of date, and only when all of that succeeded (and the
// workspace is still the one searched) caches them, brings the user's own local jobs up to date,
// records which local jobs the portal holds and returns the page. None with a message otherwise:
// then nothing is cached. A job too large to be shown
// is neither fetched nor cached; the page is returned without it and the message names it.
std::optional<HistoryPage> RunHistorySearch(PortalClient& client, const T7NApp::HistoryQuery& query, QString& message);
// A search of the workspace being left, or of an account signing out, is stopped: its end is
// never told.
void StopHistorySearch(PortalState& state);
// The search worker's completion, handed over by the portal's worker handling: the search's end
// is told with the page the worker returned.
void HistorySearchWorkerFinished(QVDPortalWorker* worker);

// The history browsers of the main window, as the main window reaches them, told of changes of
// the client's session that no search of theirs asked for.
struct HistoryListener {
  std::function<void()> Changed;
  std::function<void(bool reload)> SuggestionsChanged;
};
// Installed on the window's client when the main window opens, removed when it closes; before
// that nothing is told.
void setHistoryListener(PortalClient& client, HistoryListener listener);
// Tell the client's listener; what its handlers raise is swallowed.
void NotifyPortalHistoryChanged(PortalClient& client);
void NotifyPortalHistorySuggestionsChanged(PortalClient& client, bool reload);

}  // namespace QVDPortal
