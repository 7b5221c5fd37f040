#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/newscheduleandstate.h"
#include "model/plan.h"
#include "model/planstate.h"
#include "model/task.h"

namespace qm::engine {

// The optional values of a new task; everything left out takes the new-task default.
struct NewTaskValues {
  std::optional<model::UuidBytes> planPk{};
  std::optional<model::UuidBytes> parentId{};
  std::optional<model::UuidBytes> progressId{};
  std::optional<std::string> content{};
  std::optional<model::DateTime> startTime{};
  std::optional<std::string> timezone{};
  std::optional<model::StyleModel> style{};
  std::optional<model::Assign> assign{};
  std::optional<std::int64_t> seq{};
  std::optional<std::vector<std::string>> tag{};
};

// A new task not stored yet: not done, not deleted, created at emptyDate(), the initial sync
// state, the default assignment unless one is given.
model::Task createTask(std::optional<model::DateTime> date, NewTaskValues values = {});

// The draft a plan's state makes on the date, or none (assigned to nobody, not firing). The
// start comes from the plan's "at" text in the plan's zone, else in defaultZone.
std::optional<model::Task> buildTaskFromPlan(const model::Plan& plan, const model::DateTime& date,
                                             const model::PlanState& state,
                                             const model::Json* tables,
                                             const std::optional<std::string>& defaultZone);

// Timed drafts in time order, each untimed draft kept behind the timed draft before it; a
// leading run of untimed drafts stays first.
std::vector<model::Task> sortDraftsByTime(std::vector<model::Task> drafts);

// Drafts whose plan says "after_TAG" go right behind the first draft carrying that tag.
std::vector<model::Task> placeAfterTagged(std::vector<model::Task> drafts,
                                          const std::vector<model::Plan>& plans);

struct DayDrafts {
  std::vector<model::Task> drafts;
  std::vector<model::PlanState> planStates;
};

// The day's drafts in their final order with fresh order keys (banner drafts already done), and
// the answer's plan states. The answer holds one state per plan, in the plans' order.
DayDrafts buildTaskDrafts(const std::vector<model::Plan>& plans,
                          const model::NewScheduleAndState& answer, const model::DateTime& date,
                          const std::optional<std::string>& defaultZone);

}  // namespace qm::engine
