/*
 * Collects the tags of a day's real tasks and, when a date is given, those of the plans behind its
 * potential tasks, then merges both into one sorted list.
 */
#include "data/tagsofdate.h"

#include <set>
#include <utility>

#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "model/textmatch.h"

namespace qm::data {

std::vector<std::string> tagsOfDate(AppDatabase& database,
                                    const std::optional<model::DateTime>& date,
                                    const std::optional<std::string>& zone) {
  std::vector<std::string> tags;
  for (const model::Task& task : IndependentTasksDao(database).getTasksOfDate(date, zone)) {
    tags.insert(tags.end(), task.tag.begin(), task.tag.end());
  }
  if (date) {
    std::set<model::UuidBytes> seen;
    std::vector<model::UuidBytes> plans;
    for (const model::PTask& pTask :
         PotentialTasksDao(database).getPotentialTasksOfDate(*date, zone)) {
      // Potential tasks can share a plan: keys A, B, A leave A, B in plans, so each plan is asked
      // for once.
      if (seen.insert(pTask.planPk).second) {
        plans.push_back(pTask.planPk);
      }
    }
    for (const model::Plan& plan : PlanInfosDao(database).getPlansByUuids(plans)) {
      tags.insert(tags.end(), plan.model.tag.begin(), plan.model.tag.end());
    }
  }
  // Tags repeated across tasks and plans are still in the list here and collapse only in this
  // step.
  return model::sortedDistinct(std::move(tags));
}

}  // namespace qm::data
