/*
 * Puts a file layer between SQLite and the system's own that refuses writes once a set number of
 * bytes is used up. SQLite calls the functions in the layer's two tables, and each passes the call
 * on to the system layer; only the write function adds a decision of its own. The room left and
 * the count of refusals are process-wide atomics, because SQLite's callbacks carry no pointer to
 * the test's object. Making that object resets both and registers the layer as SQLite's default;
 * destroying it restores the room and unregisters the layer.
 */
#include "support/FullDiskFiles.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Set when layer() first runs, which is before SQLite can call any function here.
sqlite3_vfs* gSystem = nullptr;  // the layer below: the system's own

// One file of the layer: SQLite's handle, followed by the system layer's handle of the same file.
struct File {
  // Must stay the first member: SQLite holds a pointer to this base, and the functions below cast
  // it back to File.
  sqlite3_file base;
  // The system's handle has no declared member, since its size is known only at run time; it
  // starts right behind this struct, in the space szOsFile reserves.
  sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* systemOf(sqlite3_file* file) { return reinterpret_cast<File*>(file)->system(); }
const sqlite3_io_methods& methodsOf(sqlite3_file* file) { return *systemOf(file)->pMethods; }

// A write takes room only for the bytes it adds beyond the file's end, as on a disk.
int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_int64 size = 0;
  if (const int code = methodsOf(file).xFileSize(systemOf(file), &size); code != SQLITE_OK) return code;
  // With a file of 4096 bytes, 4096 bytes written at offset 4096 add 4096, at offset 1000 they add
  // 1000, and at offset 0 none, so overwriting still succeeds with no room left. A gap before the
  // offset counts as added too.
  const std::int64_t added = std::max<std::int64_t>(0, offset + amount - size);
  auto& room = FullDiskFiles::room();
  std::int64_t left = room.load();
  // The bytes are claimed before the write. When another thread changed the room meanwhile, the
  // exchange fails and reloads `left`, so the check runs again and two writers cannot spend the
  // same bytes.
  do {
    if (added > left) {
      FullDiskFiles::refusedWrites().fetch_add(1);
      return SQLITE_FULL;
    }
  } while (!room.compare_exchange_weak(left, left - added));
  return methodsOf(file).xWrite(systemOf(file), data, amount, offset);
}

int close(sqlite3_file* file) { return methodsOf(file).xClose(systemOf(file)); }
int read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  return methodsOf(file).xRead(systemOf(file), data, amount, offset);
}
// Cutting a file gives no room back.
int truncate(sqlite3_file* file, sqlite3_int64 size) { return methodsOf(file).xTruncate(systemOf(file), size); }
int sync(sqlite3_file* file, int flags) { return methodsOf(file).xSync(systemOf(file), flags); }
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return methodsOf(file).xFileSize(systemOf(file), size); }
int lock(sqlite3_file* file, int level) { return methodsOf(file).xLock(systemOf(file), level); }
int unlock(sqlite3_file* file, int level) { return methodsOf(file).xUnlock(systemOf(file), level); }
int checkReservedLock(sqlite3_file* file, int* out) { return methodsOf(file).xCheckReservedLock(systemOf(file), out); }
int fileControl(sqlite3_file* file, int op, void* arg) { return methodsOf(file).xFileControl(systemOf(file), op, arg); }
int sectorSize(sqlite3_file* file) { return methodsOf(file).xSectorSize(systemOf(file)); }
int deviceCharacteristics(sqlite3_file* file) { return methodsOf(file).xDeviceCharacteristics(systemOf(file)); }
int shmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  return methodsOf(file).xShmMap(systemOf(file), page, size, extend, out);
}
int shmLock(sqlite3_file* file, int offset, int n, int flags) {
  return methodsOf(file).xShmLock(systemOf(file), offset, n, flags);
}
void shmBarrier(sqlite3_file* file) { methodsOf(file).xShmBarrier(systemOf(file)); }
int shmUnmap(sqlite3_file* file, int deleteFlag) { return methodsOf(file).xShmUnmap(systemOf(file), deleteFlag); }
// Without a memory map below, SQLite reads through xRead.
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  if (methodsOf(file).iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return methodsOf(file).xFetch(systemOf(file), offset, amount, out);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* at) {
  return methodsOf(file).iVersion < 3 ? SQLITE_OK : methodsOf(file).xUnfetch(systemOf(file), offset, at);
}

