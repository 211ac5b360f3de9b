// The cloud history values: starting, tracking and clearing their collection, and taking its
// end. The collection itself runs in QVDPortalHistoryValues.cpp.

#include <QJsonArray>
#include <QPointer>
#include <algorithm>
#include <atomic>

#include "history_values/HistorySuggestions.h"
#include "history_values/HistoryValuesSession.h"
#include "history_values/QVDPortalHistoryValueRecords.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "platform/FreedMemory.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalWorker.h"

namespace QVDPortal {

// The session's collection under way, if any: one at a time for each session, whichever client
// started it. Each worker stops with its client, which forgets it as it leaves the workspace.
class CollectionUnderWay {
public:
  // User-interface thread only.
  QVDPortalWorker* worker() const { return mWorker; }
  void registerWorker(QVDPortalWorker* worker) {
    mWorker = worker;
    mIdentity = worker;
  }
  // The registered collection as the collection's own thread compares itself with it: only its
  // identity is read there, never the object.
  bool isRegistered(const QVDPortalWorker* worker) const { return worker == mIdentity.load(); }

  QString status;  // user-interface thread only

private:
  QPointer<QVDPortalWorker> mWorker;
  std::atomic<const QVDPortalWorker*> mIdentity{nullptr};
};

std::shared_ptr<CollectionUnderWay> MakeCollectionUnderWay() { return std::make_shared<CollectionUnderWay>(); }

namespace {

const QString kOfflineValues = QStringLiteral("Cloud history values are unavailable while offline.");
const QString kLoading = QStringLiteral("Loading cloud history values...");
const QString kLoaded = QStringLiteral("Cloud history values loaded for all dates.");
const QString kNotLoaded = QStringLiteral("Cloud values could not be loaded. Reload to retry.");

// Loaded, and the jobs the values left out named: the first few, as a status line has room for.
QString loadedStatus(const HistoryValues& values) {
  constexpr qsizetype kNamed = 3;
  const QJsonArray notes = values.value(ValueRecords::kLeftOut).toArray();
  const qint64 count = std::max<qint64>(values.value(ValueRecords::kLeftOutCount).toInteger(0), notes.size());
  if (count == 0) return kLoaded;
  QStringList status{count == 1 ? QStringLiteral("Cloud history values loaded for all dates but one job.")
                                : QStringLiteral("Cloud history values loaded for all dates but %1 jobs.").arg(count)};
  for (qsizetype i = 0; i < std::min(kNamed, notes.size()); ++i) status << notes[i].toString();
  if (count > kNamed) status << QStringLiteral("%1 more are left out as well.").arg(count - kNamed);
  return status.join(QLatin1Char(' '));
}

// A new collection for the access key, its inputs filled; the values held are handed over on a
// forced reload so that unchanged jobs cost nothing.
QVDPortalWorker* newCollection(PortalClient& client, HistoryValuesSession& session, const QString& key,
                               const std::optional<HistoryValues>& previous, ReloadReach reach) {
  PortalState& state = session.portal();
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::HistorySuggestions, client);
  worker->HistorySuggestionScope = key;
  worker->HistorySuggestionWorkspaceID = state.HistoryWorkspaceID();
  worker->HistorySuggestionEmail = state.RememberedEmail();
  worker->HistorySuggestionReach = reach;
  // The portal client runs the worker but not the collection, which is this component's.
  worker->Job = [&session](QVDPortalWorker& running, QString& message) {
    return RunHistorySuggestions(session, running, message);
  };
  worker->JobProgress = [&session](QVDPortalWorker* progressing, const QVariantMap& update) {
    if (update.contains("suggestion_completed"))
      HistorySuggestionProgress(session, progressing, update.value("suggestion_completed").toLongLong(),
                                update.value("suggestion_total").toLongLong());
  };
  worker->JobFinished = [&session](QVDPortalWorker* finished) { HistorySuggestionWorkerFinished(session, finished); };
  if (previous) {
    worker->HistorySuggestionPrevious = previous;
    worker->HistorySuggestionPreviousUploadMarks = state.HistoryValuesUploadMarks();
  }
  return worker;
}

// Asks the session's collection to stop and forgets it and the status, and the kept values read
// ahead that the session holds.
void clearCollection(HistoryValuesSession& session) {
  CollectionUnderWay& collection = session.collection();
  QVDPortalWorker* taken = collection.worker();
  collection.registerWorker(nullptr);
  collection.status.clear();
  ForgetKeptHistoryValuesAhead(session);
  try {
    if (taken) taken->Stop();
  } catch (const std::exception&) {
    // A collection that cannot be stopped is forgotten all the same: nothing it sends is taken.
  }
}

// The values of a collection that ended well, or none.
std::optional<HistoryValues> valuesOf(const QVDPortalWorker& worker) {
  return worker.Succeeded ? worker.HistorySuggestionResult : std::nullopt;
}

}  // namespace

