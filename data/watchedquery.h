#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "model/stream.h"

namespace qm::data {

// A query handed out as such: the caller reads it once with get() or watches it with watch().
// It keeps the database by reference and must not outlive it.
template <class T>
class WatchedQuery {
 public:
  WatchedQuery(Database& database, std::vector<std::string> tables, std::function<T()> run)
      : m_database(&database), m_tables(std::move(tables)), m_run(std::move(run)) {}

  T get() const { return m_run(); }

  // The current result on the next scheduler turn, then again after each write to the tables.
  model::Stream<T> watch() const { return m_database->watchStream(m_tables, m_run); }

 private:
  Database* m_database;
  std::vector<std::string> m_tables;
  std::function<T()> m_run;
};

}  // namespace qm::data
