#pragma once

// The files of the program's databases opened through a layer that gathers SQLite's writes.
//
// SQLite hands the system every page of a file in a write of its own: a job of megabytes at the
// history's kibibyte pages is tens of thousands of system calls, which took longer than the
// pages' enciphering. The layer gathers writes that follow one another in a file into one of up
// to 64 KiB, and hands the gathered bytes to the system, in the order written,
// before anything that reads the file, asks its size, syncs it, truncates it, lets go of its lock
// or closes it. SQLite counts a write as lasting only once it has synced the file, so what is on
// disk at each sync, and after a crash, is what it was without the layer.
namespace Sqlite::GatheredWrites {

// The layer's name for sqlite3_open_v2, registered on first use; nullptr when it could not be
// (the system's own layer then serves).
const char* vfsName();

// How many gathered writes the layer has handed the system, and how many SQLite asked for:
// for the tests that check that writes are gathered.
struct Counts {
  long long asked = 0;
  long long handed = 0;
};
Counts counts();

}  // namespace Sqlite::GatheredWrites