bool BeginHistorySuggestions(PortalClient& client, HistoryValuesSession& session, bool force, ReloadReach reach) {
  PortalState& state = session.portal();
  QVDPortalWorker* created = nullptr;
  try {
    if (state.ShuttingDown() || !state.HistorySearchReady()) return false;
    const QString key = state.HistorySuggestionAccessKey();
    if (key.isEmpty()) return false;
    CollectionUnderWay& collection = session.collection();
    if (QVDPortalWorker* running = collection.worker()) {
      if (running->HistorySuggestionScope.compare(key, Qt::CaseInsensitive) == 0) return true;
      ClearHistorySuggestions(state);
    }
    const std::optional<HistoryValues> current = state.CloudHistoryValues();
    if (current && !force) return true;
    Initialize(client);  // here, not on the worker: making the sign-in authority reads the preferences
    created = newCollection(client, session, key, current, reach);
    // The values held stay on show while they are read again: emptied, the lists would be
    // drawn without them and again with them, seconds later, however little changed.
    if (!current) state.setHistorySuggestionData(std::nullopt);
    collection.status = kLoading;
    collection.registerWorker(created);
    NotifyPortalHistorySuggestionsChanged(client, false);
    created->start();
    return true;
  } catch (const std::exception&) {
    session.collection().registerWorker(nullptr);
    if (created && !created->isRunning()) delete created;
    session.collection().status = kNotLoaded;
    NotifyPortalHistorySuggestionsChanged(client, true);
    return false;
  }
}

bool HistorySuggestionsInProgress(const HistoryValuesSession& session) { return session.collection().worker() != nullptr; }

QString HistorySuggestionStatus(const HistoryValuesSession& session) {
  return session.portal().HistorySearchReady() ? session.collection().status : kOfflineValues;
}

void ClearHistorySuggestions(PortalState& state) {
  state.setHistorySuggestionData(std::nullopt);
  HistoryValuesSession::forEachOf(state, clearCollection);
}

// The values are the workspace's and the account's: another's must never show them.
const OnWorkspaceLeft kClearedWithTheWorkspace(&ClearHistorySuggestions);

void HistorySuggestionProgress(HistoryValuesSession& session, QVDPortalWorker* worker, qint64 completed, qint64 total) {
  if (!HistorySuggestionRequestIsCurrent(session, worker)) return;
  session.collection().status = QStringLiteral("Loading cloud history values: %1 of %2 jobs...").arg(completed).arg(total);
  NotifyPortalHistorySuggestionsChanged(worker->Client, false);
}

bool HistorySuggestionRequestIsCurrent(const HistoryValuesSession& session, const QVDPortalWorker* worker) {
  try {
    if (!worker || worker->State.ShuttingDown() || !session.collection().isRegistered(worker) ||
        !worker->State.HistorySearchReady())
      return false;
    const QString key = worker->State.HistorySuggestionAccessKey();
    return !key.isEmpty() && worker->HistorySuggestionScope.compare(key, Qt::CaseInsensitive) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

void HistorySuggestionWorkerFinished(HistoryValuesSession& session, QVDPortalWorker* worker) {
  if (!worker) return;
  // What the collection read and let go of (a hundred megabytes at a hundred thousand jobs) is
  // otherwise kept by the allocator, and whatever runs next peaks on top of it.
  FreedMemory::returnSoon();
  CollectionUnderWay& collection = session.collection();
  if (HistorySuggestionRequestIsCurrent(session, worker)) {
    const std::optional<HistoryValues> values = valuesOf(*worker);
    if (values && worker->HistorySuggestionUnchanged) {
      // The lists already show these values, counted.
      collection.status = loadedStatus(*values);
      collection.registerWorker(nullptr);
      NotifyPortalHistorySuggestionsChanged(worker->Client, false);
      return;
    }
    worker->State.setHistorySuggestionData(values, worker->HistorySuggestionUploadMarks);
    if (values) {
      T7NApp::TakePortalHistoryValueCounts(session, worker->HistorySuggestionCounts);
      collection.status = loadedStatus(*values);
    } else {
      collection.status = worker->ErrorMessage.trimmed().isEmpty() ? kNotLoaded : worker->ErrorMessage;
    }
    collection.registerWorker(nullptr);
    NotifyPortalHistorySuggestionsChanged(worker->Client, true);
  } else if (worker == collection.worker()) {
    // The account, workspace or rights changed while it ran: what it found belongs to no one.
    ClearHistorySuggestions(worker->State);
    NotifyPortalHistorySuggestionsChanged(worker->Client, true);
  }
}

}  // namespace QVDPortal
