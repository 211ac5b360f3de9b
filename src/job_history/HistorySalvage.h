#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "database/Sqlite.h"

// A history file whose pages no longer read (cut short by a full disk or a crash, bytes changed on
// the disk) is found at open, kept aside and replaced by a new history holding the jobs that
// still read in it.
namespace HistorySalvage {

// Whether the file is as the last connection to it left it when it closed (see closingNoted):
// then its pages are as sound as they were then, and the check of every page, minutes for a
// large history, is not needed. The note is used up, so a run that ends without closing the file
// (a crash, a kill) leaves the next start to check it.
bool unchangedSinceClosed(const QString& file);

// The connection, which notes the file as it leaves it when the last holder lets it go; with a
// check pending, only once the check has found the file sound.
std::shared_ptr<Sqlite::Connection> closingNoted(std::shared_ptr<Sqlite::Connection> database, const QString& file,
                                                 std::shared_ptr<const std::atomic<bool>> checkedSound = nullptr);

// Whether the history file fails SQLite's check of its pages. `opened` is the connection the
// ordinary open gave, or nullptr when that failed; then the file is opened once more to tell a
// damaged file from one kept by another key or busy in another copy, which are left alone.
bool isDamaged(const std::shared_ptr<Sqlite::Connection>& opened, const QString& file, const QString& key);

// Whether the file is shorter than its pages say: a history cut short by a full disk or a crash,
// found at once without reading its pages. False when it cannot be told.
bool isCutShort(Sqlite::Connection& opened);

// What a crash left of the transaction it cut off, told by the rollback journal beside the file
// before an open plays it back (and removes it): none; one SQLite puts back whole, every page it
// changed as it was; or one whose journal was not written whole, which SQLite puts back only as
// far as its records read, so that any page of the file may be left half-changed.
enum class CutOffTransaction { None, Restorable, PartlyRestorable };
CutOffTransaction cutOffTransaction(const QString& file);

// What the check after an unclean end reads: what a crash can have left unfinished (the trees of
// every table and index, and the newest jobs' records, which the last transactions wrote), or
// every page of the file, after a transaction that could not be put back whole.
// HistoryCrashCheck.cpp says why the first is enough.
enum class CheckExtent { WhatACrashLeaves, EveryPage };

// Whether the history file fails a check of its pages made in short reads, each a read
// transaction of its own, so that the open history's writes go on between them: every row of
// every table with the values the extent reads, and every entry of every index. For a history
// that may be damaged (not closed cleanly) while it is already in use: run on a worker with its
// own connection. Between two reads it waits while the user acts (UserActivity::waitUntilIdle),
// so that a press meets no read of it but the one under way. `stopped` is asked between reads:
// true gives up, and the file counts as sound.
// `newestJobs` is how many of the newest jobs have their records read after an unclean end: more
// than the last transactions of any run wrote in the seconds before its end.
inline constexpr int kNewestJobsChecked = 100;
bool isDamagedInSlices(const QString& file, const QString& key, const std::function<bool()>& stopped,
                       CheckExtent extent = CheckExtent::WhatACrashLeaves, int newestJobs = kNewestJobsChecked);

// The check of isDamagedInSlices as the program runs it behind the window after an unclean end,
// seconds at a large history (minutes for every page), on a thread of its own. Gone, it gives up
// the check and waits for its thread.
class CheckBehindWindow {
public:
  CheckBehindWindow();
  ~CheckBehindWindow();
  CheckBehindWindow(const CheckBehindWindow&) = delete;
  CheckBehindWindow& operator=(const CheckBehindWindow&) = delete;

  // Starts the check of the file, after any started before it.
  QFuture<bool> start(const QString& file, const QString& key, CheckExtent extent = CheckExtent::WhatACrashLeaves);
  // Has every check give up at its next read, the file counting as sound; for good.
  void stop();

private:
  QThreadPool mThread;
  std::shared_ptr<std::atomic<bool>> mStopped = std::make_shared<std::atomic<bool>>(false);
};

// A write into the open history found it damaged: its close is not noted (see closingNoted), so
// that the next start checks it and repairs it.
void noteFoundDamaged(const QString& file);

// Keeps the salt of the history file (its first bytes, which every page's key depends on) in a
// note beside it, "<file>.salt", when the note does not hold it yet: with the file's head
// destroyed, its other pages still read under the kept salt (SqlitePages::File). For a file
// that opened, whose salt is then sound. The salt is no secret: the file itself holds it plain.
void noteSalt(const QString& file);

// Moves the damaged file, and the journal and salt note that belong to it, out of the way of a
// new one: the path it was moved to, or empty when it stays where it is.
QString keepAside(const QString& file);

// What a salvage gave back: the jobs copied, and the jobs left behind: as many as the file's own
// count of its jobs says are missing, or as some row of the file still names where that count
// did not read. Of those, how many the portal holds, and how many nothing in the file tells of
// (their key rows did not read either), so that whether the portal holds them is not known.
struct Salvaged {
  int recovered = 0;
  int lost = 0;
  int lostOnPortal = 0;
  int lostUntold = 0;
  bool countRead = true;  // false: more jobs than `lost` may have been lost
};

// How far a salvage is: `done` of `total` steps, total 0 while it cannot be told. Told on the
// salvage's thread.
using SalvageProgress = std::function<void(qint64 done, qint64 total)>;

// Copies every job of the damaged file whose record still reads, whatever page is damaged, with
// its metadata and colours, into the new history, a share at a time, so that jobs can be saved
// into it meanwhile. A job whose record cannot be read is passed over; a failure to write into
// the new history raises.
Salvaged copyReadableJobs(const QString& damagedFile, const QString& key, Sqlite::Connection& into,
                          const SalvageProgress& progress = {});

}  // namespace HistorySalvage
