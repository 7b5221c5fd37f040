#include "data/databasefile.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace qm::data {
namespace {

constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr std::size_t kHeaderSize = 100;
// A write-ahead log starts with a 32-byte header; frames follow it.
constexpr std::uintmax_t kLogHeaderSize = 32;

std::string sentence(DatabaseFileProblem problem, const std::filesystem::path& file,
                     const std::string& detail, std::optional<int> stored, std::optional<int> known,
                     const std::filesystem::path& linkedFolder) {
  const std::string name = "The database file " + file.string();
  std::string what;
  switch (problem) {
    case DatabaseFileProblem::notADatabase:
      what = name + " is not a database file";
      break;
    case DatabaseFileProblem::truncated:
      what = name + " is cut short: it ends before the data it holds";
      break;
    case DatabaseFileProblem::damaged:
      what = name + " is damaged";
      break;
    case DatabaseFileProblem::newerVersion:
      what = name + " was written by a newer version of the program (schema version " +
             std::to_string(stored.value_or(0)) + "; this one knows up to " +
             std::to_string(known.value_or(0)) + ")";
      break;
    case DatabaseFileProblem::notWritable:
      what = name + " cannot be written: no write access to it or to its folder";
      break;
    case DatabaseFileProblem::unreadable:
      what = name + " cannot be read";
      break;
    case DatabaseFileProblem::readDenied:
      what = name + " may not be read: no read access to it";
      break;
    case DatabaseFileProblem::diskFull:
      what = name + " cannot be written: the disk is full";
      break;
    case DatabaseFileProblem::noFolder:
      what = linkedFolder.empty()
                 ? "The folder of the database file " + file.string() + " cannot be made"
                 : name + " is a symbolic link into the folder " + linkedFolder.string() +
                       ", which does not exist";
      break;
  }
  if (!detail.empty()) {
    what += " (" + detail + ")";
  }
  return what + "; it was left untouched";
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// 0 for a page size the format does not allow.
std::uint32_t pageSizeOf(const unsigned char* header) {
  const std::uint32_t raw = (std::uint32_t{header[16]} << 8) | std::uint32_t{header[17]};
  const std::uint32_t size = raw == 1 ? 65536 : raw;
  const bool powerOfTwo = size != 0 && (size & (size - 1)) == 0;
  return powerOfTwo && size >= 512 && size <= 65536 ? size : 0;
}

std::uintmax_t sizeOrZero(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// As many links as the system follows in one path name (Linux's MAXSYMLINKS).
constexpr int kMostLinks = 40;

}  // namespace

DatabaseFileException::DatabaseFileException(DatabaseFileProblem problem,
                                             std::filesystem::path file, std::string detail,
                                             int code, std::optional<int> storedVersion,
                                             std::optional<int> knownVersion,
                                             std::filesystem::path linkedFolder)
    : DatabaseException(code,
                        sentence(problem, file, detail, storedVersion, knownVersion, linkedFolder)),
      m_problem(problem),
      m_file(std::move(file)),
      m_detail(std::move(detail)),
      m_storedVersion(storedVersion),
      m_knownVersion(knownVersion),
      m_linkedFolder(std::move(linkedFolder)) {}

DatabaseFileException DatabaseFileException::linkIntoMissingFolder(std::filesystem::path file,
                                                                   std::filesystem::path folder) {
  return DatabaseFileException(DatabaseFileProblem::noFolder, std::move(file), {}, 0, std::nullopt,
                               std::nullopt, std::move(folder));
}

bool hasWriteAccess(const std::filesystem::path& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

std::optional<std::filesystem::path> linkTargetOf(const std::filesystem::path& file) {
  std::filesystem::path path = file;
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
      return path;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) {
      // Gone meanwhile, or not to be read: the opening finds out what it is.
      return path;
    }
    // Not made lexically normal: ".." after a linked folder is the system's to resolve.
    path = target.is_absolute() ? target : folderOf(path) / target;
  }
  return std::nullopt;
}

DatabaseFileInspection inspectDatabaseFile(const std::filesystem::path& file, int schemaVersion,
                                           const WriteAccessCheck& canWrite) {
  using Problem = DatabaseFileProblem;
  const auto refuse = [&file](Problem problem, std::string detail = {}) {
    return DatabaseFileException(problem, file, std::move(detail));
  };
  const std::optional<std::filesystem::path> target = linkTargetOf(file);
  if (!target) {
    throw refuse(Problem::notADatabase, "a loop of symbolic links");
  }
  // Where SQLite opens the file and keeps its log: the end of the links.
  const std::filesystem::path& real = *target;
  DatabaseFileInspection inspection;
  inspection.logHasFrames = sizeOrZero(real.string() + "-wal") > kLogHeaderSize;
  const std::filesystem::path folder = folderOf(real);
  const bool folderExists = std::filesystem::is_directory(folder);

  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(real, error);
  if (!std::filesystem::exists(status) && real != file) {
    // A link to a file not made yet: the file is made where the link points, in a folder that
    // must be there. The opening makes no folder the user only named in a link: it may be the
    // mount point of a disk that is not connected.
    if (!folderExists) {
      if (std::filesystem::exists(std::filesystem::status(folder, error))) {
        throw refuse(Problem::noFolder, folder.string() + " is not a folder");
      }
      throw DatabaseFileException::linkIntoMissingFolder(file, folder);
    }
    if (canWrite && !canWrite(folder)) {
      throw refuse(Problem::notWritable);
    }
    return inspection;
  }
  if (!std::filesystem::exists(status)) {
    // A new file: its folder must take it, or, when the opening is to make the folder, the
    // nearest folder above it that exists.
    std::filesystem::path existing = folder;
    while (!std::filesystem::is_directory(existing) && existing.has_relative_path()) {
      if (std::filesystem::exists(std::filesystem::symlink_status(existing, error))) {
        // A file where a folder of the path should be: the folder can never be made.
        throw refuse(Problem::noFolder, existing.string() + " is not a folder");
      }
      existing = existing.parent_path();
    }
    if (canWrite && std::filesystem::is_directory(existing) && !canWrite(existing)) {
      throw refuse(Problem::notWritable);
    }
    return inspection;
  }
  if (!std::filesystem::is_regular_file(status)) {
    throw refuse(Problem::notADatabase);
  }
  const std::uintmax_t size = sizeOrZero(real);
  if (size == 0 && inspection.logHasFrames) {
    // The log's frames belong to a file that has lost its pages; SQLite would delete the log.
    throw refuse(Problem::truncated);
  }
  // An empty file is what a first start killed before its first write leaves: the opening
  // creates the schema in it, as in a new one.
  if (size > 0) {
    std::array<unsigned char, kHeaderSize> header{};
    std::ifstream in(real, std::ios::binary);
    if (!in) {
      const int cause = errno;
      throw refuse(cause == EACCES || cause == EPERM ? Problem::readDenied : Problem::unreadable,
                   std::strerror(cause));
    }
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
      throw refuse(Problem::unreadable, std::strerror(errno));
    }
    const std::size_t compared = std::min(got, kMagic.size());
    if (std::memcmp(header.data(), kMagic.data(), compared) != 0) {
      throw refuse(Problem::notADatabase);
    }
    if (got < kHeaderSize) {
      throw refuse(Problem::truncated);
    }
    const std::uint32_t pageSize = pageSizeOf(header.data());
    if (pageSize == 0) {
      throw refuse(Problem::damaged, "page size");
    }
    const auto stored = static_cast<std::int32_t>(bigEndian32(header.data() + 60));
    if (stored > schemaVersion) {
      throw DatabaseFileException(Problem::newerVersion, file, {}, 0, stored, schemaVersion);
    }
    // With frames in the log the file may rightly lag behind its newest pages; SQLite checks it
    // then, with the log.
    if (!inspection.logHasFrames) {
      const std::uint32_t pageCount = bigEndian32(header.data() + 28);
      const bool countIsCurrent =
          pageCount != 0 && std::memcmp(header.data() + 24, header.data() + 92, 4) == 0;
      if (size % pageSize != 0 || (countIsCurrent && std::uintmax_t{pageCount} * pageSize > size)) {
        throw refuse(Problem::truncated);
      }
    }
  }
  // SQLite keeps its log and index files beside the database, so the folder must take them.
  if (canWrite && (!canWrite(real) || (folderExists && !canWrite(folder)))) {
    throw refuse(Problem::notWritable);
  }
  return inspection;
}

std::optional<DatabaseFileException> fileProblemOf(const DatabaseException& failure,
                                                   const std::filesystem::path& file) {
  using Problem = DatabaseFileProblem;
  std::optional<Problem> problem;
  const int family = failure.code() & 0xff;
  const int cause = failure.systemError();
  const bool diskFull = failure.diskFull();
  switch (diskFull ? SQLITE_FULL : family) {
    case SQLITE_NOTADB:
      problem = Problem::notADatabase;
      break;
    case SQLITE_CORRUPT:
      problem = Problem::damaged;
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      // After the file itself opened, these come from the log and index files beside it.
      problem = Problem::notWritable;
      break;
    case SQLITE_IOERR:
      problem = Problem::unreadable;
      break;
    case SQLITE_FULL:
      problem = Problem::diskFull;
      break;
    default:
      break;
  }
  if (!problem) {
    return std::nullopt;
  }
  // SQLite's own words for the log: the failure's text for a full disk is the user's.
  std::string detail = diskFull ? sqlite3_errstr(failure.code()) : failure.what();
  if (cause != 0) {
    detail += std::string(": ") + std::strerror(cause);
  }
  return DatabaseFileException(*problem, file, std::move(detail), failure.code());
}

}  // namespace qm::data
