#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/plan.h"
#include "model/planbounds.h"
#include "model/stream.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// Reads and writes stored plans and keeps the limit of plans that are not deleted. Every
// check of the limit counts in the same transaction as the write it guards, so two writes can
// never both pass it. Holds only the database.
class PlanInfosDao {
 public:
  static constexpr auto planLimit = static_cast<std::int64_t>(model::kMaxPlans);

  explicit PlanInfosDao(AppDatabase& database) : m_db(database) {}

  // Plans joined with their categories: plans without category first, then by category seq,
  // then by plan seq; deleted plans only when asked. A plan of a deleted or unknown category is
  // listed too.
  model::Stream<std::vector<model::Plan>> watchCategoriesWithPlans(bool includeDeleted) const;
  // Whether any plan not deleted is stored, told again after every write to the plans.
  model::Stream<bool> watchAnyLivePlan() const;

  // Not deleted, in no defined order.
  std::vector<model::Plan> getPlans() const;
  // The distinct tags of the definitions of the plans that are not deleted, sorted by UTF-16
  // code units (case-sensitive). The tags come from each plan's definition, not from the
  // tags_joined column.
  std::vector<std::string> allPlanTags() const;
  // Deleted ones included, in no defined order; an empty list asks nothing.
  std::vector<model::Plan> getPlansByUuids(const std::vector<model::UuidBytes>& uuids) const;
  // The plans of the category (none or the all-zero id: without category) that are not deleted,
  // by seq, each with numberOfSubs = its direct children that are not deleted.
  std::vector<model::Plan> getPlansOfCategory(
      const std::optional<model::UuidBytes>& category) const;
  // Deleted or not; none when not stored.
  std::optional<model::Plan> getPlanByUuid(const model::UuidBytes& uuid) const;
  // The direct children, deleted ones included, by seq.
  std::vector<model::Plan> getSubPlans(const model::UuidBytes& parent) const;

  // Inserts the plan under a new uuid with its own seq and returns that uuid. Throws
  // PlanLimitExceededException, writing nothing, when 100 plans are not deleted.
  model::UuidBytes insertPlan(const model::Plan& plan) const;
  // One transaction: the plans under new uuids and fresh order keys after the largest stored
  // seq (deleted rows included), in list order. Throws PlanLimitExceededException, writing
  // nothing, when they would make more than 100 plans that are not deleted.
  std::vector<model::UuidBytes> insertPlans(const std::vector<model::Plan>& plans) const;
  // The full row of the plan's uuid, except seq; an unknown uuid changes nothing.
  void updatePlan(const model::Plan& plan) const;
  // The same for a plan whose stored row is `before` (as read, unchanged since): only what
  // differs is written. Gives `after` as its row now reads, with the new change stamp; the
  // definition text written, when it changed, goes to `writtenDefinition` (when given).
  model::Plan updatePlan(const model::Plan& before, const model::Plan& after,
                         std::optional<std::string>* writtenDefinition = nullptr) const;
  // The same update for a plan whose definition alone changed, to the text `definition`, when
  // its row is known to hold `storedDefinition`: one statement, which writes only while the row
  // still holds that text. Gives `after` as its row now reads, or none when the row held
  // another text or is gone (nothing is written then).
  std::optional<model::Plan> updatePlanDefinition(const model::Plan& after,
                                                  const std::string& storedDefinition,
                                                  std::string definition) const;

  // The plan and its direct children (not grandchildren) together, with the change stamp.
  void softDeletePlan(const model::UuidBytes& uuid) const;
  void softDeletePlans(const std::vector<model::UuidBytes>& uuids) const;
  // The same as softDeletePlan.
  void deletePlan(const model::UuidBytes& uuid) const { softDeletePlan(uuid); }
  // Brings back the plan and its direct children. Throws PlanLimitExceededException, writing
  // nothing, when 100 plans are live already or when the rows that would come back would make
  // more than 100.
  void restorePlan(const model::UuidBytes& uuid) const;
  // Removes the one row; its children, states and tasks keep pointing to it.
  void purgePlan(const model::UuidBytes& uuid) const;

  void setPlanSeq(const model::UuidBytes& uuid, std::int64_t seq) const;
  // Every row, deleted ones included, gets a fresh order key in its present order.
  void respacePlans() const;

 private:
  std::int64_t countLivePlans() const;

  AppDatabase& m_db;
};

// The database-level shortcut for PlanInfosDao::getPlanByUuid.
std::optional<model::Plan> getPlanByUuid(AppDatabase& database, const model::UuidBytes& uuid);

}  // namespace qm::data
