#pragma once

#include <cerrno>

namespace qm::test {

// A full disk as SQLite meets it at an opening: while this lives, SQLite's default file system
// is one on which the shared-memory index of a write-ahead log ("-shm") cannot grow. The growth
// fails as the system's fails it: SQLITE_IOERR_SHMSIZE, with `systemError` (ENOSPC on a full
// disk) in errno, which is all that tells a full disk from a failing one. Everything else goes
// to the system's file system. One at a time; connections opened under it close before it goes.
class FullDiskVfs {
 public:
  explicit FullDiskVfs(int systemError = ENOSPC);
  ~FullDiskVfs();
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  // How often a growth was refused.
  int refusals() const;
};

}  // namespace qm::test
