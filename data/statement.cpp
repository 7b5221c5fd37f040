/*
 * Lends a prepared statement to one user: the constructor marks it in use, the binds and step pass
 * through to SQLite, and the destructor makes it ready for the next user. Parameters have to be
 * bound before the first step, because SQLite refuses a bind on a statement that is part-way
 * through its rows. A failing SQLite call in a bind or step ends in throwLastError.
 */
#include "data/statement.h"

#include <sqlite3.h>

#include <limits>
#include <stdexcept>

#include "data/errors.h"

namespace qm::data {
namespace {

// Takes the failure from the connection's state, not from a result code, so it must run before
// another call on that connection replaces it.
[[noreturn]] void throwLastError(sqlite3_stmt* handle, const std::string& sql) {
  throw lastFailureOf(sqlite3_db_handle(handle), sql);
}

void check(int rc, sqlite3_stmt* handle, const std::string& sql) {
  if (rc != SQLITE_OK) {
    throwLastError(handle, sql);
  }
}

// SQLite takes lengths as int. Unchecked, a size of 2147483648 would turn negative, which for a
// text means "up to the first zero byte".
int byteCount(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("Parameter too large for SQLite");
  }
  return static_cast<int>(size);
}

}  // namespace

void bindNullParam(Statement& statement, int index) {
  statement.bindNull(index);
}
void bindIntegerParam(Statement& statement, int index, std::int64_t value) {
  statement.bindInteger(index, value);
}
void bindRealParam(Statement& statement, int index, double value) {
  statement.bindReal(index, value);
}
void bindTextParam(Statement& statement, int index, std::string_view value) {
  statement.bindText(index, value);
}
void bindBlobParam(Statement& statement, int index, std::span<const std::uint8_t> value) {
  statement.bindBlob(index, value);
}

Statement::Statement(std::shared_ptr<PreparedStatement> prepared)
    : m_prepared(std::move(prepared)) {
  m_prepared->inUse = true;
}

Statement::~Statement() {
  // A moved-from Statement holds no pointer; the one moved to does the release.
  if (!m_prepared) {
    return;
  }
  // A reset keeps the bindings, and texts and blobs were bound by pointer (SQLITE_STATIC), so they
  // are cleared before their memory can go. The code returned by the reset only repeats a failure
  // that step has already thrown.
  sqlite3_reset(m_prepared->handle());
  sqlite3_clear_bindings(m_prepared->handle());
  m_prepared->inUse = false;
}

// SQLite reads an unbound parameter as NULL, so without this check too few arguments would run
// unnoticed.
void Statement::checkParameterCount(int given) const {
  const int expected = m_prepared->parameterCount();
  if (given != expected) {
    throw std::invalid_argument("The statement takes " + std::to_string(expected) +
                                " parameters, " + std::to_string(given) +
                                " given: " + m_prepared->sql());
  }
}

void Statement::bindNull(int index) {
  check(sqlite3_bind_null(m_prepared->handle(), index), m_prepared->handle(), m_prepared->sql());
}

void Statement::bindInteger(int index, std::int64_t value) {
  check(sqlite3_bind_int64(m_prepared->handle(), index, value), m_prepared->handle(),
        m_prepared->sql());
}

void Statement::bindReal(int index, double value) {
  check(sqlite3_bind_double(m_prepared->handle(), index, value), m_prepared->handle(),
        m_prepared->sql());
}

void Statement::bindText(int index, std::string_view value) {
  // A non-null pointer even for the empty text: a null one would bind NULL.
  check(sqlite3_bind_text(m_prepared->handle(), index, value.data() ? value.data() : "",
                          byteCount(value.size()), SQLITE_STATIC),
        m_prepared->handle(), m_prepared->sql());
}

void Statement::bindBlob(int index, std::span<const std::uint8_t> value) {
  // sqlite3_bind_blob with a null pointer binds NULL; an empty byte string stays a zero blob.
  if (value.data() == nullptr) {
    check(sqlite3_bind_zeroblob(m_prepared->handle(), index, 0), m_prepared->handle(),
          m_prepared->sql());
    return;
  }
  check(sqlite3_bind_blob(m_prepared->handle(), index, value.data(), byteCount(value.size()),
                          SQLITE_STATIC),
        m_prepared->handle(), m_prepared->sql());
}

bool Statement::step() {
  const int rc = sqlite3_step(m_prepared->handle());
  if (rc == SQLITE_ROW) {
    m_hasRun = true;
    return true;
  }
  if (rc == SQLITE_DONE) {
    m_hasRun = true;
    return false;
  }
  // Told before the throw, while the connection still holds the failure. The message belongs to
  // SQLite and lasts only until a later call on the connection, so a listener must copy what it
  // keeps.
  if (m_prepared->onFailure) {
    sqlite3* db = sqlite3_db_handle(m_prepared->handle());
    m_prepared->onFailure(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  }
  throwLastError(m_prepared->handle(), m_prepared->sql());
}

}  // namespace qm::data
