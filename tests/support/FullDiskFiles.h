#pragma once

#include <atomic>
#include <cstdint>

// SQLite's files as on a disk that fills up: while it lives, every database connection opened
// goes through a file layer of SQLite's public interface that passes everything to the system's
// own, except that a write is refused as SQLite's own layer refuses it when the disk is full
// (SQLITE_FULL) once the room given is used up. As SQLite's own tests do it, without a small file
// system to mount. Connections opened before it was made, or after it is gone, are not affected.
class FullDiskFiles {
public:
  FullDiskFiles();
  ~FullDiskFiles();
  FullDiskFiles(const FullDiskFiles&) = delete;
  FullDiskFiles& operator=(const FullDiskFiles&) = delete;

  // The bytes that may still be written; writes beyond them are refused whole.
  void leaveRoom(std::int64_t bytes) { room().store(bytes); }
  // As much room as any test needs: writes go through again.
  void freeSpace() { room().store(kPlenty); }
  // How many writes have been refused so far.
  int refused() const { return refusedWrites().load(); }

  static std::atomic<std::int64_t>& room();
  static std::atomic<int>& refusedWrites();

private:
  static constexpr std::int64_t kPlenty = INT64_MAX / 2;
};
