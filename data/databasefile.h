#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data/errors.h"
#include "model/databasefileproblem.h"

namespace qm::data {

// The data layer names the problem as the layers above it do.
using model::DatabaseFileProblem;

// A database file the program will not open, with what is wrong with it. what() is an English
// sentence for the log; the window words it in the active language from problem() and file().
class DatabaseFileException : public DatabaseException {
 public:
  DatabaseFileException(DatabaseFileProblem problem, std::filesystem::path file,
                        std::string detail = {}, int code = 0,
                        std::optional<int> storedVersion = std::nullopt,
                        std::optional<int> knownVersion = std::nullopt,
                        std::filesystem::path linkedFolder = {});
  // noFolder for a file that is a symbolic link into a folder that does not exist. The folder
  // is not made: it may be where a disk that is not connected belongs.
  static DatabaseFileException linkIntoMissingFolder(std::filesystem::path file,
                                                     std::filesystem::path folder);

  DatabaseFileProblem problem() const { return m_problem; }
  const std::filesystem::path& file() const { return m_file; }
  // SQLite's own words or the system's, when there are any.
  const std::string& detail() const { return m_detail; }
  // For newerVersion: the file's schema version and this program's.
  std::optional<int> storedVersion() const { return m_storedVersion; }
  std::optional<int> knownVersion() const { return m_knownVersion; }
  // For noFolder: the missing folder that the file, a symbolic link, points into; empty when
  // the file is no such link.
  const std::filesystem::path& linkedFolder() const { return m_linkedFolder; }

 private:
  DatabaseFileProblem m_problem;
  std::filesystem::path m_file;
  std::string m_detail;
  std::optional<int> m_storedVersion;
  std::optional<int> m_knownVersion;
  std::filesystem::path m_linkedFolder;
};

// Whether the program may write this file or make files in this folder.
using WriteAccessCheck = std::function<bool(const std::filesystem::path&)>;
// The operating system's answer for the user the program runs as (access(2) with W_OK).
bool hasWriteAccess(const std::filesystem::path& path);

// Where the file really is when it is a symbolic link: the link followed, and every link it
// leads to, up to a path that is no link (and need not exist). The file itself when it is no
// link; none for a loop of links. Only the last part of the path is followed: the system follows
// the folders' links on its own.
std::optional<std::filesystem::path> linkTargetOf(const std::filesystem::path& file);

// What the look at a file before opening it found out.
struct DatabaseFileInspection {
  // The write-ahead log beside the file holds frames that are not in the file yet: a refusal
  // after opening must not let the closing connection copy them into the file.
  bool logHasFrames = false;
};

// Looks at the database file before any connection opens it, reading only its first 100 bytes
// and the sizes of the file and its write-ahead log. Throws DatabaseFileException when the file
// is not an SQLite file, is cut short, has a schema version above `schemaVersion`, or when the
// file or its folder may not be written. A file that is a symbolic link is looked at where it
// points, as SQLite opens it there and keeps its log beside it.
DatabaseFileInspection inspectDatabaseFile(const std::filesystem::path& file, int schemaVersion,
                                           const WriteAccessCheck& canWrite = hasWriteAccess);

// The refusal that an SQLite failure while opening `file` amounts to (a file that is not a
// database, malformed, read-only, whose companion files cannot be made, or on a full disk), or
// none when the failure says nothing about the file.
std::optional<DatabaseFileException> fileProblemOf(const DatabaseException& failure,
                                                   const std::filesystem::path& file);

}  // namespace qm::data
