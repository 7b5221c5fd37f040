#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "model/taskwrapper.h"

namespace qm::engine {

// The results of one search so far: the pages loaded, whether a further page may exist, whether
// one is being loaded, and whether nothing was searched at all (the query sets no criterion).
struct SearchState {
  std::vector<model::TaskWrapper> items{};
  bool hasMore = false;
  bool isLoadingMore = false;
  bool notInSearch = false;

  friend bool operator==(const SearchState&, const SearchState&) = default;
  std::size_t hash() const;
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const SearchState& value) {
    return out << value.toString();
  }
};

}  // namespace qm::engine
