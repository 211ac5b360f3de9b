// Filter suggestions counted from the local history and the portal's history values.

#include "history_values/HistorySuggestions.h"

#include <QJsonObject>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <mutex>
#include <optional>

#include "history_values/HistorySuggestionListing.h"
#include "history_values/HistorySuggestionLocalCounts.h"
#include "history_values/HistoryValuesSession.h"
#include "job_history/HistoryJobRows.h"
#include "job_history/HistorySearchSupport.h"
#include "portal_state/QVDPortal.h"
#include "storage/HistoryWrites.h"
#include "storage/T7NApp.h"

namespace T7NApp {

namespace {

using HistorySearchSupport::CreatorVisibility;
using namespace SuggestionCounting;

const QString kColor = QStringLiteral("color");
const QString kKey = QStringLiteral("key");
const QString kValue = QStringLiteral("value");

// Everything the lists are made of, for one state of the history, of the portal's values and of
// the user's rights, and the lists asked for so far.
struct Counts {
  std::weak_ptr<Sqlite::Connection> connection;
  std::pair<qint64, qint64> mark{-1, -1};
  qint64 capturesNumber = -1;
  CaptureSet captures;  // whose local copies the counts leave out
  bool whole = false;   // every table counted, so that other counts may be carried from these
  LocalScope scope;
  Visibility visible;
  CountsByCreator local;
  // The lists asked for so far, by kind, key and creator: with no portal's values held (which the
  // search page shows at every opening until the values come) and with the latest values.
  using Lists = QHash<QString, QList<SuggestionPair>>;
  Lists listsAlone;
  Lists lists;
  qint64 listsPortalNumber = -1;  // of the portal's values those were made with
  Lists& listsWith(qint64 portalNumber) {
    if (portalNumber < 0) return listsAlone;
    if (listsPortalNumber != portalNumber) {
      lists.clear();
      listsPortalNumber = portalNumber;
    }
    return lists;
  }
  void clearLists() {
    listsAlone.clear();
    lists.clear();
  }
};

// Counts of the other captures carried over to these, when that reads fewer jobs than counting
// anew; false when they are not.
template <class ListingOf>
bool carryLocalJobs(HistoryShares& history, const Counts& other, ListingOf listingOf, Counts& counts) {
  try {
    const std::optional<CarriedJobs> carried = jobsCarriedOver(history, *listingOf(), other.captures, counts.captures);
    if (!carried) return false;
    CountsByCreator local = other.local;
    Visibility visible = other.visible;
    for (const CountedTable& counted : {kColorRows, kMetadataRows})
      carryLocal(history, counted, *carried, counts.scope, visible, local);
    counts.local = std::move(local);
    counts.visible = std::move(visible);
    counts.whole = true;
    return true;
  } catch (const std::exception&) {
    return false;  // counted anew
  }
}

// The local counts of every job the captures do not name: none when the history cannot be read.
// Counts of other captures that stand for the same history are carried over when that is
// cheaper, unless a table could not be counted for them: its counts carried would be wrong, not
// empty.
template <class ListingOf>
void countLocalJobs(HistoryShares& history, const std::optional<Counts>& other, ListingOf listingOf, Counts& counts) {
  const CaptureSet& captures = counts.captures;
  if (other && other->whole && !captures.isEmpty() && carryLocalJobs(history, *other, listingOf, counts)) return;
  try {
    const LocalJobs jobs = captures.isEmpty() ? LocalJobs() : localJobsOf(history, *listingOf(), captures);
    bool whole = true;
    for (const CountedTable& counted : {kColorRows, kMetadataRows})
      whole = countLocal(history, counted, jobs, counts.scope, counts.visible, counts.local) && whole;
    counts.whole = whole;
  } catch (const std::exception&) {
    // No local counts: the portal's stand alone.
  }
}

// One source's occurrences of the kind for a creator (empty: all of them).
void addTo(Tally& tally, const CountsByCreator& creators, const QString& kind, const QString& metadataKey,
           const QString& creator) {
  for (auto it = creators.cbegin(); it != creators.cend(); ++it) {
    if (!creator.isEmpty() && it.key() != creator) continue;
    if (kind == kColor) tally.add(it->colors);
    else if (kind == kKey) tally.add(it->keys);
    else tally.add(it->values.value(metadataKey));
  }
}

bool spoiled(const PortalCounts& portal, const QString& kind, const QString& creator) {
  if (portal.unreadable) return true;
  const QSet<QString>& creators = kind == kColor ? portal.unreadableColors : portal.unreadableFields;
  return creator.isEmpty() ? !creators.isEmpty() : creators.contains(creator);
}

// The counts kept between calls: the history and the portal's values are walked again only when
// they, the workspace or the user's rights have changed, not at every opening of the search page.
class KeptCounts {
public:
  // The counts kept: for the values without captures (those the search page shows while it
  // collects the portal's), for the latest captures, and prepared for captures to come.
  enum Slot { Alone, Latest, Prepared, kSlots };

