#include "history_values/HistoryValuesSession.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "history_values/QVDPortalKeptHistoryValues.h"

namespace QVDPortal {

namespace {

// The sessions alive, for what is told from below with the portal state alone. Held while one is
// told, so that a session is not let go of under its teller. Never let go of: a session made by
// an object at namespace scope may go after every other such object.
struct LiveSessions {
  std::mutex mutex;
  std::vector<HistoryValuesSession*> sessions;
};
LiveSessions& live() {
  static LiveSessions* const sessions = new LiveSessions;
  return *sessions;
}

}  // namespace

HistoryValuesSession::HistoryValuesSession(PortalState& portal, WorkPool* work)
    : mPortal(portal),
      mWork(work),
      mNoted(std::make_shared<ValuesKept::NotedOnPortal>()),
      mCounts(T7NApp::MakeSuggestionCountsKept(work)),
      mKeptAhead(ValuesKept::MakeKeptValuesAhead()),
      mCollection(MakeCollectionUnderWay()) {
  const std::lock_guard guard(live().mutex);
  live().sessions.push_back(this);
}

HistoryValuesSession::~HistoryValuesSession() {
  {
    const std::lock_guard guard(live().mutex);
    std::erase(live().sessions, this);
  }
  // The members go in the order their declaration gives, the reading ahead first.
}

void HistoryValuesSession::forEachOf(PortalState& portal, const std::function<void(HistoryValuesSession&)>& tell) {
  const std::lock_guard guard(live().mutex);
  for (HistoryValuesSession* session : live().sessions)
    if (&session->mPortal == &portal) tell(*session);
}

}  // namespace QVDPortal
