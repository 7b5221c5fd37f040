#pragma once

#include <compare>
#include <set>
#include <string>
#include <vector>

namespace qm::data {

enum class UpdateKind { insert, update, delete_ };

// One kind of write on one table; what watched queries are told after a write.
struct TableUpdate {
  std::string table;
  UpdateKind kind = UpdateKind::update;

  friend bool operator==(const TableUpdate&, const TableUpdate&) = default;
  friend std::strong_ordering operator<=>(const TableUpdate&, const TableUpdate&) = default;
};

using TableUpdates = std::set<TableUpdate>;

// A write of `triggerKind` on `triggerTable` also counts as each of `effects`: the effect a
// declared ON DELETE action would have, told to watchers although foreign keys are not enforced.
struct UpdateRule {
  std::string triggerTable;
  UpdateKind triggerKind = UpdateKind::delete_;
  std::vector<TableUpdate> effects;
};

// The given updates and, transitively, every effect of a rule that one of them triggers.
TableUpdates widenUpdates(const TableUpdates& updates, const std::vector<UpdateRule>& rules);

// The distinct table names of a set of updates.
std::set<std::string> tablesOf(const TableUpdates& updates);

}  // namespace qm::data
