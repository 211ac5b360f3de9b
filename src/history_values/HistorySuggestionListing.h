#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <mutex>
#include <utility>

#include "history_values/HistorySuggestionLocalCounts.h"
#include "database/Sqlite.h"

namespace T7NApp::SuggestionCounting {

// The capture listing of one state of the history, read ahead on a worker thread while the
// portal's values are on their way, or by the count that needs it.
class KeptListing {
public:
  using Listing = std::shared_ptr<const CaptureListing>;

  // Starts reading the listing of the history as it stands (its lock held), unless it is kept or
  // on its way already, giving way to the portal state's history search. The state outlives the
  // reading: what keeps this listing with it waits for the reading as it goes.
  void readAhead(const std::shared_ptr<Sqlite::Connection>& database, QVDPortal::PortalState& portal) {
    const std::pair<qint64, qint64> mark = database->changeMark();
    const std::lock_guard guard(mMutex);
    if (isOf(database, mark)) return;
    mConnection = database;
    mMark = mark;
    mReading = QtConcurrent::run([database, mark, &portal]() -> Listing {
      Listing listing;
      try {
        HistoryShares history(*database, std::make_shared<const CountedMark>(mark), portal);
        listing = std::make_shared<const CaptureListing>(listCaptures(history));
      } catch (const HistoryChanged&) {
        // Read again by the count, of the history as it then stands.
      } catch (const std::exception&) {
        // Likewise.
      }
      releasePagesRead(*database);
      return listing;
    });
  }

  // The listing of the history at the mark: the one kept or read ahead (waited for when the
  // caller holds no lock of the history), else one read here.
  Listing of(HistoryShares& history, const std::shared_ptr<Sqlite::Connection>& database,
             const std::pair<qint64, qint64>& mark, bool mayWait) {
    QFuture<Listing> reading;
    {
      const std::lock_guard guard(mMutex);
      if (isOf(database, mark)) reading = mReading;
    }
    if (reading.isValid() && (mayWait || reading.isFinished())) {
      if (Listing listing = reading.result()) return listing;
    }
    Listing listing = std::make_shared<const CaptureListing>(listCaptures(history));
    const std::lock_guard guard(mMutex);
    mConnection = database;
    mMark = mark;
    mReading = QtFuture::makeReadyFuture(listing);
    return listing;
  }

  // The listing kept across writes that change no capture and no row (upload marks).
  void carryOver(const std::shared_ptr<Sqlite::Connection>& database, const std::pair<qint64, qint64>& before,
                 const std::pair<qint64, qint64>& after) {
    const std::lock_guard guard(mMutex);
    if (isOf(database, before)) mMark = after;
  }

  // Keeps nothing: a reading on its way ends on its own. Returns it, for a caller that waits.
  QFuture<Listing> forget() {
    const std::lock_guard guard(mMutex);
    mConnection.reset();
    mMark = {-1, -1};
    return std::exchange(mReading, {});
  }

private:
  bool isOf(const std::shared_ptr<Sqlite::Connection>& database, const std::pair<qint64, qint64>& mark) const {
    return mReading.isValid() && mMark == mark && !mConnection.expired() && !mConnection.owner_before(database) &&
           !database.owner_before(mConnection);
  }

  std::mutex mMutex;
  std::weak_ptr<Sqlite::Connection> mConnection;
  std::pair<qint64, qint64> mMark{-1, -1};
  QFuture<Listing> mReading;  // its result, when finished, is the listing: none if it could not be read
};

}  // namespace T7NApp::SuggestionCounting
