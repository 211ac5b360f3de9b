#include "history_values/QVDPortalKeptHistoryValues.h"

#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>
#include <utility>

#include "history_values/HistoryValuesSession.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "platform/FreedMemory.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalWorker.h"
#include "portal_cache/QVDCache.h"
#include "portal_state/QVDPortal.h"
#include "job_store/JobStore.h"

namespace QVDPortal {

namespace ValuesKept {

qint64 NotedOnPortal::now(PortalState& state, const QString& workspaceID) {
  const std::lock_guard guard(mMutex);
  const qint64 mark = state.JobUploadMark();
  if (mCounted < 0 || mWorkspace != workspaceID) {
    mCounted = T7NApp::HistoryJobsNotedOnPortal(state, workspaceID);
    mWorkspace = workspaceID;
    mMark = mark;
  }
  return mCounted < 0 ? -1 : mCounted + (mark - mMark);
}

void NotedOnPortal::forget() {
  const std::lock_guard guard(mMutex);
  mCounted = -1;
}

namespace {

// Reads the kept values on the pool; none when there are none or they cannot be read, and the
// collection then reads the portal's pages. Read ahead of their collection, they are counted, the
// local counts for them are made ahead, and the history's jobs noted on the portal are counted.
QFuture<std::optional<KeptRead>> readKept(HistoryValuesSession& session, const std::shared_ptr<QVDCache>& cache,
                                          const QString& email, const QString& workspace, bool ahead) {
  return QtConcurrent::run([&session, cache, email, workspace, ahead]() -> std::optional<KeptRead> {
    try {
      if (!cache->HistoryValuesStamp(email, workspace)) return std::nullopt;
      // What the values held before and their counts let go of (tens of megabytes at a hundred
      // thousand jobs) is handed back first: the allocator keeps it, and the reading would peak on
      // top of it when the search page is opened again soon after. Off the user-interface thread.
      FreedMemory::returnNow();
      auto values = cache->LoadHistoryValues(email, workspace);
      // And what reading the file let go of (the file, its text deciphered and expanded, some
      // tens of megabytes), before the counts are made on top of it.
      FreedMemory::returnNow();
      if (!values) return std::nullopt;
      if (!ahead) return KeptRead{std::move(*values), nullptr};
      auto counts = T7NApp::CountPortalHistoryValues(session, *values);
      T7NApp::PrepareSuggestionCountsFor(session, counts);
      {
        PortalState& state = session.portal();
        const auto uploadsWait = state.HoldJobUploadNotes();
        session.notedOnPortal().now(state, workspace);
      }
      return KeptRead{std::move(*values), std::move(counts)};
    } catch (const std::exception&) {
      return std::nullopt;
    }
  });
}

}  // namespace

// The values an earlier run kept, read (and counted) on a worker thread as soon as the history
// browser opens: its search page is likely next, and at a hundred thousand jobs reading and
// counting them took more than half of its first opening in a run. The history's jobs noted on
// the portal are counted then too, for the first page to tell what went up since. Taken by the
// first collection for the same account and workspace while the file stands as it was read;
// forgotten with the values held. One for each session of the values.
class KeptValuesAhead {
public:
  // The reading reads the session this belongs to, which lets go of this first.
  ~KeptValuesAhead() { mReading.waitForFinished(); }

  QFuture<void> start(HistoryValuesSession& session, const std::shared_ptr<QVDCache>& cache, const QString& email,
                      const QString& workspace) {
    const std::lock_guard guard(mMutex);
    if (mReading.isValid() && mEmail == email && mWorkspace == workspace) return QFuture<void>(mReading);
    const auto stamp = cache->HistoryValuesStamp(email, workspace);
    if (!stamp) return QtFuture::makeReadyFuture();
    mEmail = email;
    mWorkspace = workspace;
    mStamp = *stamp;
    mReading = readKept(session, cache, email, workspace, true);
    return QFuture<void>(mReading);
  }

  // The reading of the account's and workspace's kept values, when one was started and the file
  // is as it was then; taken once.
  QFuture<std::optional<KeptRead>> take(const std::shared_ptr<QVDCache>& cache, const QString& email,
                                        const QString& workspace) {
    const std::lock_guard guard(mMutex);
    QFuture<std::optional<KeptRead>> reading = std::exchange(mReading, {});
    if (!reading.isValid() || mEmail != email || mWorkspace != workspace ||
        cache->HistoryValuesStamp(email, workspace) != mStamp)
      return {};
    return reading;
  }

  void forget() {
    const std::lock_guard guard(mMutex);
    mReading = {};
  }

private:
  std::mutex mMutex;
  QString mEmail, mWorkspace;
  std::pair<qint64, qint64> mStamp;
  QFuture<std::optional<KeptRead>> mReading;
};

std::shared_ptr<KeptValuesAhead> MakeKeptValuesAhead() { return std::make_shared<KeptValuesAhead>(); }

KeptValues::KeptValues(HistoryValuesSession& session, QVDPortalWorker& worker, const std::shared_ptr<QVDCache>& cache)
    : mWorker(worker) {
  if (worker.HistorySuggestionPrevious) return;
  const QString email = worker.HistorySuggestionEmail, workspace = worker.HistorySuggestionWorkspaceID;
  mReading = session.keptValuesAhead().take(cache, email, workspace);
  if (!mReading.isValid()) mReading = readKept(session, cache, email, workspace, false);
}

bool KeptValues::take() {
  if (mReading.isValid()) {
    std::optional<KeptRead> kept = mReading.result();
    mReading = {};
    if (kept &&
        kept->values.value(QLatin1String("scope")).toString().compare(mWorker.HistorySuggestionScope, Qt::CaseInsensitive) == 0) {
      mWorker.HistorySuggestionPrevious = std::move(kept->values);
      mWorker.HistorySuggestionPreviousUploadMarks = {.earlierRun = true};
      mCounts = std::move(kept->counts);
      mTaken = true;
    }
  }
  return mTaken;
}

}  // namespace ValuesKept

QFuture<void> ReadKeptHistoryValuesAhead(HistoryValuesSession& session) {
  PortalState& state = session.portal();
  try {
    if (state.ShuttingDown() || !state.HistorySearchReady() || state.HistorySuggestionAccessKey().isEmpty() ||
        HistorySuggestionsInProgress(session) || state.CloudHistoryValues())
      return QtFuture::makeReadyFuture();
    const std::shared_ptr<QVDCache> cache = state.Cache();
    const QString workspace = state.HistoryWorkspaceID();
    if (cache && !workspace.isEmpty())
      return session.keptValuesAhead().start(session, cache, state.RememberedEmail(), workspace);
  } catch (const std::exception&) {
    // The search page reads them itself.
  }
  return QtFuture::makeReadyFuture();
}

void ForgetKeptHistoryValuesAhead(HistoryValuesSession& session) {
  session.keptValuesAhead().forget();
  session.notedOnPortal().forget();
}

}  // namespace QVDPortal
