#pragma once

#include <optional>
#include <vector>

#include "model/plancatg.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The one way the pages read and change plan categories.
class CategoryOperations {
 public:
  explicit CategoryOperations(data::AppDatabase& database) : m_database(database) {}

  // The categories that are not deleted, by seq.
  std::vector<model::PlanCatg> categories() const;
  // The stored category, or PlanCatg::empty() for none and for a uuid that is not stored (the
  // editor of a new category starts from it).
  model::PlanCatg categoryOrDefault(const std::optional<model::UuidBytes>& uuid) const;

  // The editor's Save: a category loaded without uuid is inserted as a new row, any other
  // updates the row of its uuid. Returns the stored row's uuid.
  model::UuidBytes save(const model::PlanCatg& loaded, const model::PlanCatg& edited) const;
  // Every plan of the category, deleted or not, loses its category, then the category goes to
  // the trash; together.
  void remove(const model::UuidBytes& uuid) const;

 private:
  data::AppDatabase& m_database;
};

}  // namespace qm::engine
