// The cloud history values: starting, tracking and clearing their collection, and its run.

#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalWorker.h"

namespace QVDPortal {

namespace {
const QString kOfflineValues = QStringLiteral("Cloud history values are unavailable while offline.");
}  // namespace

bool BeginHistorySuggestions(bool) { return false; }
bool HistorySuggestionsInProgress() { return false; }
// Whatever makes the search not ready gives the offline text; an empty string means there is
// nothing to report.
QString HistorySuggestionStatus() { return HistorySearchReady() ? QString() : kOfflineValues; }
void ClearHistorySuggestions() {
  setHistorySuggestionData(std::nullopt);
  // The worker is only forgotten here, not stopped, so its later completion no longer matches the
  // recorded one.
  Connection::state().historySuggestionWorker.clear();
}
void HistorySuggestionProgress(QVDPortalWorker*, qint64, qint64) {}
bool HistorySuggestionRequestIsCurrent(const QVDPortalWorker*) { return false; }
// Fails with an empty message, so a caller must go by the result and not by the text.
bool RunHistorySuggestions(QVDPortalWorker&, QString& message) {
  message.clear();
  return false;
}
void HistorySuggestionWorkerFinished(QVDPortalWorker* worker) {
  // A worker that finishes after another was recorded must not wipe its successor's entry.
  if (worker == Connection::state().historySuggestionWorker) Connection::state().historySuggestionWorker.clear();
}

}  // namespace QVDPortal