  // The portal's values of many jobs are counted in shares on the pool; none: on the asking thread.
  explicit KeptCounts(WorkPool* work) : mWork(work) {}
  // Its counts on worker threads read it.
  ~KeptCounts() { stopCountingAhead(); }

  QList<SuggestionPair> usage(QVDPortal::PortalState& state, const QString& kind, const QString& metadataKey,
                              const QString& creator, const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const PortalCounts& portal = portalCounts(state);
    if (spoiled(portal, kind, creator)) return {};
    Counts& counts = localCounts(state, portal, scope);
    Counts::Lists& lists = counts.listsWith(portal.number);
    const QString listKey = QStringList{kind, metadataKey, creator}.join(QChar(0));
    if (const auto known = lists.constFind(listKey); known != lists.constEnd()) return *known;
    Tally tally;
    addTo(tally, portal.creators, kind, metadataKey, creator);
    addTo(tally, counts.local, kind, metadataKey, creator);
    return lists[listKey] = tally.largestFirst(mRanks);
  }

  // A new job saved by this program adds its own rows to the local counts made just before the
  // save, unless it is a copy of one of the portal's jobs, which the portal's values count.
  void carryOverSave(QVDPortal::PortalState& state, const QString& jobID, const std::pair<qint64, qint64>& before,
                     const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (!database) return;
    const auto lock = database->lock();
    HistoryShares history(*database);
    for (Counts& counts : mCounts) {
      if (!ofConnection(counts, database) || counts.mark != before) continue;
      try {
        if (!counts.captures.contains(captureOf(*database, jobID))) {
          for (const CountedTable& counted : {kColorRows, kMetadataRows})
            countJobs(history, counted, {jobID}, 1, counts.scope, counts.visible, counts.local);
        }
        counts.clearLists();
        counts.mark = after;
      } catch (const std::exception&) {
        // Counted again at the next use: the mark no longer matches.
        counts = Counts();
      }
    }
  }

  // The count on its way carried over a write that changes nothing it reads. Called with the
  // history's lock still held from the write, so that the count never finds the write in without
  // its carry; so it takes no lock that is taken before the history's.
  void carryCountAheadOver(const std::pair<qint64, qint64>& before, const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mAheadMarkMutex);
    if (mAheadMark) mAheadMark->carryOver(before, after);
    if (mPreparingMark) mPreparingMark->carryOver(before, after);
  }

  // Counts of the history as it stood before writes that change nothing they read.
  void carryOverUnread(QVDPortal::PortalState& state, const std::pair<qint64, qint64>& before,
                       const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (!database) return;
    for (Counts& counts : mCounts) {
      if (ofConnection(counts, database) && counts.mark == before) counts.mark = after;
    }
    mListing.carryOver(database, before, after);
  }

  // Whether the lists need no local job read one by one: either the portal's values hold none of
  // them, or the counts of the latest captures hold.
  bool atHand(QVDPortal::PortalState& state, const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const PortalCounts& portal = portalCounts(state);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (portal.captures.isEmpty() || !database) return true;
    const auto lock = database->lock();
    return holds(mCounts[Latest], portal, scope, database);
  }

