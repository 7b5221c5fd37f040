#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "model/assign.h"
#include "model/uuidbytes.h"

namespace qm::model {

// The stored text of the default assignment, as the program writes it: most tasks keep it, so
// it is known without reading and written without building.
const std::string& defaultAssignText();

// A task's assignment, read from its stored text only when first asked for: a day's list never
// shows it, and reading the JSON of every row would cost each read of the list. Copies share
// the one reading, which is safe from any thread.
class LazyAssign {
 public:
  LazyAssign() = default;
  // An assignment made in code is held as it is.
  LazyAssign(Assign value) : m_value(std::move(value)) {}  // NOLINT: stands for an Assign

  // The stored text of the task's assign column. Read on first use: a text that cannot be read
  // gives the default assignment and a warning naming the task.
  static LazyAssign fromTaskColumn(std::string text, const UuidBytes& task);

  const Assign& value() const;
  operator const Assign&() const { return value(); }  // NOLINT: reads like the Assign it holds
  // Whether the stored text has been read (none is pending for an assignment made in code).
  bool isRead() const;

  Json toJson() const;
  std::size_t hash() const { return value().hash(); }
  std::string toString() const { return value().toString(); }

  // Two copies of one stored text are equal without reading it.
  friend bool operator==(const LazyAssign& a, const LazyAssign& b);
  friend bool operator==(const LazyAssign& a, const Assign& b) { return a.value() == b; }
  friend std::ostream& operator<<(std::ostream& out, const LazyAssign& value) {
    return out << value.toString();
  }

 private:
  struct Stored;
  std::shared_ptr<Stored> m_stored;
  Assign m_value;
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::LazyAssign> {
  std::size_t operator()(const qm::model::LazyAssign& value) const noexcept { return value.hash(); }
};
