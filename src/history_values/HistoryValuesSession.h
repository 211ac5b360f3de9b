#pragma once

#include <functional>
#include <memory>

class WorkPool;

namespace QVDPortal {
class PortalState;
class CollectionUnderWay;
namespace ValuesKept {
class KeptValuesAhead;
class NotedOnPortal;
}  // namespace ValuesKept
}  // namespace QVDPortal

namespace T7NApp {
struct SuggestionCountsKept;
}

namespace QVDPortal {

// What the history's filter values keep for one portal state: the counts behind the filter
// lists, the reading ahead of the values an earlier run kept, the history's count of its jobs
// on the portal, and the collection of the portal's values under way with its status line. The shell makes one beside its portal state and hands it down with the state to
// the history browser, whose filter lists and values collection keep their work here; a test or
// benchmark makes its own beside its state. Two sessions share nothing, and a new one starts
// without any of it. The counts of the portal's values of many jobs are split on the pool the
// session is made with (the shell's, which outlives it); without one, they run on the asking
// thread.
//
// The store's writes and the workspace being left are told from below, where only the portal
// state is known: those reach every session of that state (forEachOf), as long as it lives.
class HistoryValuesSession {
public:
  explicit HistoryValuesSession(PortalState& portal, WorkPool* work = nullptr);
  // Waits for the work of its own on other threads (the reading ahead, the counts ahead), which
  // reads the portal state: let go of before the state.
  ~HistoryValuesSession();
  HistoryValuesSession(const HistoryValuesSession&) = delete;
  HistoryValuesSession& operator=(const HistoryValuesSession&) = delete;

  PortalState& portal() const { return mPortal; }
  WorkPool* work() const { return mWork; }

  // Runs `tell` on each session made for that state, one after the other, from the thread that
  // tells; a session is not let go of meanwhile.
  static void forEachOf(PortalState& portal, const std::function<void(HistoryValuesSession&)>& tell);

  // --- For the library's own files -----------------------------------------------------------
  T7NApp::SuggestionCountsKept& suggestionCounts() { return *mCounts; }
  ValuesKept::KeptValuesAhead& keptValuesAhead() { return *mKeptAhead; }
  ValuesKept::NotedOnPortal& notedOnPortal() { return *mNoted; }
  CollectionUnderWay& collection() { return *mCollection; }
  const CollectionUnderWay& collection() const { return *mCollection; }

private:
  PortalState& mPortal;
  WorkPool* const mWork;
  // Let go of in the reverse order: the reading ahead counts the values it read and notes the
  // history's jobs on the portal, so it goes first, after it the counts.
  std::shared_ptr<ValuesKept::NotedOnPortal> mNoted;
  std::shared_ptr<T7NApp::SuggestionCountsKept> mCounts;
  std::shared_ptr<ValuesKept::KeptValuesAhead> mKeptAhead;
  std::shared_ptr<CollectionUnderWay> mCollection;
};

}  // namespace QVDPortal

// Made by each part's own file, where its type is whole.
namespace T7NApp {
std::shared_ptr<SuggestionCountsKept> MakeSuggestionCountsKept(WorkPool* work);
}
namespace QVDPortal::ValuesKept {
std::shared_ptr<KeptValuesAhead> MakeKeptValuesAhead();
}
namespace QVDPortal {
std::shared_ptr<CollectionUnderWay> MakeCollectionUnderWay();
}