  // Whether some counts kept stand for the history, the scope and the user's rights of now.
  bool historyStands(QVDPortal::PortalState& state, const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (!database) return false;
    const auto lock = database->lock();
    return std::any_of(std::begin(mCounts), std::end(mCounts),
                       [&](const Counts& counts) { return standFor(counts, scope, database); });
  }

  QFuture<void> countAhead(QVDPortal::PortalState& state, const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const PortalCounts& portal = portalCounts(state);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (portal.captures.isEmpty() || !database) return QtFuture::makeReadyFuture();
    auto counts = std::make_shared<Counts>();
    {
      const auto lock = database->lock();
      if (holds(mCounts[Latest], portal, scope, database)) return QtFuture::makeReadyFuture();
      *counts = Counts{.connection = database, .mark = database->changeMark(), .capturesNumber = portal.capturesNumber,
                       .captures = portal.captures, .scope = scope, .visible = Visibility(state)};
    }
    // A count already on its way for the same history and captures is waited for, not repeated.
    const std::lock_guard markGuard(mAheadMarkMutex);
    if (mAhead.isRunning() && mAheadMark && mAheadMark->value() == counts->mark &&
        mAheadOf.capturesNumber == counts->capturesNumber && mAheadOf.scope.workspace == scope.workspace &&
        mAheadOf.scope.includeUnbound == scope.includeUnbound)
      return mAhead;
    mAheadOf = Counts{.capturesNumber = counts->capturesNumber, .scope = scope};
    mAheadMark = std::make_shared<CountedMark>(counts->mark);
    // Counts prepared for these captures, or nearly these, are carried over once they are made:
    // waited for rather than counted beside.
    mAhead = QtConcurrent::run([this, &state, database, counts, mark = mAheadMark, preparing = mPreparing,
                                generation = mGeneration]() mutable {
      preparing.waitForFinished();
      countAheadOnThisThread(state, database, baseFor(counts->scope, database), *counts, mark, generation,
                             Slot::Latest);
    });
    return mAhead;
  }

  // The kept values an earlier run left, read as the history browser opens, are likely the
  // captures of the values its search page collects next. The local counts for them are made
  // ahead on a worker thread, to be carried over to those captures, or to nearly those, when the
  // values come: made then, from nothing, they kept the lists waiting for seconds while a backlog
  // went up.
  QFuture<void> prepare(QVDPortal::PortalState& state, const CaptureSet& captures, const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (captures.isEmpty() || !database) return QtFuture::makeReadyFuture();
    auto counts = std::make_shared<Counts>();
    {
      const auto lock = database->lock();
      if (baseOf(scope, database)) return QtFuture::makeReadyFuture();  // carried from those instead
      *counts = Counts{.connection = database,
                       .mark = database->changeMark(),
                       .captures = captures,
                       .scope = scope,
                       .visible = Visibility(state)};
    }
    const std::lock_guard markGuard(mAheadMarkMutex);
    if (mPreparing.isRunning()) return mPreparing;
    mPreparingMark = std::make_shared<CountedMark>(counts->mark);
    mPreparing = QtConcurrent::run([this, &state, database, counts, mark = mPreparingMark, generation = mGeneration] {
      countAheadOnThisThread(state, database, std::nullopt, *counts, mark, generation, Slot::Prepared);
    });
    return mPreparing;
  }

  // The local counts of new captures read the capture listing of the history: read ahead unless
  // the counts of the latest captures stand for the history, which new values of the same
  // captures leave standing.
  void listAhead(QVDPortal::PortalState& state, const LocalScope& scope) {
    const std::lock_guard guard(mMutex);
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (!database) return;
    const auto lock = database->lock();
    if (!standFor(mCounts[Latest], scope, database)) mListing.readAhead(database, state);
  }