// The entries are positional and must keep the order of SQLite's struct. Version 3 is what makes
// SQLite look at the last two, fetch and unfetch.
const sqlite3_io_methods kMethods = {3,         close,           read,       write,       truncate,   sync,
                                     fileSize,  lock,            unlock,     checkReservedLock, fileControl,
                                     sectorSize, deviceCharacteristics, shmMap, shmLock,   shmBarrier, shmUnmap,
                                     fetch,     unfetch};

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* own = reinterpret_cast<File*>(file);
  own->base.pMethods = nullptr;  // SQLite closes nothing of a file that failed to open
  // The system layer gets its own vfs, not the one SQLite passed in, and the name pointer
  // unchanged, since SQLite lets a layer read URI parameters through it.
  const int code = gSystem->xOpen(gSystem, name, own->system(), flags, outFlags);
  if (code == SQLITE_OK && own->system()->pMethods) own->base.pMethods = &kMethods;
  return code;
}
int remove(sqlite3_vfs*, const char* name, int syncDir) { return gSystem->xDelete(gSystem, name, syncDir); }
int access(sqlite3_vfs*, const char* name, int flags, int* out) { return gSystem->xAccess(gSystem, name, flags, out); }
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gSystem->xFullPathname(gSystem, name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) { return gSystem->xDlOpen(gSystem, name); }
void dlError(sqlite3_vfs*, int size, char* out) { gSystem->xDlError(gSystem, size, out); }
void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return gSystem->xDlSym(gSystem, handle, symbol); }
void dlClose(sqlite3_vfs*, void* handle) { gSystem->xDlClose(gSystem, handle); }
int randomness(sqlite3_vfs*, int size, char* out) { return gSystem->xRandomness(gSystem, size, out); }
int sleep(sqlite3_vfs*, int microseconds) { return gSystem->xSleep(gSystem, microseconds); }
int currentTime(sqlite3_vfs*, double* out) { return gSystem->xCurrentTime(gSystem, out); }
int lastError(sqlite3_vfs*, int size, char* out) { return gSystem->xGetLastError(gSystem, size, out); }
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gSystem->xCurrentTimeInt64(gSystem, out); }

// Kept for the run: a connection opened through the layer may outlive the object that put it in place.
sqlite3_vfs& layer() {
  static sqlite3_vfs vfs = [] {
    // Looked up before the layer is first registered, so the default found is not this layer
    // itself, which would make every call recurse.
    gSystem = sqlite3_vfs_find(nullptr);
    if (!gSystem || gSystem->iVersion < 2) throw std::runtime_error("SQLite has no system file layer to go through");
    sqlite3_vfs made{};
    made.iVersion = 2;
    // SQLite allocates this many bytes for each handle: with a File of 8 bytes and a system handle
    // of 120, it is 128.
    made.szOsFile = int(sizeof(File)) + gSystem->szOsFile;
    made.mxPathname = gSystem->mxPathname;
    made.zName = "orvel-test-full-disk";
    made.xOpen = open;
    made.xDelete = remove;
    made.xAccess = access;
    made.xFullPathname = fullPathname;
    made.xDlOpen = dlOpen;
    made.xDlError = dlError;
    made.xDlSym = dlSym;
    made.xDlClose = dlClose;
    made.xRandomness = randomness;
    made.xSleep = sleep;
    made.xCurrentTime = currentTime;
    made.xGetLastError = lastError;
    made.xCurrentTimeInt64 = currentTimeInt64;
    return made;
  }();
  return vfs;
}

}  // namespace

std::atomic<std::int64_t>& FullDiskFiles::room() {
  static std::atomic<std::int64_t> bytes{kPlenty};
  return bytes;
}

std::atomic<int>& FullDiskFiles::refusedWrites() {
  static std::atomic<int> count{0};
  return count;
}

FullDiskFiles::FullDiskFiles() {
  freeSpace();
  refusedWrites().store(0);
  // The 1 makes the layer the default, so connections that name no vfs go through it.
  if (sqlite3_vfs_register(&layer(), 1) != SQLITE_OK) throw std::runtime_error("the full-disk file layer was not put in place");
}

FullDiskFiles::~FullDiskFiles() {
  // Connections still open keep using the layer, so they must find room again.
  freeSpace();
  sqlite3_vfs_unregister(&layer());
}
