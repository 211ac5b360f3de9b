#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "cloud_libraries/TintoryTransport.h"
#include "database/Sqlite.h"

namespace Tintory {

// One value for each thread that asks for it, kept as long as its owner. A thread reads and
// changes only its own, so only finding it takes the lock; a value is never taken away while its
// owner lives (a thread's entry stays valid while others are added).
template <class T>
class PerThread {
public:
  T& mine() {
    std::lock_guard guard(mMutex);
    return mValues[std::this_thread::get_id()];
  }

private:
  std::mutex mMutex;
  std::unordered_map<std::thread::id, T> mValues;
};

// What the last synchronous request of a thread came to.
struct Outcome {
  bool failedToConnect = false;
  bool unauthorized = false;
};

// One thread's connection to the cache file of `generation`.
struct CacheConnection {
  quint64 generation = 0;
  std::unique_ptr<Sqlite::Connection> connection;
};

// What a catalogue keeps of its session with the service: the account every request made for
// it sends, the account's cache file, the outcome of each thread's requests and the requests
// under way. It is the catalogue's own, so that two catalogues (two sessions) share none of it.
struct Session {
  std::mutex mutex;  // guards the account and the choice of the cache file
  QString email;
  QString password;

  bool cacheChosen = false;  // a file was chosen for an account
  QString cacheEmail;        // as given when it was chosen
  QString cacheFile;
  bool cacheFailed = false;  // the chosen file could not be opened or made
  quint64 cacheGeneration = 0;  // a new one for every file chosen, so that threads reopen

  PerThread<CacheConnection> connections;
  PerThread<Outcome> outcomes;
  TintoryTransport::Requests requests;
};

}  // namespace Tintory
