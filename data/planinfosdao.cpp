/*
 * Reads plan rows as model plans and writes them back as companions, most of them filtered by
 * uuid. Deleting and restoring flip a flag on the plan and its direct children, and purgePlan is
 * what really removes a row. Inserting and restoring first count the live plans inside their own
 * transaction and throw before the first write when the limit would be passed. Stream callbacks
 * hold a pointer to the database, which has to outlive them.
 */
#include "data/planinfosdao.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "data/plancompanions.h"
#include "data/queryhelpers.h"
#include "data/recordreaders.h"
#include "model/errors.h"
#include "model/linkmodel.h"
#include "model/orderkeys.h"
#include "model/textmatch.h"

namespace qm::data {
namespace {

std::vector<model::Plan> plansOf(const std::vector<PlanInfo>& rows) {
  std::vector<model::Plan> out;
  out.reserve(rows.size());
  for (const PlanInfo& row : rows) {
    out.push_back(planFromPlanInfo(row));
  }
  return out;
}

// The join serves the sort order alone, and being an outer join it keeps plans whose category is
// none or not stored. The plan's columns are named one by one because both tables have columns
// such as uuid, seq and deleted. A plan without category comes first, then one whose category uuid
// matches no row, then one whose category has seq 5.
std::vector<model::Plan> categoriesWithPlans(AppDatabase& db, bool includeDeleted) {
  const PlanInfos& plans = db.planInfos();
  std::string sql = "SELECT " + plans.selectColumns() +
                    " FROM plan_infos LEFT OUTER JOIN plan_categories"
                    " ON plan_categories.uuid = plan_infos.category";
  if (!includeDeleted) {
    sql += " WHERE plan_infos.deleted = 0";
  }
  // SQLite sorts NULL first, so a plan whose category is not stored comes before the plans of
  // stored categories.
  sql +=
      " ORDER BY (plan_infos.category IS NULL) DESC, plan_categories.seq ASC,"
      " plan_infos.seq ASC";
  std::vector<model::Plan> out;
  forEachJoined(db, plans, sql,
                [&](const PlanInfo& row, const RowView&) { out.push_back(planFromPlanInfo(row)); });
  return out;
}

// The columns that mark a row as changed, for writes that touch few others. last_modified_by is
// not among them, so a caller that wants it reset sets it itself, as updatePlanDefinition does.
PlanInfosCompanion changeStamp() {
  PlanInfosCompanion row;
  row.updatedAt = nowMillisBigInt();
  row.syncStatus = model::SyncStatus::pending;
  return row;
}

}  // namespace

model::Stream<std::vector<model::Plan>> PlanInfosDao::watchCategoriesWithPlans(
    bool includeDeleted) const {
  AppDatabase* db = &m_db;
  // Both tables are watched, since a new seq on a category moves its plans in the list even though
  // no plan row changes.
  return m_db.watchStream({"plan_infos", "plan_categories"}, [db, includeDeleted] {
    return categoriesWithPlans(*db, includeDeleted);
  });
}

model::Stream<bool> PlanInfosDao::watchAnyLivePlan() const {
  AppDatabase* db = &m_db;
  return m_db.watchStream({"plan_infos"}, [db] {
    // EXISTS can stop at the first live row, where a count would visit them all.
    return db->queryScalar<std::int64_t>(
                 "SELECT EXISTS (SELECT 1 FROM plan_infos WHERE deleted = 0)")
               .value_or(0) != 0;
  });
}

std::vector<model::Plan> PlanInfosDao::getPlans() const {
  return plansOf(m_db.select(m_db.planInfos(), "SELECT * FROM plan_infos WHERE deleted = 0"));
}

std::vector<std::string> PlanInfosDao::allPlanTags() const {
  std::vector<std::string> tags;
  for (const model::Plan& plan : getPlans()) {
    tags.insert(tags.end(), plan.model.tag.begin(), plan.model.tag.end());
  }
  return model::sortedDistinct(std::move(tags));
}

std::vector<model::Plan> PlanInfosDao::getPlansByUuids(
    const std::vector<model::UuidBytes>& uuids) const {
  if (uuids.empty()) {
    return {};
  }
  // Each row once, however often its uuid is in the list.
  std::vector<model::UuidBytes> distinct;
  std::set<model::UuidBytes> seen;
  for (const model::UuidBytes& uuid : uuids) {
    // insert() reports false for a uuid seen before, so [a, b, a] becomes [a, b] in order of first
    // appearance.
    if (seen.insert(uuid).second) {
      distinct.push_back(uuid);
    }
  }
  return plansOf(
      selectWhereUuidIn<PlanInfos>(m_db, "SELECT * FROM plan_infos WHERE uuid", distinct));
}

// In the sub-query the alias c is what keeps the two uses of plan_infos apart. Without it the
// inner table would hide the outer one, and parent_id would be compared with the uuid of the same
// row instead of the listed plan's.
std::vector<model::Plan> PlanInfosDao::getPlansOfCategory(
    const std::optional<model::UuidBytes>& category) const {
  const std::optional<model::UuidBytes> link = model::linkIdOrNone(category);
  const PlanInfos& plans = m_db.planInfos();
  // The count is a look-up in the parent_id index per plan, not a join grouped afterwards.
  const std::string sql =
      "SELECT " + plans.selectColumns() +
      ", (SELECT COUNT(*) FROM plan_infos AS c WHERE c.parent_id = plan_infos.uuid"
      " AND c.deleted = 0) AS sub_count FROM plan_infos WHERE " +
      std::string(link ? "plan_infos.category = ?" : "plan_infos.category IS NULL") +
      " AND plan_infos.deleted = 0 ORDER BY plan_infos.seq ASC";
  std::vector<model::Plan> out;
  const auto onRow = [&](const PlanInfo& row, const RowView& view) {
    model::Plan plan = planFromPlanInfo(row);
    // sub_count is not a column of the table, so the row type has no field for it and it is looked
    // up by name in the raw view.
    const int count = view.indexOf("sub_count");
    plan.numberOfSubs = count >= 0 && !view.isNull(count) ? view.integer(count) : 0;
    out.push_back(std::move(plan));
  };
  // Has to follow the same test as the SQL text above: that text contains a "?" exactly when
  // `link` is set.
  if (link) {
    forEachJoined(m_db, plans, sql, onRow, *link);
  } else {
    forEachJoined(m_db, plans, sql, onRow);
  }
  return out;
}

std::optional<model::Plan> PlanInfosDao::getPlanByUuid(const model::UuidBytes& uuid) const {
  const auto row =
      m_db.selectSingle(m_db.planInfos(), "SELECT * FROM plan_infos WHERE uuid = ?", uuid);
  if (!row) {
    return std::nullopt;
  }
  return planFromPlanInfo(*row);
}

std::vector<model::Plan> PlanInfosDao::getSubPlans(const model::UuidBytes& parent) const {
  // Children may share a seq; the row id then decides, so their order is the same on each read.
  return plansOf(m_db.select(
      m_db.planInfos(), "SELECT * FROM plan_infos WHERE parent_id = ? ORDER BY seq ASC, rowid ASC",
      parent));
}

std::int64_t PlanInfosDao::countLivePlans() const {
  return m_db.queryScalar<std::int64_t>("SELECT COUNT(*) FROM plan_infos WHERE deleted = 0")
      .value_or(0);
}

model::UuidBytes PlanInfosDao::insertPlan(const model::Plan& plan) const {
  return m_db.transaction([&] {
    // Uses >= because one more row is about to be added: with a limit of 100, 99 live plans let
    // the insert through and 100 do not.
    if (countLivePlans() >= planLimit) {
      throw model::PlanLimitExceededException();
    }
    const PlanInfosCompanion row = planToInsertCompanion(plan);
    m_db.insert(m_db.planInfos(), row);
    return row.uuid.value();
  });
}

std::vector<model::UuidBytes> PlanInfosDao::insertPlans(
    const std::vector<model::Plan>& plans) const {
  if (plans.empty()) {
    return {};
  }
  return m_db.transaction([&] {
    // With 97 live plans and a limit of 100, three more fit and four throw. The test live >
    // planLimit has to come first: a negative difference cast to size_t would become a huge number
    // and let a list of nearly any length pass.
    const std::int64_t live = countLivePlans();
    // Compared without adding, so no list length can overflow the sum.
    if (live > planLimit || plans.size() > static_cast<std::size_t>(planLimit - live)) {
      throw model::PlanLimitExceededException();
    }
    // Deleted rows count here too, so the new keys are based on the largest seq even if its plan
    // is deleted and may be restored later. An empty table gives 0.
    const std::int64_t highest =
        m_db.queryScalar<std::int64_t>("SELECT seq FROM plan_infos ORDER BY seq DESC LIMIT 1")
            .value_or(0);
    const std::vector<std::int64_t> keys =
        model::generateOrderKeys(static_cast<std::int64_t>(plans.size()), highest);
    std::vector<model::UuidBytes> uuids;
    uuids.reserve(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
      // keys[i] belongs to plans[i]; the seq the plan itself carries is not used.
      const PlanInfosCompanion row = planToInsertCompanion(plans[i], keys[i]);
      m_db.insert(m_db.planInfos(), row);
      uuids.push_back(row.uuid.value());
    }
    return uuids;
  });
}

void PlanInfosDao::updatePlan(const model::Plan& plan) const {
  m_db.update(m_db.planInfos(), planToCompanion(plan), "uuid = ?", plan.uuid);
}

// Both plans must be the same one, since the row is chosen by after.uuid. The result is put
// together from the values just sent, without reading the row again. The three stamp values are
// present even when nothing differs, because planChangesToCompanion sets them unconditionally.
model::Plan PlanInfosDao::updatePlan(const model::Plan& before, const model::Plan& after,
                                     std::optional<std::string>* writtenDefinition) const {
  const PlanInfosCompanion changes = planChangesToCompanion(before, after);
  m_db.update(m_db.planInfos(), changes, "uuid = ?", after.uuid);
  // Left untouched when the definition did not change, so the caller should pass in an empty
  // optional to tell the two cases apart.
  if (writtenDefinition != nullptr && changes.json.present()) {
    *writtenDefinition = changes.json.value();
  }
  model::Plan stored = after;
  stored.updatedAt = model::DateTime::localFromMillis(changes.updatedAt.value());
  stored.sync.syncStatus = changes.syncStatus.value();
  stored.sync.lastModifiedBy = changes.lastModifiedBy.value();
  return stored;
}

// The comparison with the stored text sits in the WHERE clause, so check and write are one
// statement and no other write can slip in between. The match is on the exact text: the same
// definition with its JSON laid out differently counts as another one. An update count of 0 covers
// both a changed and a missing row.
std::optional<model::Plan> PlanInfosDao::updatePlanDefinition(const model::Plan& after,
                                                              const std::string& storedDefinition,
                                                              std::string definition) const {
  // The columns planChangesToCompanion writes when only the definition differs.
  PlanInfosCompanion changes = changeStamp();
  changes.lastModifiedBy = std::string();
  changes.json = std::move(definition);
  if (m_db.update(m_db.planInfos(), changes, "uuid = ? AND json = ?", after.uuid,
                  storedDefinition) == 0) {
    return std::nullopt;
  }
  model::Plan stored = after;
  stored.updatedAt = model::DateTime::localFromMillis(changes.updatedAt.value());
  stored.sync.syncStatus = changes.syncStatus.value();
  stored.sync.lastModifiedBy = changes.lastModifiedBy.value();
  return stored;
}

void PlanInfosDao::softDeletePlan(const model::UuidBytes& uuid) const {
  softDeletePlans({uuid});
}

void PlanInfosDao::softDeletePlans(const std::vector<model::UuidBytes>& uuids) const {
  if (uuids.empty()) {
    return;
  }
  // Built once, so every row of the call gets the same updated_at. A child that is also named in
  // the list is written twice with equal values.
  PlanInfosCompanion row = changeStamp();
  row.deleted = true;
  m_db.transaction([&] {
    // The named plans first, then their direct children.
    for (const model::UuidBytes& uuid : uuids) {
      m_db.update(m_db.planInfos(), row, "uuid = ?", uuid);
    }
    for (const model::UuidBytes& uuid : uuids) {
      m_db.update(m_db.planInfos(), row, "parent_id = ?", uuid);
    }
  });
}

void PlanInfosDao::restorePlan(const model::UuidBytes& uuid) const {
  m_db.transaction([&] {
    // Counts just the rows that are deleted now, because a live child is already part of `live`.
    // With 98 live plans, a deleted plan with two deleted children would bring back 3 where 2 fit,
    // so it throws.
    const std::int64_t live = countLivePlans();
    const std::int64_t returning =
        m_db.queryScalar<std::int64_t>(
                "SELECT COUNT(*) FROM plan_infos WHERE deleted = 1 AND (uuid = ? OR parent_id = ?)",
                uuid, uuid)
            .value_or(0);
    if (live >= planLimit || returning > planLimit - live) {
      throw model::PlanLimitExceededException();
    }
    PlanInfosCompanion row = changeStamp();
    row.deleted = false;
    m_db.update(m_db.planInfos(), row, "uuid = ?", uuid);
    // A child that was deleted on its own before its parent comes back as well, since the rows do
    // not record how they were deleted.
    m_db.update(m_db.planInfos(), row, "parent_id = ?", uuid);
  });
}

void PlanInfosDao::purgePlan(const model::UuidBytes& uuid) const {
  m_db.execute("DELETE FROM plan_infos WHERE uuid = ?", uuid);
}

// Stamps the row as pending like any other change, but does not check whether another plan already
// has this seq.
void PlanInfosDao::setPlanSeq(const model::UuidBytes& uuid, std::int64_t seq) const {
  PlanInfosCompanion row = changeStamp();
  row.seq = seq;
  m_db.update(m_db.planInfos(), row, "uuid = ?", uuid);
}

void PlanInfosDao::respacePlans() const {
  respaceByKey(m_db, m_db.planInfos(), "plan_infos", changeStamp);
}

std::optional<model::Plan> getPlanByUuid(AppDatabase& database, const model::UuidBytes& uuid) {
  return PlanInfosDao(database).getPlanByUuid(uuid);
}

}  // namespace qm::data
