#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "engine/httptransport.h"
#include "engine/remindersink.h"
#include "engine/taskdrafts.h"
#include "model/future.h"
#include "model/newscheduleandstate.h"
#include "model/plan.h"
#include "model/ptask.h"
#include "model/settingsmodel.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

struct PlansAndAnswer {
  // The plans as sent: child plans carry their parents' tags for this run. The same list as
  // `stored` when no plan has a parent among them.
  std::shared_ptr<const std::vector<model::Plan>> plans;
  model::NewScheduleAndState answer;
  // The same plans as stored when they were read, and the plan table's mark taken just before:
  // while the mark holds, the day's plan changes start from these instead of reading them again.
  std::shared_ptr<const std::vector<model::Plan>> stored;
  data::Database::ChangeMark storedMark;
};

// The plans that take part in generation: uncategorised ones first, then those of each open
// category, each batch filtered to plans with triggers, with sub-plans, or inheriting their
// parent's triggers.
std::vector<model::Plan> loadPlansToInfer(data::AppDatabase& database);

bool inheritsParentTrigger(const model::Plan& plan, const std::vector<model::Plan>& plans);
bool isInferCandidate(const model::Plan& plan, const std::vector<model::Plan>& batch);

// For this run only: a child plan's tags become its parent's followed by its own, once each.
std::vector<model::Plan> inheritParentTags(const std::vector<model::Plan>& plans);

// A trigger-less child fires with its firing parent; a firing child makes its silent parent fire.
// Decisions read the states as answered, so a forced parent does not force its own parent.
std::vector<model::PlanState> applyParentChildStates(const std::vector<model::Plan>& plans,
                                                     const std::vector<model::PlanState>& states);

// The potential task of a preview made from a draft.
model::PTask taskToPTask(const model::Task& draft, const model::DateTime& date);

// A draft takes the user's edits of its plan's potential task of the day (when it was changed).
model::Task applyPTaskEdits(model::Task draft,
                            const std::map<model::UuidBytes, model::PTask>& pTasksByPlan);

// The definition texts plan rows are known to hold, by plan.
using DefinitionTexts = std::map<model::UuidBytes, std::string>;

// Applies the stored states of a date to the plans once (inside the caller's transaction).
void applyPlanStatesOfDay(data::AppDatabase& database, const model::DateTime& date);
// The same, when the caller has just written `states` as the date's states of `plans` and knows
// the plans to be the stored ones: nothing is read back. Each plan written is added to `written`
// (when given) as its row now reads. A plan only moved on whose row holds a text of `known` has
// only its description and index written into that text; each definition text written goes to
// `writtenTexts` (when given).
void applyPlanStatesOfDay(data::AppDatabase& database, const model::DateTime& date,
                          const std::vector<model::Plan>& plans,
                          const std::vector<model::PlanState>& states,
                          std::vector<model::Plan>* written = nullptr,
                          const DefinitionTexts* known = nullptr,
                          DefinitionTexts* writtenTexts = nullptr);

// Turns plans into the tasks of a day through the inference service, and previews future days
// as potential tasks.
class DayGenerator {
 public:
  DayGenerator(data::AppDatabase& database, model::Scheduler& scheduler, HttpTransport& network,
               ReminderScheduler* reminders = nullptr);

  bool isDayGenerated(const model::DateTime& date);

  // The number of drafts stored as the date's tasks; 0 before the day start time (unless forced),
  // for a date already generated, and when nothing takes part. One run per date at a time: a
  // second call while one is running shares its result. Every failure, also one before the
  // request is sent, ends the run with its error, and the next call runs again. This and the two
  // calls below never throw: a failure is the future's error.
  model::Future<std::int64_t> generateTasksOfDate(const model::DateTime& date,
                                                  const model::SettingsModel& settings,
                                                  bool force = false);

  // Stores the date's drafts as potential tasks, replacing the earlier preview; writes no state.
  model::Future<std::int64_t> generatePotentialTasksOfDate(const model::DateTime& date,
                                                           const model::SettingsModel& settings);

  // The plans and the date's answer, or none when nothing is to be generated.
  model::Future<std::optional<PlansAndAnswer>> fetchTaskOfDate(
      const model::DateTime& date, const model::SettingsModel& settings);

 private:
  // The bodies of the three calls above, which may throw.
  model::Future<std::int64_t> startGeneration(const model::DateTime& date,
                                              const model::SettingsModel& settings, bool force);
  model::Future<std::int64_t> previewDay(const model::DateTime& date,
                                         const model::SettingsModel& settings);
  model::Future<std::optional<PlansAndAnswer>> startFetch(const model::DateTime& date,
                                                          const model::SettingsModel& settings);
  std::int64_t writeGeneratedDay(const model::DateTime& date, const model::SettingsModel& settings,
                                 const PlansAndAnswer& fetched, DayDrafts& day);
  // The drafts carry the uuids they were stored under.
  void scheduleReminders(const std::vector<model::Task>& drafts);

  // The plans that take part, as stored under the marks of the plan and category tables: read
  // again only when a mark moves (an edit, an import, another connection's commit). A day's own
  // writes to its plans are patched in instead.
  struct PlanCache {
    data::Database::ChangeMark plansMark;
    data::Database::ChangeMark categoriesMark;
    // Shared with the runs that read them, so a run takes them without a copy.
    std::shared_ptr<std::vector<model::Plan>> plans;
    // A day's plan writes not patched into `plans` yet: that waits for the next run, when the
    // run that wrote them no longer holds the list and it can be patched in place.
    std::vector<model::Plan> unpatched;
    // The texts the generator wrote since, so the next day can write a plan's change alone.
    DefinitionTexts texts;
  };
  // The stored plans for a run, from the cache while its marks hold.
  std::shared_ptr<const std::vector<model::Plan>> plansToInfer();
  // A day's plan writes, as its rows now read, with the plan table's mark after them.
  struct PlanPatch {
    data::Database::ChangeMark plansMark;
    std::vector<model::Plan> written;
    DefinitionTexts texts;
  };
  // The patch of the cache for a day's plan writes, or none when the plans must be read again.
  std::optional<PlanPatch> cachePatch(const PlansAndAnswer& fetched,
                                      std::vector<model::Plan> written, DefinitionTexts texts);
  // Applied once the day's transaction has committed.
  void adoptPatch(PlanPatch patch);

  data::AppDatabase& m_database;
  model::Scheduler& m_scheduler;
  HttpTransport& m_network;
  ReminderScheduler* m_reminders;
  std::map<std::string, model::Future<std::int64_t>> m_running;
  std::optional<PlanCache> m_planCache;
  std::optional<PlanPatch> m_pendingPatch;
  // A run's callbacks check it first: the generator (and the state it belongs to) may be gone
  // before the service answers, and nobody is left to hear how the run ended.
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace qm::engine
