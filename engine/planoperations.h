#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/planeditorstate.h"
#include "engine/plantasks.h"
#include "engine/remindersink.h"
#include "engine/rowactions.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "model/progressdebtmodel.h"
#include "model/ptask.h"
#include "model/task.h"
#include "model/tempitemstate.h"
#include "model/uuidbytes.h"

namespace qm::data {
class AppDatabase;
}

namespace qm::engine {

// The text copies of a plan, task or potential task start with; a copy of a text at the length
// bound loses as much of its end as the prefix takes.
inline constexpr std::string_view kClonePrefix = "Clone - ";

// A copy of the plan not stored yet: "Clone - " before its description (before the first item
// of a list whose first item is a text; any other description is kept), the zero uuid (storing
// it gives a new one), seq + 2, not deleted; everything else, the model's index included, kept.
model::Plan clonePlan(const model::Plan& plan);

// The values the editors' copy action opens a new editor with; saving one stores a new row.

// The clone of the plan the editor was opened with (not of the edited model) in the selected
// category; the new editor keeps that category and the clone's links, and holds the clone's
// model as loaded and edited.
PlanEditorState planForCopy(const PlanEditorState& source);

// The edited task without uuid, "Clone - " before the content, seq + 1, not done, without
// completion and update time.
model::Task taskForCopy(const model::Task& edited);

// The edited potential task without uuid, "Clone - " before the content, seq + 1.
model::PTask pTaskForCopy(const model::PTask& edited);

// The category as loaded with the zero uuid; its name is kept.
model::PlanCatg categoryForCopy(const model::PlanCatg& loaded);

// The edited account without uuid; its name is kept.
model::ProgressDebtModel progressForCopy(const model::ProgressDebtModel& edited);

// The plan the editor saves: the plan it was opened with, holding the edited model and the
// edited links, in the selected category (none when none is selected); a sub-plan keeps its own
// category whatever is selected.
model::Plan toPlan(const PlanEditorState& state);

// Whether the selected category (none when none is selected) differs from the plan's.
bool categoryChanged(const PlanEditorState& state);

// ---- The plans page's writes ------------------------------------------------------------------

// Stores the clone of the stored plan (Plan::clone, under a new uuid). Throws MessageException
// "Plan not found" when there is none, BilingualError when the clone holds more than a plan may
// (model::planBoundProblems), PlanLimitExceededException at the limit of 100.
model::UuidBytes copyPlan(data::AppDatabase& database, const model::UuidBytes& uuid);

// Gives plans[oldIndex], dropped at newIndex of the list as shown (the moved plan still in it,
// the toolkit's convention), the key between the plans shown at newIndex - 1 and newIndex. When
// those two are too close for a key between them, every plan is renumbered first and the key is
// taken between the renumbered neighbours, so the plan lands exactly where it was dropped. A drop
// before itself or its next neighbour changes nothing. Throws std::out_of_range for an index
// outside the list.
void movePlanItem(data::AppDatabase& database, const std::vector<model::Plan>& plans,
                  std::size_t oldIndex, std::size_t newIndex);

// Stores the plan of the new-item form's entry: its content as the description, only its time
// taken and reminder as the style, its time as the "at" text; seq 1 and its progress account.
// The category is the entry's, or the shown category's while the entry names none. Throws
// MessageException with the model's messages joined by "; " when the definition is not valid,
// PlanLimitExceededException at the limit; nothing is stored then.
model::UuidBytes createPlanFromNewItem(data::AppDatabase& database,
                                       const model::TempItemState& entry,
                                       const std::optional<model::UuidBytes>& shownCategory);

class PlanEditController;

// The one way the pages change stored plans and read what their editors need: the rows' actions,
// the plan editor's writes, the plans made from a form, a task or for today. Each call keeps the
// guards, transactions and change stamps of the writes it stands for; the watched lists pick the
// changes up.
class PlanOperations {
 public:
  PlanOperations(data::AppDatabase& database, ReminderScheduler& reminders)
      : m_database(database), m_reminders(reminders) {}

  // Moves the plan and its direct sub-plans (not theirs) to the trash, together.
  void remove(const model::UuidBytes& uuid);
  // Brings the plan and its direct sub-plans back. Throws PlanLimitExceededException, writing
  // nothing, when that would make more than 100 live plans.
  void restore(const model::UuidBytes& uuid);
  // Removes the plan's row only: its sub-plans, states and tasks keep pointing to it.
  void purge(const model::UuidBytes& uuid);
  // copyPlan of the stored plan.
  model::UuidBytes copy(const model::UuidBytes& uuid);
  // What a plan row's action does to the row's plan: remove, copy, purge or restore.
  void runRowAction(RowAction action, const model::UuidBytes& uuid);

  // movePlanItem over the list as shown.
  void move(const std::vector<model::Plan>& plans, std::size_t oldIndex, std::size_t newIndex);
  // createPlanFromNewItem.
  model::UuidBytes createFromNewItem(const model::TempItemState& entry,
                                     const std::optional<model::UuidBytes>& shownCategory);
  // createPlanFromTask: a new plan from the task, which stays unlinked.
  model::UuidBytes createFromTask(const model::Task& task);
  // createTodayTaskFromPlan with the run's reminders.
  TodayTaskOutcome createTodayTask(const model::Plan& plan,
                                   const std::optional<std::string>& settingsZone);

  // The plan editor: Save, Copy, the stored definition it exports and the plans below the one
  // it edits (savePlanFromEditor, copyPlanFromEditor, storedPlanJson, subPlanTree).
  void saveFromEditor(const PlanEditController& controller);
  model::UuidBytes copyFromEditor(const PlanEditController& copy);
  std::string storedJson(const model::UuidBytes& uuid);
  std::vector<model::UuidBytes> subPlanTree(const model::UuidBytes& uuid);

 private:
  data::AppDatabase& m_database;
  ReminderScheduler& m_reminders;
};

}  // namespace qm::engine
