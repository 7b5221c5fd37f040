#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/bilingualerror.h"

struct sqlite3;

namespace qm::data {

// A failure reported by SQLite: the statement could not be prepared or run (a constraint, a
// locked or unreadable file, a syntax error). what() is SQLite's own message, except for a full
// disk (see sqliteFailure), whose words the program writes in both languages.
class DatabaseException : public model::BilingualError {
 public:
  DatabaseException(int code, const std::string& message, std::string sql = {}, int systemError = 0,
                    std::string chinese = {})
      : model::BilingualError(message, std::move(chinese)),
        m_code(code),
        m_sql(std::move(sql)),
        m_systemError(systemError) {}

  // SQLite's extended result code (SQLITE_CONSTRAINT_UNIQUE and the like).
  int code() const { return m_code; }
  // The statement that failed, when there was one.
  const std::string& sql() const { return m_sql; }
  // The operating system's errno behind a failure to open or to read and write a file, 0 when
  // SQLite gave none: an I/O error alone does not tell a full disk from a failing one.
  int systemError() const { return m_systemError; }
  // Whether the disk (or the user's quota on it) has no room for what was to be written.
  bool diskFull() const;

 private:
  int m_code;
  std::string m_sql;
  int m_systemError;
};

// Whether SQLite's extended result code, with the errno behind it, means a full disk. SQLite
// says SQLITE_FULL only where it writes pages. Where it grows the index of the log, makes the
// log or sizes a file, a full disk comes as an I/O error or a failed open, and only the system's
// errno tells it from a failing disk or a refused access.
bool isDiskFull(int code, int systemError);

// The failure SQLite reported for a statement: its own message, or for a full disk the words
// the start's notice uses for one, with what to do (free some space, then try again), in
// English and Chinese: wherever the failure is shown, the user learns what happened and what
// helps.
DatabaseException sqliteFailure(int code, const std::string& sqliteMessage, std::string sql = {},
                                int systemError = 0);

// A statement that needed the write lock while another connection of the program held it for a
// store off the window's thread (Database::storeInBackground): it failed at once instead of
// waiting, with that store's words ("An import is being stored: ...").
class StoreInProgressError : public model::BilingualError {
 public:
  using model::BilingualError::BilingualError;
};

// The failure the connection reports last, with the errno behind it when there is one.
DatabaseException lastFailureOf(sqlite3* db, std::string sql = {});

// A stored value that cannot be read as its column says: NULL in a column that is not nullable,
// a text where a whole number belongs, a real number out of the integer range.
class RowReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Logs that a stored row of `table` could not be read for `reason` and is left out of what was
// asked for.
void warnUnreadableRow(std::string_view table, std::string_view reason);

// The outcome of a write check: for each failing column (under its field name), in column order,
// the reason. Empty when the write may go ahead.
using WriteCheckResult = std::vector<std::pair<std::string, std::string>>;

// A write refused by its table's check before any SQL ran.
class InvalidDataException : public std::runtime_error {
 public:
  // `rowText` is the text form of the row or partial row that was to be written.
  InvalidDataException(const std::string& rowText, WriteCheckResult failures);

  const WriteCheckResult& failures() const { return m_failures; }
  // "InvalidDataException: " followed by the message.
  std::string toString() const;

 private:
  WriteCheckResult m_failures;
};

}  // namespace qm::data
