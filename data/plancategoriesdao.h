#pragma once

#include <optional>
#include <vector>

#include "model/plan.h"
#include "model/plancatg.h"
#include "model/searchmodel.h"
#include "model/stream.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// Reads and writes plan categories, and lists the plans of one category. Holds only the
// database, so it is cheap to make wherever it is needed.
class PlanCategoriesDao {
 public:
  explicit PlanCategoriesDao(AppDatabase& database) : m_db(database) {}

  // The categories that are not deleted, by seq.
  model::Stream<std::vector<model::PlanCatg>> watchCategories() const;
  std::vector<model::PlanCatg> getCategories() const;
  // Deleted or not; none when not stored.
  std::optional<model::PlanCatg> getCategory(const model::UuidBytes& uuid) const;
  // PlanCatg::empty() for none and for a uuid that is not stored.
  model::PlanCatg categoryOfUuidOrDefault(const std::optional<model::UuidBytes>& uuid) const;

  // The plans of the category (none or the all-zero id: the plans without category), by seq,
  // without deleted ones unless asked.
  model::Stream<std::vector<model::Plan>> plansOfCategoryQuery(
      const std::optional<model::UuidBytes>& category, bool includeDeleted) const;

  // The plan list of a category page: plansOfCategoryQuery with the filter's includeDeleted,
  // each emission nested one level (model::nestSubItems) and then filtered (model::filterPlans).
  // With `noFilter` the default filter stands in for the given one, so no deleted plan is
  // listed. The caller makes a new stream when the filter changes.
  model::Stream<std::vector<model::Plan>> plansOfCategoryStream(
      const std::optional<model::UuidBytes>& category, const model::SearchModel& filter,
      bool noFilter) const;

  // Returns the new row's uuid (never the category's own).
  model::UuidBytes insertCategory(const model::PlanCatg& category) const;
  // The row of the category's uuid; a category in conflict keeps its stored sync status.
  void updateCategory(const model::PlanCatg& category) const;
  // One transaction: every plan of the category, deleted or not, loses its category, then the
  // category is soft-deleted.
  void deleteCategory(const model::UuidBytes& uuid) const;

 private:
  AppDatabase& m_db;
};

// The database-level shortcut for PlanCategoriesDao::getCategory.
std::optional<model::PlanCatg> getCategoryByUuid(AppDatabase& database,
                                                 const model::UuidBytes& uuid);

}  // namespace qm::data