  // Lets a count or listing on its way end, and keeps nothing they made.
  void stopCountingAhead() {
    QFuture<void> ahead, preparing;
    {
      const std::lock_guard guard(mMutex);
      ++mGeneration;
      ahead = mAhead;
      const std::lock_guard markGuard(mAheadMarkMutex);
      preparing = mPreparing;
    }
    ahead.waitForFinished();
    preparing.waitForFinished();
    mListing.forget().waitForFinished();
  }

  // On the collection's thread: whether its captures are the latest ones.
  void compareWithTheLatest(PortalCounts& portal) {
    CaptureSet latest;
    {
      const std::lock_guard guard(mMutex);
      latest = mLastCaptures;
      portal.comparedWith = mLastCapturesNumber;
    }
    portal.sameAsCompared = portal.captures == latest;
    // The equal set held already stands for both, and this one is let go here rather than on the
    // user-interface thread, which lets the counts go.
    if (portal.sameAsCompared) portal.captures = latest;
  }

  void take(const PortalCounts& counts, qint64 number) {
    const std::lock_guard guard(mMutex);
    mTaken = counts;
    mTaken->number = number;
  }

  void clear() {
    const std::lock_guard guard(mMutex);
    mPortal = PortalCounts();
    mTaken.reset();
    mRanks = TextRanks();
    mLastCaptures = CaptureSet();
    ++mLastCapturesNumber;  // counts compared with the captures before stand for nothing
    ++mGeneration;          // nor does a count on its way
    for (Counts& counts : mCounts) counts = Counts();
    mListing.forget();
  }

private:
  // Whether the counts were made from this connection, which is still open.
  static bool ofConnection(const Counts& counts, const std::shared_ptr<Sqlite::Connection>& database) {
    return !counts.connection.expired() && !counts.connection.owner_before(database) &&
           !database.owner_before(counts.connection);
  }

  // The counts of the values of the state these counts belong with.
  const PortalCounts& portalCounts(QVDPortal::PortalState& state) {
    const std::optional<QVDPortal::HistoryValues> data = state.CloudHistoryValues();
    const qint64 number = data ? state.HistorySuggestionDataNumber() : -1;
    const QString accessKey = state.HistorySuggestionAccessKey();
    if (number == mPortal.number && accessKey == mPortal.accessKey && mPortal.visible.stillHolds()) return mPortal;
    if (mTaken && mTaken->number == number && mTaken->accessKey == accessKey && mTaken->visible.stillHolds()) {
      keep(*mTaken);
    } else {
      PortalCounts portal{.number = number, .accessKey = accessKey, .visible = Visibility(state)};
      if (data) countPortal(*data, portal, mWork);
      keep(std::move(portal));
    }
    mTaken.reset();
    return mPortal;
  }

  void keep(PortalCounts portal) {
    // Each press of the search page collects the values anew, mostly of the same jobs: the local
    // counts made for those jobs still hold. Comparing a hundred thousand captures took the
    // user-interface thread a while: the collection's thread compares them, and its answer stands
    // while no other captures came since.
    const bool same =
        portal.comparedWith == mLastCapturesNumber ? portal.sameAsCompared : portal.captures == mLastCaptures;
    if (portal.captures.isEmpty()) {
      portal.capturesNumber = 0;
    } else if (same) {
      portal.capturesNumber = mLastCapturesNumber;
      portal.captures = mLastCaptures;  // one set of a hundred thousand held, not two equal ones
    } else {
      mLastCaptures = portal.captures;
      portal.capturesNumber = ++mLastCapturesNumber;
    }
    mPortal = std::move(portal);
  }

  Counts& localCounts(QVDPortal::PortalState& state, const PortalCounts& portal, const LocalScope& scope) {
    Counts& counts = mCounts[portal.captures.isEmpty() ? Alone : Latest];
    const auto database = HistorySearchSupport::searchableHistory(state);
    if (!database) {
      counts = Counts();
      return counts;
    }
    const auto lock = database->lock();
    if (holds(counts, portal, scope, database)) return counts;
    std::optional<Counts> other = baseOf(scope, database);
    counts = Counts{.connection = database, .mark = database->changeMark(), .capturesNumber = portal.capturesNumber,
                    .captures = portal.captures, .scope = scope, .visible = Visibility(state)};
    HistoryShares history(*database);
    countLocalJobs(history, other, [&] { return mListing.of(history, database, counts.mark, false); }, counts);
    return counts;
  }

