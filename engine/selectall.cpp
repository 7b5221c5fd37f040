/*
 * Works out a select-all toggle: toggledSelectAll asks selectsAll and returns either an empty set
 * or a set of the listed uuids.
 */
#include "engine/selectall.h"

#include <algorithm>

namespace qm::engine {

bool selectsAll(const std::vector<model::UuidBytes>& listed,
                const std::set<model::UuidBytes>& selected) {
  // all_of is true for an empty range, so emptiness is tested first.
  return !listed.empty() &&
         std::all_of(listed.begin(), listed.end(),
                     [&](const model::UuidBytes& uuid) { return selected.count(uuid) > 0; });
}

std::set<model::UuidBytes> toggledSelectAll(const std::vector<model::UuidBytes>& listed,
                                            const std::set<model::UuidBytes>& selected) {
  if (selectsAll(listed, selected)) {
    return {};
  }
  return {listed.begin(), listed.end()};
}

}  // namespace qm::engine
