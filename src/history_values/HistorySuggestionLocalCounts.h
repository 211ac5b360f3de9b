#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "history_values/CaptureSet.h"
#include "history_values/HistorySuggestionPortalCounts.h"
#include "history_values/JobIDList.h"
#include "history_values/SearchFirst.h"
#include "database/Sqlite.h"

namespace QVDPortal {
class PortalState;
}

// The local history counted for the filter suggestions, a share of it at a time.
namespace T7NApp::SuggestionCounting {

// What the local history is counted for.
struct LocalScope {
  QString workspace;
  bool includeUnbound = false;
};

// The two tables counted: the colour names, and the metadata with each key also normalised as
// SQL compares it; every row names the text (or key and value), the creator and the count.
struct CountedTable {
  QString columns;  // of alias c or r
  QString table;
  QString usage;
};
extern const CountedTable kColorRows;
extern const CountedTable kMetadataRows;

// A count made while the history changed: what it read belongs to no one state of the history.
// No std::exception, so that the handlers that pass over a failed table let it through.
struct HistoryChanged {};

// The state of the history a count on a worker thread reads: carried on by writes that change
// nothing it reads (upload marks), so that a backlog going up, a write every few tenths of a
// second, does not start a count of a hundred thousand jobs over and over while it lasts.
class CountedMark {
public:
  explicit CountedMark(std::pair<qint64, qint64> mark) : mMark(mark) {}
  std::pair<qint64, qint64> value() const {
    const std::lock_guard guard(mMutex);
    return mMark;
  }
  void carryOver(const std::pair<qint64, qint64>& before, const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mMutex);
    if (mMark == before) mMark = after;
  }

private:
  mutable std::mutex mMutex;
  std::pair<qint64, qint64> mMark;
};

// The history a count reads, a share at a time. A count made off the user-interface thread, given
// the change mark it counts from, gives the history free between shares, each share waiting
// until no other thread waits for it and for the portal state's history search, so that a search
// waits for one share at most; it reads the change mark at each share: a change between two
// shares that was not carried over makes it HistoryChanged.
class HistoryShares {
public:
  explicit HistoryShares(Sqlite::Connection& database) : mDatabase(database) {}
  HistoryShares(Sqlite::Connection& database, std::shared_ptr<const CountedMark> unchangedFrom,
                QVDPortal::PortalState& searchOf)
      : mDatabase(database), mUnchangedFrom(std::move(unchangedFrom)), mSearchOf(&searchOf) {}

  Sqlite::Connection& database() { return mDatabase; }
  // A share of the reading: the search goes first, then the history is taken.
  std::unique_lock<std::recursive_mutex> share() {
    giveWay();
    return take();
  }
  // The two halves, for a reader that takes a lock of its own between them: never one that a
  // search may want while the reader waits for it.
  void giveWay() {
    if (mUnchangedFrom) HistoryValuesWork::GiveWayToTheSearch(*mSearchOf);
  }
  std::unique_lock<std::recursive_mutex> take() {
    auto lock = mUnchangedFrom ? mDatabase.lockAfterOthers() : mDatabase.lock();
    if (mUnchangedFrom && mDatabase.changeMark() != mUnchangedFrom->value()) throw HistoryChanged{};
    return lock;
  }

private:
  Sqlite::Connection& mDatabase;
  const std::shared_ptr<const CountedMark> mUnchangedFrom;
  QVDPortal::PortalState* const mSearchOf = nullptr;  // with mUnchangedFrom
};

// The local jobs of the smaller side of the split by whether the portal's values hold a copy of
// them, from the job keys: the copies (when there are no more of them than of the others) or the
// others.
struct LocalJobs {
  JobIDList listed;
  bool listedAreCopies = true;
};

// Every job key's capture (none for a text in no capture's form) with its row id, in capture
// order, as the history stood at one change mark. Read ahead while the portal's values are on
// their way: at a hundred thousand jobs it takes a tenth of a second.
struct CaptureListing {
  struct Key {
    std::optional<CaptureSet::Capture> capture;
    qint64 rowid = 0;
  };
  std::vector<Key> keys;
};

// Reads the listing a share at a time.
CaptureListing listCaptures(HistoryShares& history);
LocalJobs localJobsOf(HistoryShares& history, const CaptureListing& listing, const CaptureSet& captures);

// What carries counts made without the copies of one set of the portal's captures over to another
// set: the local jobs the new set holds and the old one did not, whose rows are taken away, and
// those only the old one held, whose rows are added back.
struct CarriedJobs {
  JobIDList joined;
  JobIDList left;
};
// None when carrying would read as many jobs as counting anew (localJobsOf) does. A collection of
// the portal's values that finds a colleague's new job, or the jobs a backlog took up since the
// last one, changes the captures by a few jobs: a new count of the copies read tens of thousands
// of jobs' rows while a backlog went up.
std::optional<CarriedJobs> jobsCarriedOver(HistoryShares& history, const CaptureListing& listing,
                                           const CaptureSet& before, const CaptureSet& after);

// Adds (or with sign -1 takes away) the rows of the jobs to their creators' counts.
void countJobs(HistoryShares& history, const CountedTable& counted, const JobIDList& jobs, qint64 sign,
               const LocalScope& scope, Visibility& visible, CountsByCreator& creators);

// Counts one table's local rows of the jobs the portal's values do not already count. When most
// jobs are not in the portal's values, that is every row from the usage tables less the rows of
// the copies; when most are, the rows of the others read directly, so that no more than half the
// jobs' rows are ever read. A failure leaves that table's local counts empty, and gives false.
bool countLocal(HistoryShares& history, const CountedTable& counted, const LocalJobs& jobs, const LocalScope& scope,
                Visibility& visible, CountsByCreator& creators);

// Carries one table's counts over as jobsCarriedOver found.
void carryLocal(HistoryShares& history, const CountedTable& counted, const CarriedJobs& jobs, const LocalScope& scope,
                Visibility& visible, CountsByCreator& creators);

// A count or listing on a worker thread reads thousands of pages of the history, which SQLite
// keeps cached until the first read after another program's change drops them all: that read,
// on the user-interface thread at the next opening of the search page, waited for them to be
// freed. The worker gives them back itself when it is done.
void releasePagesRead(Sqlite::Connection& database);

// The capture identifier of a local job, from the job keys; empty when it has none.
QString captureOf(Sqlite::Connection& database, const QString& jobID);

}  // namespace T7NApp::SuggestionCounting
