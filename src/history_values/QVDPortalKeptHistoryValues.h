#pragma once

// The cloud history values kept for the next start, as the collection finds them: read from the
// file an earlier run kept (ahead, as the history browser opens, or by the collection itself),
// with the history's count of its jobs noted on the portal that tells what went up since.

#include <QFuture>
#include <QLatin1String>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

#include "history_values/HistorySuggestions.h"
#include "portal_cache/HistoryValues.h"

class QVDCache;
class QVDPortalWorker;

namespace QVDPortal {
class HistoryValuesSession;
class PortalState;
}

namespace QVDPortal::ValuesKept {

// The values' member keeping how many of the history's jobs were noted on the portal when the
// values' latest page was read.
const QLatin1String kNotedOnPortal("noted_on_portal");

// The history's count of its jobs noted on the portal (T7NApp::HistoryJobsNotedOnPortal) as it
// stands, for a workspace. Counting reads the whole upload index, a seventh of a second at a
// hundred thousand jobs, so it is counted once a run and moved on by this run's upload notes
// since, each of which comes with the job's note in the history. Call with the upload notes held
// (PortalState::HoldJobUploadNotes); -1 when the history cannot be read. One for each session of
// the values (HistoryValuesSession), with whose portal state it counts.
class NotedOnPortal {
public:
  qint64 now(PortalState& state, const QString& workspaceID);
  // Another history, or none.
  void forget();

private:
  std::mutex mMutex;
  QString mWorkspace;
  qint64 mCounted = -1;
  qint64 mMark = 0;
};

// Kept values as read from their file, and counted when they were read ahead.
struct KeptRead {
  HistoryValues values;
  std::shared_ptr<const T7NApp::PortalHistoryValueCounts> counts;
};

// The values an earlier run collected for the worker's access key, as the previous values of a
// collection that has none: at a hundred thousand jobs the first collection of a run otherwise
// reads two hundred pages and every job's values, for half a minute. They are read while the
// first page is on its way, each about a seventh of a second there.
class KeptValues {
public:
  KeptValues(HistoryValuesSession& session, QVDPortalWorker& worker, const std::shared_ptr<QVDCache>& cache);

  // Makes the kept values of the collection's scope the worker's previous values, once, with
  // upload marks that tell them an earlier run's. True when they were taken.
  bool take();

  // The counts of the values when they are the kept ones, taken whole, and were counted ahead.
  std::shared_ptr<const T7NApp::PortalHistoryValueCounts> countsAhead(bool takenWhole) const {
    return mTaken && takenWhole ? mCounts : nullptr;
  }

private:
  QVDPortalWorker& mWorker;
  QFuture<std::optional<KeptRead>> mReading;
  std::shared_ptr<const T7NApp::PortalHistoryValueCounts> mCounts;
  bool mTaken = false;
};

}  // namespace QVDPortal::ValuesKept
