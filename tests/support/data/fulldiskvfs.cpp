#include "tests/support/data/fulldiskvfs.h"

#include <sqlite3.h>

#include <stdexcept>

namespace qm::test {
namespace {

struct State {
  sqlite3_vfs* system = nullptr;
  sqlite3_vfs vfs{};
  int systemError = ENOSPC;
  int refusals = 0;
};

State* current = nullptr;

// A file of this file system: its own header, then the system's file in the same allocation.
struct alignas(16) ShimFile {
  sqlite3_file base;
};

sqlite3_file* systemFile(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<ShimFile*>(file) + 1);
}

const sqlite3_io_methods& methods(sqlite3_file* file) {
  return *systemFile(file)->pMethods;
}

int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  sqlite3_file* inner = systemFile(file);
  // Asked without growing first: a region that is there already needs no room.
  const int rc = inner->pMethods->xShmMap(inner, region, size, 0, out);
  if (rc != SQLITE_OK || *out != nullptr || extend == 0) {
    return rc;
  }
  ++current->refusals;
  errno = current->systemError;
  return SQLITE_IOERR_SHMSIZE;
}

const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return methods(f).xClose(systemFile(f)); },
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return methods(f).xRead(systemFile(f), data, amount, offset);
    },
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      return methods(f).xWrite(systemFile(f), data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return methods(f).xTruncate(systemFile(f), size); },
    [](sqlite3_file* f, int flags) { return methods(f).xSync(systemFile(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return methods(f).xFileSize(systemFile(f), size); },
    [](sqlite3_file* f, int lock) { return methods(f).xLock(systemFile(f), lock); },
    [](sqlite3_file* f, int lock) { return methods(f).xUnlock(systemFile(f), lock); },
    [](sqlite3_file* f, int* out) { return methods(f).xCheckReservedLock(systemFile(f), out); },
    [](sqlite3_file* f, int op, void* arg) {
      return methods(f).xFileControl(systemFile(f), op, arg);
    },
    [](sqlite3_file* f) { return methods(f).xSectorSize(systemFile(f)); },
    [](sqlite3_file* f) { return methods(f).xDeviceCharacteristics(systemFile(f)); },
    &shmMap,
    [](sqlite3_file* f, int offset, int n, int flags) {
      return methods(f).xShmLock(systemFile(f), offset, n, flags);
    },
    [](sqlite3_file* f) { methods(f).xShmBarrier(systemFile(f)); },
    [](sqlite3_file* f, int deleteFlag) { return methods(f).xShmUnmap(systemFile(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return methods(f).xFetch(systemFile(f), offset, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
      return methods(f).xUnfetch(systemFile(f), offset, page);
    },
};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_file* inner = systemFile(file);
  const int rc = current->system->xOpen(current->system, name, inner, flags, outFlags);
  // SQLite closes a file whose methods are set, also after a failed open.
  file->pMethods = inner->pMethods != nullptr ? &kMethods : nullptr;
  return rc;
}

}  // namespace

FullDiskVfs::FullDiskVfs(int systemError) {
  if (current != nullptr) {
    throw std::logic_error("one full disk at a time");
  }
  sqlite3_initialize();
  auto state = new State;
  state->system = sqlite3_vfs_find(nullptr);
  state->systemError = systemError;
  // The system's file system in all but the opening of files; its calls ignore the first
  // argument but for the opening, which goes to it directly.
  state->vfs = *state->system;
  state->vfs.pNext = nullptr;
  state->vfs.zName = "quillmor-full-disk";
  state->vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + state->system->szOsFile;
  state->vfs.xOpen = &open;
  current = state;
  if (sqlite3_vfs_register(&state->vfs, 1) != SQLITE_OK) {
    current = nullptr;
    delete state;
    throw std::runtime_error("the full disk could not be set up");
  }
}

FullDiskVfs::~FullDiskVfs() {
  // The system's file system is the default again.
  sqlite3_vfs_unregister(&current->vfs);
  delete current;
  current = nullptr;
}

int FullDiskVfs::refusals() const {
  return current->refusals;
}

}  // namespace qm::test