  // Whether the counts are those of the history as it stands (its lock held), for the scope and
  // the user's rights of now, whatever captures they leave out.
  static bool standFor(const Counts& counts, const LocalScope& scope, const std::shared_ptr<Sqlite::Connection>& database) {
    return ofConnection(counts, database) && database->changeMark() == counts.mark &&
           scope.workspace == counts.scope.workspace && scope.includeUnbound == counts.scope.includeUnbound &&
           counts.visible.stillHolds();
  }
  // The same, for the captures of now.
  static bool holds(const Counts& counts, const PortalCounts& portal, const LocalScope& scope,
                    const std::shared_ptr<Sqlite::Connection>& database) {
    return portal.capturesNumber == counts.capturesNumber && standFor(counts, scope, database);
  }

  // The counts of the history as it stands (its lock held) to carry others from: those of the
  // latest captures, else those prepared.
  std::optional<Counts> baseOf(const LocalScope& scope, const std::shared_ptr<Sqlite::Connection>& database) const {
    for (const Slot slot : {Slot::Latest, Slot::Prepared}) {
      if (standFor(mCounts[slot], scope, database)) return mCounts[slot];
    }
    return std::nullopt;
  }
  // The same on a worker thread, which takes the history's lock only once it has let go of the
  // counts': a writer that holds the history may be waiting to carry them over its write.
  std::optional<Counts> baseFor(const LocalScope& scope, const std::shared_ptr<Sqlite::Connection>& database) {
    std::optional<Counts> candidates[] = {std::nullopt, std::nullopt};
    {
      const std::lock_guard guard(mMutex);
      candidates[0] = mCounts[Latest];
      candidates[1] = mCounts[Prepared];
    }
    const auto lock = database->lock();
    for (std::optional<Counts>& candidate : candidates) {
      if (standFor(*candidate, scope, database)) return std::move(candidate);
    }
    return std::nullopt;
  }

  // Counts on the worker thread from the mark on, kept when the history still stands there. The
  // state these counts belong with outlives the count: they wait for it as they go.
  void countAheadOnThisThread(QVDPortal::PortalState& state, const std::shared_ptr<Sqlite::Connection>& database,
                              const std::optional<Counts>& other, Counts& counts,
                              const std::shared_ptr<const CountedMark>& mark, qint64 generation, Slot slot) {
    try {
      HistoryShares history(*database, mark, state);
      countLocalJobs(history, other, [&] { return mListing.of(history, database, counts.mark, true); }, counts);
      // The search goes first before the counts are locked, not while they are: a search that
      // writes upload marks carries these counts over them under that lock, and a wait for it
      // with the lock held kept both waiting until the wait gave up, two seconds on.
      history.giveWay();
      const std::lock_guard guard(mMutex);
      const auto lock = history.take();
      counts.mark = mark->value();  // the history as it stands, the writes carried over included
      const bool current = slot == Slot::Prepared || counts.capturesNumber == mLastCapturesNumber;
      if (generation == mGeneration && current) mCounts[slot] = std::move(counts);
    } catch (const HistoryChanged&) {
      // Not kept: the lists ask again.
    } catch (const std::exception&) {
      // The history closed meanwhile.
    }
    releasePagesRead(*database);
  }

  std::mutex mMutex;
  TextRanks mRanks;
  WorkPool* const mWork;
  PortalCounts mPortal;
  std::optional<PortalCounts> mTaken;  // counted on the collection's thread, not yet used
  CaptureSet mLastCaptures;
  qint64 mLastCapturesNumber = 0;
  Counts mCounts[kSlots];
  KeptListing mListing;
  QFuture<void> mAhead;  // the count on a worker thread, if any
  Counts mAheadOf;       // what it counts: its captures and scope
  std::mutex mAheadMarkMutex;                // taken after mMutex, and after the history's lock
  std::shared_ptr<CountedMark> mAheadMark;   // the state of the history it counts
  QFuture<void> mPreparing;                  // the count of the prepared slot on its way, if any
  std::shared_ptr<CountedMark> mPreparingMark;
  qint64 mGeneration = 0;  // moved by a reset: a count started before keeps nothing
};

}  // namespace

