/*
 * Turns SQLite result codes and refused writes into the exceptions of the data layer, and logs
 * rows that are skipped. lastFailureOf collects code, errno and message from the connection and
 * hands them to sqliteFailure, which picks the wording through isDiskFull.
 * DatabaseException::diskFull asks the same function, so the text and the flag agree.
 */
#include "data/errors.h"

#include <sqlite3.h>

#include <cerrno>

#include "model/logger.h"

namespace qm::data {
namespace {

std::string invalidDataMessage(const std::string& rowText, const WriteCheckResult& failures) {
  std::string message = "Sorry, " + rowText + " cannot be used for that because: \n";
  for (const auto& [field, reason] : failures) {
    message += "\xE2\x80\xA2 " + field + ": " + reason + "\n";
  }
  return message;
}

}  // namespace

bool isDiskFull(int code, int systemError) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff gives 10, SQLITE_IOERR.
  const int family = code & 0xff;
  return family == SQLITE_FULL || ((family == SQLITE_IOERR || family == SQLITE_CANTOPEN) &&
                                   (systemError == ENOSPC || systemError == EDQUOT));
}

bool DatabaseException::diskFull() const {
  return isDiskFull(m_code, m_systemError);
}

DatabaseException sqliteFailure(int code, const std::string& sqliteMessage, std::string sql,
                                int systemError) {
  // For a full disk SQLite's own message is dropped, but the code, statement and errno stay in the
  // exception.
  if (!isDiskFull(code, systemError)) {
    return DatabaseException(code, sqliteMessage, std::move(sql), systemError);
  }
  // The start's notice says the same of a full disk met while opening.
  return DatabaseException(code,
                           "The disk that holds the data file is full: nothing was saved. Free "
                           "some space on the disk, then try again.",
                           std::move(sql), systemError,
                           "存放数据文件的磁盘已满：没有保存任何改动。请在该磁盘上腾出一些空间，"
                           "然后重试。");
}

DatabaseException lastFailureOf(sqlite3* db, std::string sql) {
  // Call this before anything else uses the connection: a later SQLite call can replace the code,
  // the errno and the message.
  const int code = sqlite3_extended_errcode(db);
  // SQLite notes the errno only for these two; for any other failure it is an older one's.
  const int family = code & 0xff;
  const int systemError =
      family == SQLITE_IOERR || family == SQLITE_CANTOPEN ? sqlite3_system_errno(db) : 0;
  return sqliteFailure(code, sqlite3_errmsg(db), std::move(sql), systemError);
}

// The base class is initialized before m_failures, so the message is built while failures still
// holds its entries; only then is it moved.
InvalidDataException::InvalidDataException(const std::string& rowText, WriteCheckResult failures)
    : std::runtime_error(invalidDataMessage(rowText, failures)), m_failures(std::move(failures)) {}

void warnUnreadableRow(std::string_view table, std::string_view reason) {
  model::logWarning("A stored row of " + std::string(table) + " cannot be read (" +
                    std::string(reason) + "); it is left out");
}

std::string InvalidDataException::toString() const {
  return std::string("InvalidDataException: ") + what();
}

}  // namespace qm::data
