/*
 * Keeps the statements in a list ordered by use, with an index from SQL text to list position;
 * both must change together.
 */
#include "data/statementcache.h"

namespace qm::data {

std::shared_ptr<PreparedStatement> StatementCache::find(std::string_view sql) {
  // A statement run in a loop is already the most recent one: no hashing of its text.
  if (!m_entries.empty() && m_entries.front()->sql() == sql) {
    return m_entries.front();
  }
  const auto it = m_index.find(sql);
  if (it == m_index.end()) {
    return nullptr;
  }
  // Splicing relinks the node without moving it, so the iterator stored in the index stays valid.
  m_entries.splice(m_entries.begin(), m_entries, it->second);
  return *it->second;
}

void StatementCache::insert(std::shared_ptr<PreparedStatement> statement) {
  if (m_capacity == 0) {
    return;
  }
  // Copied because the pointer is moved into the list before the text is needed as key.
  const std::string sql = statement->sql();
  if (const auto it = m_index.find(sql); it != m_index.end()) {
    m_entries.erase(it->second);
    m_index.erase(it);
  }
  m_entries.push_front(std::move(statement));
  m_index.emplace(sql, m_entries.begin());
  while (m_entries.size() > m_capacity) {
    // The index entry goes first, as its key is read from the statement about to be dropped.
    m_index.erase(m_entries.back()->sql());
    m_entries.pop_back();
  }
}

bool StatementCache::contains(std::string_view sql) const {
  return m_index.find(sql) != m_index.end();
}

void StatementCache::clear() {
  m_index.clear();
  m_entries.clear();
}

}  // namespace qm::data
