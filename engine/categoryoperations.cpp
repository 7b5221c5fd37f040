#include "engine/categoryoperations.h"

#include "data/plancategoriesdao.h"

namespace qm::engine {

std::vector<model::PlanCatg> CategoryOperations::categories() const {
  return data::PlanCategoriesDao(m_database).getCategories();
}

model::PlanCatg CategoryOperations::categoryOrDefault(
    const std::optional<model::UuidBytes>& uuid) const {
  return data::PlanCategoriesDao(m_database).categoryOfUuidOrDefault(uuid);
}

model::UuidBytes CategoryOperations::save(const model::PlanCatg& loaded,
                                          const model::PlanCatg& edited) const {
  const data::PlanCategoriesDao categories(m_database);
  if (loaded.uuid.isZero()) {
    return categories.insertCategory(edited);
  }
  categories.updateCategory(edited);
  return edited.uuid;
}

void CategoryOperations::remove(const model::UuidBytes& uuid) const {
  data::PlanCategoriesDao(m_database).deleteCategory(uuid);
}

}  // namespace qm::engine
