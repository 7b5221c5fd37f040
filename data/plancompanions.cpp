/*
 * Builds the partial rows with which plans and categories are inserted and updated. A column that
 * is assigned gets written, even when its value is "" or none, and one left unset is not part of
 * an update. Inserts draw a fresh uuid, while updates leave the uuid out because the caller
 * selects the row by it. Updates stamp the row with the present time and mark it pending, except
 * that a category in conflict gets no new status.
 */
#include "data/plancompanions.h"

#include <cstddef>
#include <utility>

#include "data/appdatabase.h"
#include "model/enums.h"
#include "model/uuidbytes.h"

namespace qm::data {

std::string joinTags(const std::vector<std::string>& tags) {
  std::string joined;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // Tests the index and not whether `joined` is still empty, so an empty first tag keeps its
    // place: {"", "a"} gives ",a".
    if (i > 0) {
      joined += ',';
    }
    joined += tags[i];
  }
  return joined;
}

// `rest` carries the columns that insert() does not take as arguments. A given seq wins even when
// it is 0: with seq 0 and plan.seq 500 the row gets 0.
PlanInfosCompanion planToInsertCompanion(const model::Plan& plan, std::optional<std::int64_t> seq) {
  PlanInfosCompanion rest;
  rest.lastModifiedBy = std::string();
  rest.enableSync = plan.sync.enableSync;
  rest.category = plan.category;
  rest.progressId = plan.link.progressId;
  rest.parentId = plan.link.parentId;
  return PlanInfosCompanion::insert(
      model::UuidBytes::random(), plan.timezone, seq.value_or(plan.seq), plan.model.toJsonString(),
      joinTags(plan.model.tag), plan.model.off, plan.deleted, plan.model.comment, std::move(rest));
}

// Leaves seq out, so saving an edited plan does not undo an order set through setPlanSeq in the
// meantime.
PlanInfosCompanion planToCompanion(const model::Plan& plan) {
  // The uuid is what the update selects the row by; writing it again would only rewrite its
  // index entry.
  PlanInfosCompanion row;
  row.updatedAt = nowMillisBigInt();
  row.syncStatus = model::SyncStatus::pending;
  row.lastModifiedBy = std::string();
  row.timezone = plan.timezone;
  row.json = plan.model.toJsonString();
  row.tagsJoined = joinTags(plan.model.tag);
  row.category = plan.category;
  row.off = plan.model.off;
  row.deleted = plan.deleted;
  row.comment = plan.model.comment;
  row.progressId = plan.link.progressId;
  row.parentId = plan.link.parentId;
  return row;
}

// Compares with `before`, not with the database. If the row holds off = true while both plans say
// false, the column is not written and stays true.
PlanInfosCompanion planChangesToCompanion(const model::Plan& before, const model::Plan& after) {
  PlanInfosCompanion row;
  row.updatedAt = nowMillisBigInt();
  row.syncStatus = model::SyncStatus::pending;
  row.lastModifiedBy = std::string();
  if (after.timezone != before.timezone) {
    row.timezone = after.timezone;
  }
  if (!(after.model == before.model)) {
    row.json = after.model.toJsonString();
  }
  // Tags, off and comment belong to the model and also have columns of their own, so each is
  // compared again besides the model as a whole.
  if (after.model.tag != before.model.tag) {
    row.tagsJoined = joinTags(after.model.tag);
  }
  if (after.category != before.category) {
    row.category = after.category;
  }
  if (after.model.off != before.model.off) {
    row.off = after.model.off;
  }
  if (after.deleted != before.deleted) {
    row.deleted = after.deleted;
  }
  if (after.model.comment != before.model.comment) {
    row.comment = after.model.comment;
  }
  if (after.link.progressId != before.link.progressId) {
    row.progressId = after.link.progressId;
  }
  if (after.link.parentId != before.link.parentId) {
    row.parentId = after.link.parentId;
  }
  return row;
}

PlanCategoriesCompanion categoryToInsertCompanion(const model::PlanCatg& category) {
  PlanCategoriesCompanion rest;
  rest.syncStatus = model::SyncStatus::pending;
  rest.lastModifiedBy = std::string();
  rest.enableSync = category.sync.enableSync;
  return PlanCategoriesCompanion::insert(model::UuidBytes::random(), category.name, category.desc,
                                         category.seq, category.closed, category.deleted,
                                         std::move(rest));
}

PlanCategoriesCompanion categoryToUpdateCompanion(const model::PlanCatg& category) {
  PlanCategoriesCompanion row;
  row.updatedAt = nowMillisBigInt();
  // Judged by the status the passed category carries; the stored row is not read. The other
  // columns are written in either case.
  if (category.sync.syncStatus != model::SyncStatus::conflict) {
    row.syncStatus = model::SyncStatus::pending;
  }
  row.lastModifiedBy = std::string();
  row.name = category.name;
  row.desc = category.desc;
  row.seq = category.seq;
  row.closed = category.closed;
  row.deleted = category.deleted;
  return row;
}

}  // namespace qm::data
