#pragma once

#include <QString>
#include <memory>

#include "platform/Sqlite.h"

// A history file whose pages no longer read (cut short by a full disk or a crash, bytes changed on
// the disk) is found at open, kept aside and replaced by a new history holding the jobs that
// still read in it.
namespace HistorySalvage {

// Whether the file is as the last connection to it left it when it closed (see closingNoted):
// then its pages are as sound as they were then, and the check of every page, minutes for a
// large history, is not needed. The note is used up, so a run that ends without closing the file
// (a crash, a kill) leaves the next start to check it.
bool unchangedSinceClosed(const QString& file);

// The connection, which notes the file as it leaves it when the last holder lets it go.
std::shared_ptr<Sqlite::Connection> closingNoted(std::shared_ptr<Sqlite::Connection> database, const QString& file);

// Whether the history file fails SQLite's check of its pages. `opened` is the connection the
// ordinary open gave, or nullptr when that failed; then the file is opened once more to tell a
// damaged file from one kept by another key or busy in another copy, which are left alone.
bool isDamaged(const std::shared_ptr<Sqlite::Connection>& opened, const QString& file, const QString& key);

// Moves the damaged file, and the journal that belongs to it, out of the way of a new one: the
// path it was moved to, or empty when it stays where it is.
QString keepAside(const QString& file);

// Copies every job of the damaged file whose row still reads, with its metadata and colours, into
// the new history in one transaction: the number of jobs copied. A job whose row cannot be read
// is passed over; a failure to write into the new history raises.
int copyReadableJobs(const QString& damagedFile, const QString& key, Sqlite::Connection& into);

}  // namespace HistorySalvage
