#pragma once

namespace qm::model {

// Why a database file is refused. Whatever the reason, the file is left exactly as it was: a
// refused file is never written, replaced or created anew.
enum class DatabaseFileProblem {
  // Not an SQLite file at all (another kind of file, or a folder).
  notADatabase,
  // Shorter than its own header says: cut short by an interrupted copy or a full disk.
  truncated,
  // An SQLite file that SQLite itself finds malformed.
  damaged,
  // Written by a newer program: its schema version is above this program's.
  newerVersion,
  // The program may not write the file, or make the files SQLite keeps beside it in its folder.
  notWritable,
  // The file could not be read (a failing disk).
  unreadable,
  // The program may not read the file.
  readDenied,
  // The disk holding the file has no room for what the opening must write.
  diskFull,
  // The folder the file belongs in cannot be made: another file stands in its way, or the
  // system refuses it.
  noFolder,
};

}  // namespace qm::model