// The counts belong with the session of the values they count, and a new session starts without
// them.
struct SuggestionCountsKept {
  explicit SuggestionCountsKept(WorkPool* work) : counts(work) {}
  KeptCounts counts;
};

std::shared_ptr<SuggestionCountsKept> MakeSuggestionCountsKept(WorkPool* work) {
  return std::make_shared<SuggestionCountsKept>(work);
}

namespace {

KeptCounts& keptCounts(QVDPortal::HistoryValuesSession& session) { return session.suggestionCounts().counts; }

QStringList textsOf(const QList<SuggestionPair>& suggestions) {
  QStringList texts;
  for (const SuggestionPair& suggestion : suggestions) texts << suggestion.first;
  return texts;
}

}  // namespace

void CarrySuggestionCountsOverSave(QVDPortal::HistoryValuesSession& session, const QString& jobID,
                                   const std::pair<qint64, qint64>& before, const std::pair<qint64, qint64>& after) {
  keptCounts(session).carryOverSave(session.portal(), jobID, before, after);
}

void CarrySuggestionCountsOverUploadMarks(QVDPortal::HistoryValuesSession& session, const std::pair<qint64, qint64>& before,
                                          const std::pair<qint64, qint64>& after) {
  keptCounts(session).carryOverUnread(session.portal(), before, after);
}

void CarrySuggestionCountAheadOverUploadMarks(QVDPortal::HistoryValuesSession& session, const std::pair<qint64, qint64>& before,
                                              const std::pair<qint64, qint64>& after) {
  keptCounts(session).carryCountAheadOver(before, after);
}

namespace {
// The store's own writes carry the counts kept by each session of the state the store was handed.
void carryOverSave(QVDPortal::PortalState& portal, const QString& jobID, const HistoryChangeMark& before,
                   const HistoryChangeMark& after) {
  QVDPortal::HistoryValuesSession::forEachOf(
      portal, [&](QVDPortal::HistoryValuesSession& session) { CarrySuggestionCountsOverSave(session, jobID, before, after); });
}
void carryAheadOverUploadMarks(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                               const HistoryChangeMark& after) {
  QVDPortal::HistoryValuesSession::forEachOf(portal, [&](QVDPortal::HistoryValuesSession& session) {
    CarrySuggestionCountAheadOverUploadMarks(session, before, after);
  });
}
void carryOverUploadMarks(QVDPortal::PortalState& portal, const HistoryChangeMark& before, const HistoryChangeMark& after) {
  QVDPortal::HistoryValuesSession::forEachOf(portal, [&](QVDPortal::HistoryValuesSession& session) {
    CarrySuggestionCountsOverUploadMarks(session, before, after);
  });
}
const OnHistoryWrites kCarriedOverTheStoresWrites({.newJobSaved = &carryOverSave,
                                                   .uploadMarksWrittenLocked = &carryAheadOverUploadMarks,
                                                   .uploadMarksWritten = &carryOverUploadMarks});
}  // namespace

struct PortalHistoryValueCounts {
  PortalCounts counts;
};

std::shared_ptr<const PortalHistoryValueCounts> CountPortalHistoryValues(QVDPortal::HistoryValuesSession& session,
                                                                         const QVDPortal::HistoryValues& values) {
  QVDPortal::PortalState& portal = session.portal();
  auto counted = std::make_shared<PortalHistoryValueCounts>();
  counted->counts.accessKey = portal.HistorySuggestionAccessKey();
  counted->counts.visible = Visibility(portal);
  countPortal(values, counted->counts, session.work());
  keptCounts(session).compareWithTheLatest(counted->counts);
  return counted;
}

