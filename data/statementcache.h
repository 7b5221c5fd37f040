#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/preparedstatement.h"

namespace qm::data {

// Compiled statements by their SQL text, at most `capacity`; the least recently used one goes
// when a new one would exceed it. A statement still lent out when it is evicted lives on until
// its user is done with it.
class StatementCache {
 public:
  static constexpr std::size_t defaultCapacity = 64;

  explicit StatementCache(std::size_t capacity = defaultCapacity) : m_capacity(capacity) {}

  // The cached statement for the text, which becomes the most recently used; nullptr if none.
  std::shared_ptr<PreparedStatement> find(std::string_view sql);
  // Adds a statement as the most recently used, evicting beyond the capacity.
  void insert(std::shared_ptr<PreparedStatement> statement);
  bool contains(std::string_view sql) const;
  std::size_t size() const { return m_entries.size(); }
  std::size_t capacity() const { return m_capacity; }
  void clear();

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  using Entries = std::list<std::shared_ptr<PreparedStatement>>;

  std::size_t m_capacity;
  Entries m_entries;  // most recently used first
  std::unordered_map<std::string, Entries::iterator, TextHash, std::equal_to<>> m_index;
};

}  // namespace qm::data
