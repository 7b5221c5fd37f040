#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/databasefile.h"
#include "tests/support/manualscheduler.h"

namespace qm::test {

// Every file of a folder with its bytes: a file "left untouched" leaves this as it was, and no
// file appears beside it. The shared-memory index of a log ("-shm") is left out: every reader of
// the log rebuilds it, and it holds no data.
inline std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().string().ends_with("-shm")) {
      continue;
    }
    std::string bytes;
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    out[std::filesystem::relative(entry.path(), folder).string()] = bytes;
  }
  return out;
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs statements on the file through a plain connection. With keepLog the connection leaves
// its log as it is when it closes, as a program killed before its checkpoint would.
inline void runRaw(const std::filesystem::path& file, const std::vector<std::string>& statements,
                   bool keepLog = false) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + file.string());
  }
  if (keepLog) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  for (const std::string& sql : statements) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string text = message ? message : "";
      sqlite3_free(message);
      sqlite3_close(db);
      throw std::runtime_error(sql + ": " + text);
    }
  }
  sqlite3_close(db);
}

// A database file of this program with rows of the user's, closed cleanly (one file, no log
// beside it), well over 20 pages of 4096 bytes.
inline void writeStoredDatabase(const std::filesystem::path& file) {
  {
    ManualScheduler scheduler;
    data::AppDatabase db(file, scheduler);
    db.open();
  }
  std::vector<std::string> rows;
  for (int i = 0; i < 60; ++i) {
    rows.push_back(
        "INSERT INTO plan_categories (uuid, updated_at, created_at, name, desc, seq, "
        "closed, deleted) VALUES (randomblob(16), 1, 1, 'Errands " +
        std::to_string(i) + "', hex(randomblob(1500)), " + std::to_string(i) + ", 0, 0)");
  }
  runRaw(file, rows);
}

// A stored database file with two pages in its middle overwritten: its header and schema are
// whole, so it opens, and the first query that reads the rows in those pages finds it malformed.
inline void damageTheMiddle(const std::filesystem::path& file) {
  writeStoredDatabase(file);
  std::string bytes = readBytes(file);
  constexpr std::size_t page = 4096;
  const std::size_t first = (bytes.size() / page / 2) * page;
  for (std::size_t i = first; i < first + 2 * page && i < bytes.size(); ++i) {
    bytes[i] = '\xff';
  }
  writeBytes(file, bytes);
}

// A damaged database file of one kind, and the refusal it must meet.
struct DamagedFile {
  const char* name;
  data::DatabaseFileProblem problem;
  // Turns the folder's "quillmor.db" into the damaged file.
  std::function<void(const std::filesystem::path& file)> make;
  friend void PrintTo(const DamagedFile& c, std::ostream* out) { *out << c.name; }
};

inline std::vector<DamagedFile> damagedFiles() {
  using Problem = data::DatabaseFileProblem;
  const auto cutTo = [](std::uintmax_t size) {
    return [size](const std::filesystem::path& file) {
      writeStoredDatabase(file);
      std::filesystem::resize_file(file, size);
    };
  };
  return {
      {"TextInsteadOfADatabase", Problem::notADatabase,
       [](const std::filesystem::path& file) {
         writeBytes(file, "Shopping: milk, eggs, bread\nCall the dentist\n");
       }},
      {"ABinaryFileOfAnotherKind", Problem::notADatabase,
       [](const std::filesystem::path& file) {
         std::string bytes(20000, '\0');
         for (std::size_t i = 0; i < bytes.size(); ++i) {
           bytes[i] = static_cast<char>((i * 131 + 7) % 251);
         }
         writeBytes(file, "PK\x03\x04" + bytes);
       }},
      {"AFolderInItsPlace", Problem::notADatabase,
       [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
      {"CutShortInsideItsHeader", Problem::truncated, cutTo(60)},
      {"CutShortAfterItsFirstPages", Problem::truncated, cutTo(4096 * 20)},
      {"CutShortInsideAPage", Problem::truncated, cutTo(4096 * 20 + 700)},
      {"OnlyItsLogLeft", Problem::truncated,
       [](const std::filesystem::path& file) {
         writeStoredDatabase(file);
         runRaw(file, {"PRAGMA wal_autocheckpoint = 0", "UPDATE plan_categories SET seq = seq + 1"},
                true);
         std::filesystem::resize_file(file, 0);
       }},
      {"MalformedPages", Problem::damaged,
       [](const std::filesystem::path& file) {
         writeStoredDatabase(file);
         std::string bytes = readBytes(file);
         // The b-tree header of the first page, which holds the schema.
         for (std::size_t i = 100; i < 112; ++i) {
           bytes[i] = '\xff';
         }
         writeBytes(file, bytes);
       }},
      {"FromANewerVersion", Problem::newerVersion,
       [](const std::filesystem::path& file) {
         writeStoredDatabase(file);
         runRaw(file, {"PRAGMA user_version = 80"});
       }},
      {"FromANewerVersionStillInItsLog", Problem::newerVersion,
       [](const std::filesystem::path& file) {
         writeStoredDatabase(file);
         runRaw(file,
                {"PRAGMA wal_autocheckpoint = 0", "PRAGMA user_version = 80",
                 "UPDATE plan_categories SET name = 'Written by the newer version'"},
                true);
       }},
  };
}

}  // namespace qm::test
