/*
 * Turns plan_categories and plan_infos rows into model objects and writes category changes back as
 * partial rows. The functions in the unnamed namespace hold the list queries, so a one-off read
 * and a watched stream of the categories run the same SQL. Stream callbacks capture a pointer to
 * the database and not the DAO, so a stream does not need the DAO that made it but does need the
 * database to stay alive. Deleting a category sets a flag on its row, and a lookup by uuid still
 * finds it.
 */
#include "data/plancategoriesdao.h"

#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "data/plancompanions.h"
#include "data/recordreaders.h"
#include "model/filterplans.h"
#include "model/linkmodel.h"
#include "model/mapstream.h"
#include "model/nestsubitems.h"

namespace qm::data {
namespace {

std::vector<model::PlanCatg> liveCategories(AppDatabase& db) {
  std::vector<model::PlanCatg> out;
  for (const PlanCategory& row :
       db.select(db.planCategories(),
                 "SELECT * FROM plan_categories WHERE deleted = 0 ORDER BY seq ASC")) {
    out.push_back(planCatgFromRow(row));
  }
  return out;
}

// Expects the all-zero id to be turned into none already, as plansOfCategoryQuery does. There are
// two branches because in SQL "category = NULL" is true for no row, so plans without category need
// IS NULL.
std::vector<model::Plan> plansOfCategory(AppDatabase& db,
                                         const std::optional<model::UuidBytes>& category,
                                         bool includeDeleted) {
  const std::string deletedFilter = includeDeleted ? "" : " AND deleted = 0";
  std::vector<PlanInfo> rows;
  if (category) {
    rows = db.select(
        db.planInfos(),
        "SELECT * FROM plan_infos WHERE category = ?" + deletedFilter + " ORDER BY seq ASC",
        *category);
  } else {
    rows = db.select(db.planInfos(), "SELECT * FROM plan_infos WHERE category IS NULL" +
                                         deletedFilter + " ORDER BY seq ASC");
  }
  std::vector<model::Plan> out;
  out.reserve(rows.size());
  for (const PlanInfo& row : rows) {
    out.push_back(planFromPlanInfo(row));
  }
  return out;
}

}  // namespace

model::Stream<std::vector<model::PlanCatg>> PlanCategoriesDao::watchCategories() const {
  AppDatabase* db = &m_db;
  return m_db.watchStream({"plan_categories"}, [db] { return liveCategories(*db); });
}

std::vector<model::PlanCatg> PlanCategoriesDao::getCategories() const {
  return liveCategories(m_db);
}

std::optional<model::PlanCatg> PlanCategoriesDao::getCategory(const model::UuidBytes& uuid) const {
  const auto row = m_db.selectSingle(m_db.planCategories(),
                                     "SELECT * FROM plan_categories WHERE uuid = ?", uuid);
  if (!row) {
    return std::nullopt;
  }
  return planCatgFromRow(*row);
}

model::PlanCatg PlanCategoriesDao::categoryOfUuidOrDefault(
    const std::optional<model::UuidBytes>& uuid) const {
  if (!uuid) {
    return model::PlanCatg::empty();
  }
  return getCategory(*uuid).value_or(model::PlanCatg::empty());
}

model::Stream<std::vector<model::Plan>> PlanCategoriesDao::plansOfCategoryQuery(
    const std::optional<model::UuidBytes>& category, bool includeDeleted) const {
  AppDatabase* db = &m_db;
  // The all-zero id is stored as NULL, so it asks for the plans without category.
  const std::optional<model::UuidBytes> link = model::linkIdOrNone(category);
  return m_db.watchStream({"plan_infos"}, [db, link, includeDeleted] {
    return plansOfCategory(*db, link, includeDeleted);
  });
}

model::Stream<std::vector<model::Plan>> PlanCategoriesDao::plansOfCategoryStream(
    const std::optional<model::UuidBytes>& category, const model::SearchModel& filter,
    bool noFilter) const {
  model::SearchModel applied = noFilter ? model::SearchModel{} : filter;
  // Read ahead of the mapStream call, which moves `applied` into the lambda and may evaluate its
  // two arguments in either order.
  const bool includeDeleted = applied.includeDeleted;
  return model::mapStream(plansOfCategoryQuery(category, includeDeleted),
                          [applied = std::move(applied)](const std::vector<model::Plan>& plans) {
                            return model::filterPlans(model::nestSubItems(plans), applied);
                          });
}

model::UuidBytes PlanCategoriesDao::insertCategory(const model::PlanCatg& category) const {
  const PlanCategoriesCompanion row = categoryToInsertCompanion(category);
  m_db.insert(m_db.planCategories(), row);
  // The uuid was drawn while the companion was built, so it is read from there; category.uuid does
  // not lead to the new row.
  return row.uuid.value();
}

void PlanCategoriesDao::updateCategory(const model::PlanCatg& category) const {
  m_db.update(m_db.planCategories(), categoryToUpdateCompanion(category), "uuid = ?",
              category.uuid);
}

void PlanCategoriesDao::deleteCategory(const model::UuidBytes& uuid) const {
  m_db.transaction([&] {
    PlanInfosCompanion detach;
    // A present value that holds none writes NULL; an unset field would leave the column as it is.
    detach.category = std::optional<model::UuidBytes>();
    detach.updatedAt = nowMillisBigInt();
    detach.syncStatus = model::SyncStatus::pending;
    m_db.update(m_db.planInfos(), detach, "category = ?", uuid);

    PlanCategoriesCompanion remove;
    remove.deleted = true;
    remove.updatedAt = nowMillisBigInt();
    remove.syncStatus = model::SyncStatus::pending;
    m_db.update(m_db.planCategories(), remove, "uuid = ?", uuid);
  });
}

std::optional<model::PlanCatg> getCategoryByUuid(AppDatabase& database,
                                                 const model::UuidBytes& uuid) {
  return PlanCategoriesDao(database).getCategory(uuid);
}

}  // namespace qm::data
