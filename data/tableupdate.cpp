/*
 * Expands a set of table writes through the update rules with a work list until nothing new turns
 * up, and reduces such a set to its table names.
 */
#include "data/tableupdate.h"

namespace qm::data {

TableUpdates widenUpdates(const TableUpdates& updates, const std::vector<UpdateRule>& rules) {
  std::vector<TableUpdate> pending(updates.begin(), updates.end());
  TableUpdates result;
  while (!pending.empty()) {
    TableUpdate update = std::move(pending.back());
    pending.pop_back();
    // An update already in the result is not expanded again, so rules that trigger each other in a
    // circle still terminate.
    if (!result.insert(update).second) {
      continue;
    }
    for (const UpdateRule& rule : rules) {
      if (rule.triggerTable != update.table || rule.triggerKind != update.kind) {
        continue;
      }
      for (const TableUpdate& effect : rule.effects) {
        if (!result.contains(effect)) {
          pending.push_back(effect);
        }
      }
    }
  }
  return result;
}

std::set<std::string> tablesOf(const TableUpdates& updates) {
  std::set<std::string> tables;
  for (const TableUpdate& update : updates) {
    tables.insert(update.table);
  }
  return tables;
}

}  // namespace qm::data
