#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "data/preparedstatement.h"
#include "data/rowview.h"
#include "data/sqlparam.h"

namespace qm::data {

// A compiled statement lent to one use: bind, step, read. When it goes out of scope it is reset
// and its parameters cleared, and it returns to the cache for the next use of the same text.
class Statement {
 public:
  explicit Statement(std::shared_ptr<PreparedStatement> prepared);
  Statement(Statement&& other) noexcept = default;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds the arguments to the parameters 1, 2, ... in order; their count must match the
  // statement's (std::invalid_argument otherwise).
  template <class... Args>
  void bindAll(const Args&... args) {
    checkParameterCount(static_cast<int>(sizeof...(Args)));
    int index = 1;
    (bindParam(*this, index++, args), ...);
  }

  // Binds the arguments to the parameters first, first + 1, ... without checking the count.
  template <class... Args>
  void bindFrom(int first, const Args&... args) {
    int index = first;
    (bindParam(*this, index++, args), ...);
    (void)index;
  }
  // Throws std::invalid_argument unless the statement takes `given` parameters.
  void checkParameterCount(int given) const;

  void bindNull(int index);
  void bindInteger(int index, std::int64_t value);
  void bindReal(int index, double value);
  // The text and bytes are not copied: they must outlive the run of the statement.
  void bindText(int index, std::string_view value);
  void bindBlob(int index, std::span<const std::uint8_t> value);

  // Runs to the next row: true when a row is ready, false when the statement is done. Throws
  // DatabaseException with SQLite's message on failure.
  bool step();
  RowView row() const { return RowView(*m_prepared); }
  // Whether a step has succeeded since the statement was lent (a write has then happened).
  bool hasRun() const { return m_hasRun; }

  const PreparedStatement& prepared() const { return *m_prepared; }

 private:
  std::shared_ptr<PreparedStatement> m_prepared;
  bool m_hasRun = false;
};

}  // namespace qm::data
