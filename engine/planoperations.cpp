/*
 * Builds unsaved copies of plans, tasks, categories and accounts, and writes plan changes through
 * PlanInfosDao. The copy helpers and toPlan only turn values into values; copyPlan, movePlanItem
 * and createPlanFromNewItem take the database and store what they build. A copy is marked as not
 * stored by a zero uuid (plans, categories) or by an absent one (tasks, potential tasks,
 * accounts). PlanOperations holds the database and the reminder scheduler and hands each call to
 * the DAO or to a free function, so the rules live in those functions and not in the class.
 */
#include "engine/planoperations.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "engine/orderkeys.h"
#include "engine/planeditsave.h"
#include "engine/taskdetails.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/planholding.h"
#include "model/stylemodel.h"
#include "services/textlimits.h"

namespace qm::engine {
namespace {

// A copy of a text at the bound stays within it: the end gives way to the prefix.
std::string cloned(const std::string& text) {
  return services::fitTextBound(std::string(kClonePrefix) + text);
}

// Turns "no category" into "no uuid", so the result can be assigned to or compared with a plan's
// category directly.
std::optional<model::UuidBytes> categoryUuid(const std::optional<model::PlanCatg>& category) {
  if (!category) {
    return std::nullopt;
  }
  return category->uuid;
}

}  // namespace

model::Plan clonePlan(const model::Plan& plan) {
  model::PlanModel planModel = plan.model;
  // Refers to the source plan, not to planModel, so replacing planModel.desc below leaves the text
  // being read untouched.
  const model::Json& desc = plan.model.desc.json();
  if (desc.is_string()) {
    planModel.desc = model::Json(cloned(desc.get<std::string>()));
  } else if (desc.is_array() && !desc.empty() && desc.front().is_string()) {
    // Only the first item gets the prefix: ["Run", "Swim"] becomes ["Clone - Run", "Swim"].
    model::Json items = desc;
    items.front() = cloned(desc.front().get<std::string>());
    planModel.desc = std::move(items);
  }
  // Starting from the whole plan carries over its link and category, so the clone of a sub-plan
  // stays under the same parent.
  model::Plan clone = plan;
  clone.model = std::move(planModel);
  clone.uuid = model::UuidBytes::zero();
  clone.seq = seqPlus(plan.seq, 2);
  clone.deleted = false;
  return clone;
}

PlanEditorState planForCopy(const PlanEditorState& source) {
  model::Plan clone = clonePlan(source.plan);
  // Replaces the category the clone took from the plan. The new editor therefore starts with its
  // plan and its selection in agreement, and categoryChanged is false until another category is
  // picked.
  clone.category = categoryUuid(source.selectedCategory);
  PlanEditorState copy{
      .plan = clone,
      .selectedCategory = source.selectedCategory,
      .parentId = clone.link.parentId,
      .progressId = clone.link.progressId,
      .model = clone.model,
  };
  return copy;
}

model::Task taskForCopy(const model::Task& edited) {
  model::Task copy = edited;
  copy.uuid = std::nullopt;
  copy.content = cloned(edited.content);
  copy.seq = seqPlus(edited.seq, 1);
  copy.done = false;
  // Cleared together with done: a copy that is not done must not carry the original's completion
  // time.
  copy.completedAt = std::nullopt;
  copy.updatedAt = std::nullopt;
  return copy;
}

model::PTask pTaskForCopy(const model::PTask& edited) {
  model::PTask copy = edited;
  copy.uuid = std::nullopt;
  copy.content = cloned(edited.content);
  copy.seq = seqPlus(edited.seq, 1);
  return copy;
}

model::PlanCatg categoryForCopy(const model::PlanCatg& loaded) {
  model::PlanCatg copy = loaded;
  copy.uuid = model::UuidBytes::zero();
  return copy;
}

model::ProgressDebtModel progressForCopy(const model::ProgressDebtModel& edited) {
  model::ProgressDebtModel copy = edited;
  copy.uuid = std::nullopt;
  return copy;
}

model::Plan toPlan(const PlanEditorState& state) {
  model::Plan plan = state.plan;
  plan.model = state.model;
  plan.link = model::LinkModel{.parentId = state.parentId, .progressId = state.progressId};
  // The edited parent decides, not the link the plan was opened with. With a parent set, the
  // category copied from state.plan stays as it is.
  if (!state.parentId) {
    plan.category = categoryUuid(state.selectedCategory);
  }
  return plan;
}

// Compares with the category the plan was opened with. It does not look at the parent, so for a
// sub-plan it can be true while toPlan still keeps the old category.
bool categoryChanged(const PlanEditorState& state) {
  return categoryUuid(state.selectedCategory) != state.plan.category;
}

model::UuidBytes copyPlan(data::AppDatabase& database, const model::UuidBytes& uuid) {
  const data::PlanInfosDao plans(database);
  const std::optional<model::Plan> source = plans.getPlanByUuid(uuid);
  if (!source) {
    throw model::MessageException("Plan not found");
  }
  // The clone is live even when its source is in the trash, since clonePlan clears the deleted
  // flag.
  const model::Plan clone = clonePlan(*source);
  // "Clone - " may take a plan at the bound past it.
  model::requireWithinPlanBounds(clone.model);
  return plans.insertPlan(clone);
}

void movePlanItem(data::AppDatabase& database, const std::vector<model::Plan>& plans,
                  std::size_t oldIndex, std::size_t newIndex) {
  // The two limits differ because oldIndex must name a plan, while newIndex names a gap: a list of
  // 3 plans has gaps 0 to 3, and 3 means after the last one.
  if (oldIndex >= plans.size() || newIndex > plans.size()) {
    throw std::out_of_range("movePlanItem: index outside the list");
  }
  // Both gaps touch the plan itself: for oldIndex 2 they are 2 and 3. Past this check neither
  // plans[newIndex - 1] nor plans[newIndex] is the moved plan, so the key is never taken between
  // the plan and itself.
  if (newIndex == oldIndex || newIndex == oldIndex + 1) {
    return;
  }
  const model::UuidBytes moved = plans[oldIndex].uuid;
  const data::PlanInfosDao dao(database);
  const OrderKey key = orderKeyAtIndex(std::span<const model::Plan>(plans), newIndex);
  // The usual case writes one row; the other plans keep their keys.
  if (!key.gapUsedUp) {
    dao.setPlanSeq(moved, key.key);
    return;
  }
  // A key equal to a neighbour's would leave the renumbering to place the two in either order;
  // renumbering first gives room for a key strictly between them.
  database.transaction([&] {
    // Has to come before the neighbours are read. The plans argument still holds the keys from
    // before the renumbering, so each neighbour's key is fetched again through the DAO, inside the
    // same transaction as the final write.
    dao.respacePlans();
    const auto renumbered = [&](std::size_t index) -> std::optional<std::int64_t> {
      if (index >= plans.size()) {
        return std::nullopt;
      }
      const std::optional<model::Plan> stored = dao.getPlanByUuid(plans[index].uuid);
      // A neighbour that is no longer stored falls back to the key it was listed with.
      return stored ? stored->seq : plans[index].seq;
    };
    // A missing neighbour leaves its side open: newIndex 0 has no plan above, and newIndex equal
    // to plans.size() has none below.
    const std::optional<std::int64_t> prev =
        newIndex >= 1 ? renumbered(newIndex - 1) : std::nullopt;
    dao.setPlanSeq(moved, generateOrderKeyBetween(prev, renumbered(newIndex)).key);
  });
}

model::UuidBytes createPlanFromNewItem(data::AppDatabase& database,
                                       const model::TempItemState& entry,
                                       const std::optional<model::UuidBytes>& shownCategory) {
  // A zero uuid in the entry counts as naming no category, just like an absent one.
  const std::optional<model::UuidBytes> category =
      entry.categoryUuid && !entry.categoryUuid->isZero() ? entry.categoryUuid : shownCategory;
  model::StyleModel style;
  style.timeTaken = entry.timeTaken;
  style.reminder = entry.reminder;
  const std::optional<std::string> at =
      entry.selectedTime ? std::optional<std::string>(model::formatHms(*entry.selectedTime))
                         : std::nullopt;
  const model::PlanModel definition =
      model::PlanModel::create(model::Json(entry.content), {}, at, style);
  // Checked before anything is inserted. All problems are reported at once, so two messages "a"
  // and "b" are thrown as "a; b".
  const std::vector<std::string> problems = definition.validate();
  if (!problems.empty()) {
    std::string joined;
    for (const std::string& problem : problems) {
      joined += (joined.empty() ? "" : "; ") + problem;
    }
    throw model::MessageException(joined);
  }
  // The zero uuid marks the plan as new; the uuid it is stored under is the one insertPlan
  // returns.
  const model::Plan plan =
      model::Plan::create(definition, model::UuidBytes::zero(), 1, std::nullopt, entry.progressId,
                          model::DateTime(), category);
  return data::PlanInfosDao(database).insertPlan(plan);
}

// ---- PlanOperations -----------------------------------------------------------------------------

void PlanOperations::remove(const model::UuidBytes& uuid) {
  data::PlanInfosDao(m_database).deletePlan(uuid);
}

void PlanOperations::restore(const model::UuidBytes& uuid) {
  data::PlanInfosDao(m_database).restorePlan(uuid);
}

void PlanOperations::purge(const model::UuidBytes& uuid) {
  data::PlanInfosDao(m_database).purgePlan(uuid);
}

model::UuidBytes PlanOperations::copy(const model::UuidBytes& uuid) {
  return copyPlan(m_database, uuid);
}

// The uuid that copy returns is dropped here; a caller that needs it must call copy itself. There
// is no default case, so a RowAction added later does nothing until it gets its own case.
void PlanOperations::runRowAction(RowAction action, const model::UuidBytes& uuid) {
  switch (action) {
    case RowAction::remove:
      remove(uuid);
      return;
    case RowAction::copy:
      copy(uuid);
      return;
    case RowAction::purge:
      purge(uuid);
      return;
    case RowAction::restore:
      restore(uuid);
      return;
  }
}

void PlanOperations::move(const std::vector<model::Plan>& plans, std::size_t oldIndex,
                          std::size_t newIndex) {
  movePlanItem(m_database, plans, oldIndex, newIndex);
}

model::UuidBytes PlanOperations::createFromNewItem(
    const model::TempItemState& entry, const std::optional<model::UuidBytes>& shownCategory) {
  return createPlanFromNewItem(m_database, entry, shownCategory);
}

model::UuidBytes PlanOperations::createFromTask(const model::Task& task) {
  return createPlanFromTask(m_database, task);
}

TodayTaskOutcome PlanOperations::createTodayTask(const model::Plan& plan,
                                                 const std::optional<std::string>& settingsZone) {
  // The only call here that passes the reminder scheduler on.
  return createTodayTaskFromPlan(m_database, m_reminders, plan, settingsZone);
}

void PlanOperations::saveFromEditor(const PlanEditController& controller) {
  savePlanFromEditor(m_database, controller);
}

model::UuidBytes PlanOperations::copyFromEditor(const PlanEditController& copy) {
  return copyPlanFromEditor(m_database, copy);
}

std::string PlanOperations::storedJson(const model::UuidBytes& uuid) {
  return storedPlanJson(m_database, uuid);
}

std::vector<model::UuidBytes> PlanOperations::subPlanTree(const model::UuidBytes& uuid) {
  // The engine:: qualifier is needed: inside the class the plain name finds this member, which
  // hides the free function.
  return engine::subPlanTree(data::PlanInfosDao(m_database), uuid);
}

}  // namespace qm::engine
