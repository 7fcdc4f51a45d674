// A SQLite file layer over the default one that fails on demand: as a read-only
// data folder (nothing opens for writing) or a full disk (every write fails).
// Tests open databases with the name kFaultyVfs; CI runs as root, where chmod
// would not stop a write.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace fw::testing {

// Opening a database under this name works only after FaultySqlite() has registered the layer.
inline constexpr const char* kFaultyVfs = "fw-faulty";

// The flags are read on each call, so a change takes effect at once: diskFull also hits files
// already open, while readOnlyFolder is checked only when a file is opened.
struct SqliteFaults {
  std::atomic<bool> readOnlyFolder{false};
  std::atomic<bool> diskFull{false};
};

namespace faulty_vfs_detail {

inline SqliteFaults gFaults;

// Null asks for the default layer. That stays the real one because Register does not make this
// layer the default; otherwise each forwarded call would come back here without end.
inline sqlite3_vfs* Real() { return sqlite3_vfs_find(nullptr); }

// Our file: the method table, then the real file in the same block.
struct File {
  // Must stay the first member: SQLite passes a sqlite3_file pointer, and R casts it back to File
  // at the same address.
  sqlite3_file base;
  // The real file starts right after this struct, in the extra room that Make asks for through
  // szOsFile.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
inline sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

// This and the forwarders below pass R(f), not f, since the real methods expect their own file
// structure.
inline int Close(sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); }
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return R(f)->pMethods->xRead(R(f), b, n, o);
}
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  // Fails before anything reaches the real file, so its content stays as it was. Reads,
  // truncation, syncs and locks still go through.
  if (gFaults.diskFull) return SQLITE_FULL;
  return R(f)->pMethods->xWrite(R(f), b, n, o);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return R(f)->pMethods->xTruncate(R(f), size);
}
inline int Sync(sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); }
inline int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return R(f)->pMethods->xFileSize(R(f), size);
}
inline int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
inline int CheckReservedLock(sqlite3_file* f, int* out) {
  return R(f)->pMethods->xCheckReservedLock(R(f), out);
}
inline int FileControl(sqlite3_file* f, int op, void* arg) {
  return R(f)->pMethods->xFileControl(R(f), op, arg);
}
inline int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
inline int DeviceCharacteristics(sqlite3_file* f) {
  return R(f)->pMethods->xDeviceCharacteristics(R(f));
}
// The shared-memory calls, which SQLite uses for write-ahead logging, rely on the real method
// table being version 2 or later.
inline int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
}
inline int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
}
inline void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
inline int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return R(f)->pMethods->xShmUnmap(R(f), deleteFlag);
}
// No memory-mapped reads: every page goes through Read.
inline int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  // A null page with SQLITE_OK tells SQLite that nothing is mapped, and it falls back to xRead.
  return SQLITE_OK;
}
inline int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// Version 3 is what makes SQLite look at the last two entries, Fetch and Unfetch. The entries are
// positional and must keep the order of sqlite3_io_methods.
inline const sqlite3_io_methods kMethods = {3,
                                            Close,
                                            Read,
                                            Write,
                                            Truncate,
                                            Sync,
                                            FileSize,
                                            Lock,
                                            Unlock,
                                            CheckReservedLock,
                                            FileControl,
                                            SectorSize,
                                            DeviceCharacteristics,
                                            ShmMap,
                                            ShmLock,
                                            ShmBarrier,
                                            ShmUnmap,
                                            Fetch,
                                            Unfetch};

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
  // file is open.
  f->pMethods = nullptr;
  // An open with READWRITE and CREATE is refused, while one with READONLY passes through.
  if (gFaults.readOnlyFolder && (flags & SQLITE_OPEN_READWRITE)) return SQLITE_CANTOPEN;
  int rc = Real()->xOpen(Real(), name, R(f), flags, outFlags);
  if (rc == SQLITE_OK) f->pMethods = &kMethods;
  return rc;
}
inline int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return Real()->xDelete(Real(), name, syncDir);
}
inline int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return Real()->xAccess(Real(), name, flags, out);
}
inline int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return Real()->xFullPathname(Real(), name, n, out);
}
inline int Randomness(sqlite3_vfs*, int n, char* out) {
  return Real()->xRandomness(Real(), n, out);
}
inline int Sleep(sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); }
inline int CurrentTime(sqlite3_vfs*, double* out) { return Real()->xCurrentTime(Real(), out); }
inline int GetLastError(sqlite3_vfs*, int n, char* out) {
  return Real()->xGetLastError ? Real()->xGetLastError(Real(), n, out) : 0;
}

inline sqlite3_vfs Make() {
  sqlite3_vfs v;
  // Members not set below stay null, among them the ones for loading extensions.
  std::memset(&v, 0, sizeof v);
  // Version 1 ends at xGetLastError, so SQLite does not look for the later members and takes the
  // time from xCurrentTime.
  v.iVersion = 1;
  // SQLite allocates this many bytes per file: our header plus whatever the real layer needs.
  v.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
  v.mxPathname = Real()->mxPathname;
  v.zName = kFaultyVfs;
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  v.xRandomness = Randomness;
  v.xSleep = Sleep;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = GetLastError;
  return v;
}

inline void Register() {
  // SQLite keeps the pointer and links the struct into its list, so it has to outlive every
  // connection; hence static.
  static sqlite3_vfs vfs = Make();
  // The comma expression makes the registration run once, as part of initialising the static. The
  // 0 keeps the default layer in place.
  static bool registered = (sqlite3_vfs_register(&vfs, 0), true);
  (void)registered;
}

}  // namespace faulty_vfs_detail

// Registers the layer (once) and clears its faults.
inline SqliteFaults& FaultySqlite() {
  // Clearing the flags on every call keeps one test's faults from leaking into the next. The
  // result refers to the shared flags, so setting one affects every database opened through this
  // layer.
  faulty_vfs_detail::Register();
  faulty_vfs_detail::gFaults.readOnlyFolder = false;
  faulty_vfs_detail::gFaults.diskFull = false;
  return faulty_vfs_detail::gFaults;
}

}  // namespace fw::testing