void TakePortalHistoryValueCounts(QVDPortal::HistoryValuesSession& session,
                                  const std::shared_ptr<const PortalHistoryValueCounts>& counts) {
  QVDPortal::PortalState& portal = session.portal();
  if (counts) keptCounts(session).take(counts->counts, portal.HistorySuggestionDataNumber());
}

namespace {

std::optional<LocalScope> currentScope(QVDPortal::PortalState& portal) {
  const LocalScope scope{portal.HistoryWorkspaceID(), portal.HistoryIncludesUnboundLocalJobs()};
  return scope.workspace.isEmpty() ? std::nullopt : std::optional(scope);
}

}  // namespace

bool SuggestionCountsAtHand(QVDPortal::HistoryValuesSession& session) {
  QVDPortal::PortalState& portal = session.portal();
  try {
    const auto scope = currentScope(portal);
    return !scope || keptCounts(session).atHand(portal, *scope);
  } catch (const std::exception&) {
    return true;  // the lists are then empty at once
  }
}

bool SuggestionCountsWaitOnlyForNewValues(QVDPortal::HistoryValuesSession& session) {
  QVDPortal::PortalState& portal = session.portal();
  try {
    const auto scope = currentScope(portal);
    return scope && keptCounts(session).historyStands(portal, *scope);
  } catch (const std::exception&) {
    return false;
  }
}

QFuture<void> CountSuggestionsAhead(QVDPortal::HistoryValuesSession& session) {
  QVDPortal::PortalState& portal = session.portal();
  try {
    if (const auto scope = currentScope(portal)) return keptCounts(session).countAhead(portal, *scope);
  } catch (const std::exception&) {
    // Nothing to count ahead: the lists count what they can when asked.
  }
  return QtFuture::makeReadyFuture();
}

void ListSuggestionCapturesAhead(QVDPortal::HistoryValuesSession& session) {
  QVDPortal::PortalState& portal = session.portal();
  try {
    if (const auto scope = currentScope(portal)) keptCounts(session).listAhead(portal, *scope);
  } catch (const std::exception&) {
    // The count reads the listing itself.
  }
}

QFuture<void> PrepareSuggestionCountsFor(QVDPortal::HistoryValuesSession& session,
                                         const std::shared_ptr<const PortalHistoryValueCounts>& counts) {
  QVDPortal::PortalState& portal = session.portal();
  try {
    if (const auto scope = currentScope(portal); scope && counts)
      return keptCounts(session).prepare(portal, counts->counts.captures, *scope);
  } catch (const std::exception&) {
    // The lists count when the values come.
  }
  return QtFuture::makeReadyFuture();
}

QList<SuggestionPair> HistorySuggestionUsage(QVDPortal::HistoryValuesSession& session, const QString& kind,
                                             const QString& metadataKey, const QString& creator) {
  QVDPortal::PortalState& portal = session.portal();
  try {
    if (kind != kColor && kind != kKey && kind != kValue) return {};
    const auto scope = currentScope(portal);
    if (!scope) return {};
    return keptCounts(session).usage(portal, kind, kind == kValue ? NormalizedText(metadataKey) : QString(),
                                    NormalizedUserID(creator), *scope);
  } catch (const std::exception&) {
    return {};
  }
}

QList<SuggestionPair> getColorUsage(QVDPortal::HistoryValuesSession& session, const QString& creator) {
  return HistorySuggestionUsage(session, kColor, {}, creator);
}

QStringList GetMetaDataFieldNames(QVDPortal::HistoryValuesSession& session, const QString& creator) {
  QStringList names = textsOf(HistorySuggestionUsage(session, kKey, {}, creator));
  std::sort(names.begin(), names.end(), TextOrder());
  return names;
}

QStringList getMetaDataValuesForKey(QVDPortal::HistoryValuesSession& session, const QString& metadataKey,
                                    const QString& creator) {
  return textsOf(HistorySuggestionUsage(session, kValue, metadataKey, creator));
}

}  // namespace T7NApp
