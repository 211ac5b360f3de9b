#include "platform/SqliteGatheredWrites.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace Sqlite::GatheredWrites {

namespace {

constexpr const char* kName = "orvel-gathered";
// Large enough that a save's pages go to the system in a few hundred writes; below the 128 KiB
// that the system's layer writes at most in one call (it counts a longer write as a full disk).
constexpr size_t kMostGathered = 64 * 1024;

std::atomic<long long> gAsked{0}, gHanded{0};

sqlite3_vfs* gSystem = nullptr;  // the layer below, the system's own

// A file of the layer: the writes gathered so far, then the system's file, whose size the layer
// learns when it registers.
struct File {
  sqlite3_file base;  // first: SQLite sees a File as a sqlite3_file
  std::vector<char>* gathered;
  sqlite3_int64 gatheredAt;
  int failedUnseen;  // a hand-over's failure that SQLite does not hear of where it happens
  sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* fileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

// Hands the gathered writes to the system's file, in one write.
int handOver(File* file) {
  if (file->gathered->empty()) return SQLITE_OK;
  const int code = file->system()->pMethods->xWrite(file->system(), file->gathered->data(), int(file->gathered->size()),
                                                    file->gatheredAt);
  gHanded.fetch_add(1, std::memory_order_relaxed);
  file->gathered->clear();
  return code;
}

int fileClose(sqlite3_file* handle) {
  File* file = fileOf(handle);
  const int handed = handOver(file);
  const int closed = file->system()->pMethods->xClose(file->system());
  delete file->gathered;
  file->gathered = nullptr;
  return handed != SQLITE_OK ? handed : closed;
}

int fileRead(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset) {
  File* file = fileOf(handle);
  if (const int code = handOver(file); code != SQLITE_OK) return code;
  return file->system()->pMethods->xRead(file->system(), buffer, amount, offset);
}

int fileWrite(sqlite3_file* handle, const void* buffer, int amount, sqlite3_int64 offset) {
  File* file = fileOf(handle);
  gAsked.fetch_add(1, std::memory_order_relaxed);
  std::vector<char>& gathered = *file->gathered;
  const bool follows = !gathered.empty() && offset == file->gatheredAt + sqlite3_int64(gathered.size());
  if (!follows || gathered.size() + size_t(amount) > kMostGathered) {
    if (const int code = handOver(file); code != SQLITE_OK) return code;
  }
  if (size_t(amount) >= kMostGathered) return file->system()->pMethods->xWrite(file->system(), buffer, amount, offset);
  if (gathered.empty()) file->gatheredAt = offset;
  const char* bytes = static_cast<const char*>(buffer);
  gathered.insert(gathered.end(), bytes, bytes + amount);
  return SQLITE_OK;
}

// Every other call sees the file as the system has it: the gathered writes go first.
#define HANDED_OVER_FIRST(file)                                                                       \
  if (const int code = handOver(file); code != SQLITE_OK) return code

int fileTruncate(sqlite3_file* handle, sqlite3_int64 size) {
  File* file = fileOf(handle);
  HANDED_OVER_FIRST(file);
  return file->system()->pMethods->xTruncate(file->system(), size);
}

int fileSync(sqlite3_file* handle, int flags) {
  File* file = fileOf(handle);
  HANDED_OVER_FIRST(file);
  // A transaction's end: the room gathered for it is let go of, so that the many files of the
  // program that are written now and then hold none.
  file->gathered->shrink_to_fit();
  return file->system()->pMethods->xSync(file->system(), flags);
}

int fileSize(sqlite3_file* handle, sqlite3_int64* size) {
  File* file = fileOf(handle);
  HANDED_OVER_FIRST(file);
  return file->system()->pMethods->xFileSize(file->system(), size);
}

// SQLite syncs what it wrote before it lets go of the lock, so nothing is left to hand over here
// but with syncing turned off. A failure then is not heard of by SQLite at the unlock: the next
// transaction's lock answers it, so that the lost writes are told.
int fileLock(sqlite3_file* handle, int level) {
  File* file = fileOf(handle);
  if (const int failed = std::exchange(file->failedUnseen, SQLITE_OK); failed != SQLITE_OK) return failed;
  return file->system()->pMethods->xLock(file->system(), level);
}

int fileUnlock(sqlite3_file* handle, int level) {
  File* file = fileOf(handle);
  if (const int code = handOver(file); code != SQLITE_OK) file->failedUnseen = code;
  return file->system()->pMethods->xUnlock(file->system(), level);
}

int fileCheckReservedLock(sqlite3_file* handle, int* reserved) {
  File* file = fileOf(handle);
  return file->system()->pMethods->xCheckReservedLock(file->system(), reserved);
}

// Left alone: SQLite ignores the answer of many of these, so a failed hand-over here would go
// unheard; none of them reads what was written (the sync that follows one hands over).
int fileControl(sqlite3_file* handle, int operation, void* argument) {
  File* file = fileOf(handle);
  return file->system()->pMethods->xFileControl(file->system(), operation, argument);
}

int fileSectorSize(sqlite3_file* handle) {
  File* file = fileOf(handle);
  return file->system()->pMethods->xSectorSize(file->system());
}

int fileDeviceCharacteristics(sqlite3_file* handle) {
  File* file = fileOf(handle);
  return file->system()->pMethods->xDeviceCharacteristics(file->system());
}

// A system file of an earlier version of the methods has neither shared memory nor mapping.
bool has(File* file, int version) { return file->system()->pMethods->iVersion >= version; }

int fileShmMap(sqlite3_file* handle, int region, int size, int extend, void volatile** mapped) {
  File* file = fileOf(handle);
  if (!has(file, 2)) return SQLITE_IOERR;
  HANDED_OVER_FIRST(file);
  return file->system()->pMethods->xShmMap(file->system(), region, size, extend, mapped);
}

int fileShmLock(sqlite3_file* handle, int offset, int count, int flags) {
  File* file = fileOf(handle);
  if (!has(file, 2)) return SQLITE_IOERR;
  HANDED_OVER_FIRST(file);
  return file->system()->pMethods->xShmLock(file->system(), offset, count, flags);
}

void fileShmBarrier(sqlite3_file* handle) {
  File* file = fileOf(handle);
  handOver(file);
  if (has(file, 2)) file->system()->pMethods->xShmBarrier(file->system());
}

int fileShmUnmap(sqlite3_file* handle, int deleteFlag) {
  File* file = fileOf(handle);
  if (!has(file, 2)) return SQLITE_OK;
  HANDED_OVER_FIRST(file);
  return file->system()->pMethods->xShmUnmap(file->system(), deleteFlag);
}

int fileFetch(sqlite3_file* handle, sqlite3_int64 offset, int amount, void** pages) {
  File* file = fileOf(handle);
  *pages = nullptr;
  if (!has(file, 3)) return SQLITE_OK;  // no mapping: SQLite reads instead
  HANDED_OVER_FIRST(file);
  return file->system()->pMethods->xFetch(file->system(), offset, amount, pages);
}

int fileUnfetch(sqlite3_file* handle, sqlite3_int64 offset, void* pages) {
  File* file = fileOf(handle);
  return has(file, 3) ? file->system()->pMethods->xUnfetch(file->system(), offset, pages) : SQLITE_OK;
}

#undef HANDED_OVER_FIRST

const sqlite3_io_methods kMethods = {
    3,           fileClose,        fileRead,  fileWrite,    fileTruncate, fileSync,
    fileSize,    fileLock,         fileUnlock, fileCheckReservedLock, fileControl, fileSectorSize,
    fileDeviceCharacteristics, fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch,
    fileUnfetch};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags) {
  File* file = fileOf(handle);
  file->base.pMethods = nullptr;
  file->gathered = new (std::nothrow) std::vector<char>();
  if (!file->gathered) return SQLITE_NOMEM;
  file->gatheredAt = 0;
  file->failedUnseen = SQLITE_OK;
  const int code = gSystem->xOpen(gSystem, name, file->system(), flags, outFlags);
  if (code != SQLITE_OK || !file->system()->pMethods) {
    // SQLite calls xClose only on a file whose methods are set: the system's file is left to
    // the system, as its own open failure leaves it.
    delete file->gathered;
    file->gathered = nullptr;
    return code != SQLITE_OK ? code : SQLITE_CANTOPEN;
  }
  file->base.pMethods = &kMethods;
  return SQLITE_OK;
}

// The rest is the system's.
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return gSystem->xDelete(gSystem, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
  return gSystem->xAccess(gSystem, name, flags, result);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gSystem->xFullPathname(gSystem, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return gSystem->xDlOpen(gSystem, name); }
void vfsDlError(sqlite3_vfs*, int size, char* message) { gSystem->xDlError(gSystem, size, message); }
void (*vfsDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return gSystem->xDlSym(gSystem, library, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* library) { gSystem->xDlClose(gSystem, library); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return gSystem->xRandomness(gSystem, size, out); }
int vfsSleep(sqlite3_vfs*, int microseconds) { return gSystem->xSleep(gSystem, microseconds); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return gSystem->xCurrentTime(gSystem, now); }
int vfsGetLastError(sqlite3_vfs*, int size, char* message) { return gSystem->xGetLastError(gSystem, size, message); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return gSystem->xCurrentTimeInt64(gSystem, now); }

const char* registered() {
  static sqlite3_vfs layer{};
  gSystem = sqlite3_vfs_find(nullptr);
  // The methods beyond the first version's are handed on as they are: the system's layer
  // (unix) has them all.
  if (!gSystem || gSystem->iVersion < 2 || !gSystem->xCurrentTimeInt64) return nullptr;
  layer.iVersion = 2;
  layer.szOsFile = int(sizeof(File)) + gSystem->szOsFile;
  layer.mxPathname = gSystem->mxPathname;
  layer.zName = kName;
  layer.xOpen = vfsOpen;
  layer.xDelete = vfsDelete;
  layer.xAccess = vfsAccess;
  layer.xFullPathname = vfsFullPathname;
  layer.xDlOpen = vfsDlOpen;
  layer.xDlError = vfsDlError;
  layer.xDlSym = vfsDlSym;
  layer.xDlClose = vfsDlClose;
  layer.xRandomness = vfsRandomness;
  layer.xSleep = vfsSleep;
  layer.xCurrentTime = vfsCurrentTime;
  layer.xGetLastError = vfsGetLastError;
  layer.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  return sqlite3_vfs_register(&layer, 0) == SQLITE_OK ? kName : nullptr;
}

}  // namespace

const char* vfsName() {
  static const char* const name = registered();
  return name;
}

Counts counts() { return {gAsked.load(), gHanded.load()}; }

}  // namespace Sqlite::GatheredWrites
