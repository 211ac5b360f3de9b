#pragma once

#include <QJsonValue>
#include <QString>
#include <functional>

class QVDPortalWorker;

// The portal history search: one page of the history workspace's QC jobs at a time, fetched on a
// worker of its own, with the full records of its jobs cached, and the end of each search told
// to the history browser through the listener the main window installs. Everything here but
// RunHistorySearch runs on the user-interface thread.
namespace QVDPortal {

// Starts a search for one page: false (nothing changes) when history search is not ready, a
// search runs or there is no history workspace. The criteria are copied (an empty object for
// anything but an object), the offset raised to at least 0 and the page size kept within 1 to 500.
bool BeginHistorySearch(const QJsonValue& criteria, qint64 offset, qint64 limit);
// The last search again at another offset, with its criteria and the page size of the page held;
// false when none was started for the current history workspace, or when it does not start.
bool RepeatHistorySearch(qint64 offset);
// The worker's run: asks the portal for the page, checks it, fetches the full records that the
// cache lacks or holds out of date, and only when all of that succeeded (and the workspace is
// still the one searched) caches them, brings the user's own local jobs up to date, records which
// local jobs the portal holds and publishes the page. False with a message otherwise: then
// nothing is published or cached.
bool RunHistorySearch(QString& message);
// A search of the workspace being left, or of an account signing out, is stopped: its end is
// never told, and its page is never published since the workspace checks fail.
void StopHistorySearch();
// The search worker's completion, handed over by the portal's worker handling.
void HistorySearchWorkerFinished(QVDPortalWorker* worker);

// The cloud history values are not collected yet: starting starts nothing, no collection runs,
// and the status is the offline text while search is not ready, else empty.
bool BeginHistorySuggestions(bool force);
bool HistorySuggestionsInProgress();
QString HistorySuggestionStatus();

// The history browsers of the main window, as the main window reaches them.
struct HistoryListener {
  std::function<void(bool success, const QString& message)> SearchFinished;
  std::function<void()> Changed;
};
// Installed when the main window opens, removed when it closes; before that nothing is told.
void setHistoryListener(HistoryListener listener);
// Tell the listener; what its handlers raise is swallowed.
void NotifyPortalHistorySearchFinished(bool success, const QString& message);
void NotifyPortalHistoryChanged();

}  // namespace QVDPortal
