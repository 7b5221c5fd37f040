#include "engine/daygeneration.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "data/appdatabase.h"
#include "data/eventsindaydao.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/planstateindaysdao.h"
#include "data/potentialtasksdao.h"
#include "engine/inferclient.h"
#include "engine/planstateapply.h"
#include "model/datefunctions.h"
#include "model/logger.h"
#include "model/plandefinitiontext.h"
#include "model/planstatus.h"
#include "services/daystart.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Plan;
using model::PlanState;
using model::PlanStatus;
using model::Task;
using model::UuidBytes;

const Plan* findPlan(const std::vector<Plan>& plans, const std::optional<UuidBytes>& uuid) {
  if (!uuid) {
    return nullptr;
  }
  const auto it =
      std::find_if(plans.begin(), plans.end(), [&](const Plan& p) { return p.uuid == *uuid; });
  return it == plans.end() ? nullptr : &*it;
}

PlanState freshOutput() {
  PlanState state = PlanState::beenHandledDefault();
  state.status = PlanStatus::shouldOutput;
  return state;
}

std::optional<std::string_view> zoneOf(const model::SettingsModel& settings) {
  if (settings.timezone && !settings.timezone->empty()) {
    return std::string_view(*settings.timezone);
  }
  return std::nullopt;
}

// Real and potential tasks of one run point at their parent plan; once stored they point at
// the task that plan made that day, or at nothing.
template <class SetParent>
void linkGeneratedSubTasks(const std::vector<std::optional<UuidBytes>>& planPks,
                           const std::vector<std::optional<UuidBytes>>& parentPlans,
                           const std::vector<UuidBytes>& newIds, SetParent setParent) {
  std::map<UuidBytes, UuidBytes> byPlan;
  for (std::size_t i = 0; i < planPks.size() && i < newIds.size(); ++i) {
    if (planPks[i]) {
      byPlan[*planPks[i]] = newIds[i];
    }
  }
  for (std::size_t i = 0; i < parentPlans.size() && i < newIds.size(); ++i) {
    if (!parentPlans[i]) {
      continue;
    }
    const auto parent = byPlan.find(*parentPlans[i]);
    setParent(newIds[i], parent == byPlan.end() ? std::nullopt : std::optional(parent->second));
  }
}

}  // namespace

bool inheritsParentTrigger(const Plan& plan, const std::vector<Plan>& plans) {
  if (!plan.link.parentId || !plan.model.trigger.empty()) {
    return false;
  }
  const Plan* parent = findPlan(plans, plan.link.parentId);
  return parent && !parent->model.trigger.empty();
}

bool isInferCandidate(const Plan& plan, const std::vector<Plan>& batch) {
  return inheritsParentTrigger(plan, batch) || !plan.model.trigger.empty() ||
         plan.numberOfSubs.value_or(0) > 0;
}

std::vector<Plan> loadPlansToInfer(data::AppDatabase& database) {
  data::PlanInfosDao plans(database);
  data::PlanCategoriesDao categories(database);
  std::vector<Plan> out;
  const auto addBatch = [&](std::vector<Plan> batch) {
    // A plan is judged against its whole batch (a parent's trigger counts), so all are judged
    // before any is moved out.
    std::vector<bool> taken(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      taken[i] = isInferCandidate(batch[i], batch);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (taken[i]) {
        out.push_back(std::move(batch[i]));
      }
    }
  };
  addBatch(plans.getPlansOfCategory(std::nullopt));
  for (const model::PlanCatg& category : categories.getCategories()) {
    if (!category.closed) {
      addBatch(plans.getPlansOfCategory(category.uuid));
    }
  }
  return out;
}

std::vector<Plan> inheritParentTags(const std::vector<Plan>& plans) {
  std::vector<Plan> out = plans;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    // Parents are looked up among the plans as given, so a grandchild gets its parent's own tags.
    const Plan* parent = findPlan(plans, plans[i].link.parentId);
    if (!parent) {
      continue;
    }
    std::vector<std::string> tags;
    std::set<std::string> seen;
    const std::vector<std::string>* lists[] = {&parent->model.tag, &plans[i].model.tag};
    for (const std::vector<std::string>* list : lists) {
      for (const std::string& tag : *list) {
        if (seen.insert(tag).second) {
          tags.push_back(tag);
        }
      }
    }
    out[i].model.tag = std::move(tags);
  }
  return out;
}

std::vector<PlanState> applyParentChildStates(const std::vector<Plan>& plans,
                                              const std::vector<PlanState>& states) {
  std::vector<PlanState> out = states;
  std::vector<std::size_t> forcedParents;
  for (std::size_t i = 0; i < plans.size() && i < states.size(); ++i) {
    const Plan* parent = findPlan(plans, plans[i].link.parentId);
    if (!parent) {
      continue;
    }
    const auto parentIndex = static_cast<std::size_t>(parent - plans.data());
    if (parentIndex >= states.size()) {
      continue;
    }
    const bool parentFires = model::isOutputStatus(states[parentIndex].status);
    if (inheritsParentTrigger(plans[i], plans) && parentFires) {
      out[i] = freshOutput();
    } else if (model::isOutputStatus(states[i].status) && !parentFires) {
      forcedParents.push_back(parentIndex);
    }
  }
  for (const std::size_t parentIndex : forcedParents) {
    // Only the verdict changes: the service's deletion and patch of the parent still apply.
    out[parentIndex].status = PlanStatus::shouldOutput;
    out[parentIndex].code = 0;
    out[parentIndex].content = std::string();
  }
  return out;
}

model::PTask taskToPTask(const Task& draft, const DateTime& date) {
  model::PTask pTask;
  pTask.planPk = draft.planPk.value_or(UuidBytes::zero());
  pTask.link = draft.link;
  pTask.whichDay = date;
  pTask.timezone = draft.timezone;
  pTask.seq = draft.seq;
  pTask.startTime = draft.startTime;
  pTask.content = draft.content;
  pTask.deleted = draft.deleted;
  pTask.changed = false;
  return pTask;
}

Task applyPTaskEdits(Task draft, const std::map<UuidBytes, model::PTask>& pTasksByPlan) {
  if (!draft.planPk) {
    return draft;
  }
  const auto it = pTasksByPlan.find(*draft.planPk);
  if (it == pTasksByPlan.end() || !it->second.changed) {
    return draft;
  }
  draft.seq = it->second.seq;
  draft.content = it->second.content;
  draft.deleted = it->second.deleted;
  draft.startTime = it->second.startTime;
  return draft;
}

namespace {

// The write of a plan only moved on whose row is known to hold `text`: its description and
// index go into that text, the rest of the text stays as stored. None when that cannot be done.
std::optional<Plan> writeMovedOn(const data::PlanInfosDao& plansDao, const Plan& plan,
                                 const std::string& text, const Plan& changed,
                                 DefinitionTexts* writtenTexts) {
  if (changed.deleted != plan.deleted) {
    return std::nullopt;
  }
  std::optional<std::string> definition =
      model::movedOnDefinitionText(plan.model, text, changed.model);
  if (!definition) {
    return std::nullopt;
  }
  std::string kept = writtenTexts != nullptr ? *definition : std::string();
  std::optional<Plan> stored = plansDao.updatePlanDefinition(changed, text, std::move(*definition));
  if (stored && writtenTexts != nullptr) {
    (*writtenTexts)[plan.uuid] = std::move(kept);
  }
  return stored;
}

// Patches, deletes and advances each plan by its state; a plan the day leaves as it was needs
// no write.
void applyStatesToPlans(data::AppDatabase& database, const std::vector<PlanState>& states,
                        const std::vector<const Plan*>& plans, std::vector<Plan>* written = nullptr,
                        const DefinitionTexts* known = nullptr,
                        DefinitionTexts* writtenTexts = nullptr) {
  data::PlanInfosDao plansDao(database);
  for (std::size_t i = 0; i < plans.size() && i < states.size(); ++i) {
    const Plan& plan = *plans[i];
    if (!stateChangesPlan(states[i], plan)) {
      continue;
    }
    const bool onlyMovesOn = stateOnlyMovesPlanOn(states[i]);
    const Plan changed = advancedPlan(states[i], applyPlanStateToPlan(states[i], plan));
    // Moving on touches the description and the index alone, so only they need comparing.
    if (onlyMovesOn
            ? changed.model.desc == plan.model.desc && changed.model.index == plan.model.index
            : changed == plan) {
      continue;
    }
    // The plan is the stored row: read in this transaction, or unchanged since it was read.
    std::optional<Plan> stored;
    if (known != nullptr && onlyMovesOn) {
      if (const auto text = known->find(plan.uuid); text != known->end()) {
        stored = writeMovedOn(plansDao, plan, text->second, changed, writtenTexts);
      }
    }
    if (!stored) {
      std::optional<std::string> definition;
      stored = plansDao.updatePlan(plan, changed, writtenTexts != nullptr ? &definition : nullptr);
      if (definition) {
        (*writtenTexts)[plan.uuid] = std::move(*definition);
      }
    }
    if (written != nullptr) {
      written->push_back(std::move(*stored));
    }
  }
}

}  // namespace

void applyPlanStatesOfDay(data::AppDatabase& database, const DateTime& date) {
  data::EventsInDayDao events(database);
  const auto row = events.getOrCreate(date);
  if (row.planIsUpdated) {
    return;
  }
  // Only plans that are not deleted and have a stored state of the date come back.
  const data::PlanStatesOfDate stored = data::PlanStateInDaysDao(database).getStatesOfDate(date);
  if (stored.states.empty()) {
    return;
  }
  std::vector<const Plan*> plans;
  for (const Plan& plan : stored.plans) {
    plans.push_back(&plan);
  }
  applyStatesToPlans(database, stored.states, plans);
  events.markPlanUpdated(row.uuid);
}

void applyPlanStatesOfDay(data::AppDatabase& database, const DateTime& date,
                          const std::vector<Plan>& plans, const std::vector<PlanState>& states,
                          std::vector<Plan>* written, const DefinitionTexts* known,
                          DefinitionTexts* writtenTexts) {
  if (plans.size() != states.size()) {
    throw std::invalid_argument("applyPlanStatesOfDay needs one state per plan");
  }
  data::EventsInDayDao events(database);
  const auto row = events.getOrCreate(date);
  if (row.planIsUpdated) {
    return;
  }
  // What reading the states back would give: each plan once, with its later state, as stored.
  std::vector<const Plan*> once;
  std::vector<PlanState> storedStates;
  once.reserve(plans.size());
  storedStates.reserve(plans.size());
  for (const auto& place : data::PlanStateInDaysDao::statePlaces(plans)) {
    const Plan& plan = plans[place.plan];
    if (plan.deleted) {
      continue;
    }
    once.push_back(&plan);
    storedStates.push_back(data::PlanStateInDaysDao::storedForm(states[place.state]));
  }
  if (once.empty()) {
    return;
  }
  applyStatesToPlans(database, storedStates, once, written, known, writtenTexts);
  events.markPlanUpdated(row.uuid);
}

DayGenerator::DayGenerator(data::AppDatabase& database, model::Scheduler& scheduler,
                           HttpTransport& network, ReminderScheduler* reminders)
    : m_database(database), m_scheduler(scheduler), m_network(network), m_reminders(reminders) {}

std::shared_ptr<const std::vector<Plan>> DayGenerator::plansToInfer() {
  const data::Database::ChangeMark plansMark = m_database.changeMark("plan_infos");
  const data::Database::ChangeMark categoriesMark = m_database.changeMark("plan_categories");
  if (!m_planCache || !(m_planCache->plansMark == plansMark) ||
      !(m_planCache->categoriesMark == categoriesMark)) {
    m_planCache.reset();
    m_planCache = PlanCache{plansMark,
                            categoriesMark,
                            std::make_shared<std::vector<Plan>>(loadPlansToInfer(m_database)),
                            {},
                            {}};
  }
  if (!m_planCache->unpatched.empty()) {
    if (m_planCache->plans.use_count() > 1) {
      // A run still holds the list (a preview waiting for its answer): it keeps what it read.
      m_planCache->plans = std::make_shared<std::vector<Plan>>(*m_planCache->plans);
    }
    std::vector<Plan> unpatched = std::move(m_planCache->unpatched);
    m_planCache->unpatched.clear();
    for (Plan& plan : unpatched) {
      const auto it = std::find_if(m_planCache->plans->begin(), m_planCache->plans->end(),
                                   [&](const Plan& p) { return p.uuid == plan.uuid; });
      if (it == m_planCache->plans->end()) {
        m_planCache.reset();
        return plansToInfer();
      }
      *it = std::move(plan);
    }
  }
  return m_planCache->plans;
}

std::optional<DayGenerator::PlanPatch> DayGenerator::cachePatch(const PlansAndAnswer& fetched,
                                                                std::vector<Plan> written,
                                                                DefinitionTexts texts) {
  // Only a cache the run's plans came from, and one no other write has moved since.
  if (!m_planCache || !(m_planCache->plansMark == fetched.storedMark) ||
      !m_planCache->unpatched.empty()) {
    return std::nullopt;
  }
  const std::vector<Plan>& cached = *m_planCache->plans;
  for (const Plan& plan : written) {
    const auto it = std::find_if(cached.begin(), cached.end(),
                                 [&](const Plan& p) { return p.uuid == plan.uuid; });
    // A plan deleted, moved, re-parented or left with or without a trigger changes which plans
    // take part: read them all again.
    if (it == cached.end() || plan.deleted != it->deleted || plan.category != it->category ||
        plan.link.parentId != it->link.parentId ||
        plan.model.trigger.empty() != it->model.trigger.empty()) {
      return std::nullopt;
    }
  }
  return PlanPatch{m_database.changeMark("plan_infos"), std::move(written), std::move(texts)};
}

void DayGenerator::adoptPatch(PlanPatch patch) {
  if (!m_planCache) {
    return;
  }
  // Each written plan is one of the list (cachePatch made sure), so the patch cannot fail later.
  m_planCache->unpatched = std::move(patch.written);
  for (auto& [uuid, text] : patch.texts) {
    m_planCache->texts[uuid] = std::move(text);
  }
  m_planCache->plansMark = patch.plansMark;
}

bool DayGenerator::isDayGenerated(const DateTime& date) {
  const auto row = data::EventsInDayDao(m_database).findByDate(date);
  return row && row->planIsUpdated;
}

model::Future<std::optional<PlansAndAnswer>> DayGenerator::fetchTaskOfDate(
    const DateTime& date, const model::SettingsModel& settings) {
  try {
    return startFetch(date, settings);
  } catch (...) {
    // A failure before the request (reading the plans, an unknown zone) reaches the caller
    // the way a failed request does.
    return model::Future<std::optional<PlansAndAnswer>>::failed(m_scheduler,
                                                                std::current_exception());
  }
}

model::Future<std::optional<PlansAndAnswer>> DayGenerator::startFetch(
    const DateTime& date, const model::SettingsModel& settings) {
  using Result = std::optional<PlansAndAnswer>;
  if (settings.serverUrl.empty()) {
    model::logWarning("Infer Server URL is not configured");
    return model::Future<Result>::ready(m_scheduler, std::nullopt);
  }
  const data::Database::ChangeMark storedMark = m_database.changeMark("plan_infos");
  std::shared_ptr<const std::vector<Plan>> stored = plansToInfer();
  if (stored->empty()) {
    return model::Future<Result>::ready(m_scheduler, std::nullopt);
  }
  const DateTime startFrom =
      data::EventsInDayDao(m_database).lastGeneratedDayStart(zoneOf(settings));
  model::logInfo("fetchTaskOfDate: startFrom=" + startFrom.toIsoString() +
                 ", lastForDays=" + std::to_string(InferClient::daysToRequest(startFrom, date)) +
                 ", planCount=" + std::to_string(stored->size()));
  // Without families the plans are sent as stored, and need no copy of their own.
  const bool families = std::any_of(stored->begin(), stored->end(), [&](const Plan& plan) {
    return findPlan(*stored, plan.link.parentId) != nullptr;
  });
  std::shared_ptr<const std::vector<Plan>> plans =
      families ? std::make_shared<const std::vector<Plan>>(inheritParentTags(*stored)) : stored;
  auto client = std::make_shared<InferClient>(settings.serverUrl, settings.timezone,
                                              settings.location(), m_network, m_scheduler);
  return client->inferDay(toInferPlans(*plans), startFrom, date)
      .then([client, plans = std::move(plans), stored = std::move(stored),
             storedMark](const model::NewScheduleAndState& answer) mutable -> Result {
        // Only the states change, so the rest of the answer is taken once, as it came.
        model::NewScheduleAndState adjusted{
            answer.date, applyParentChildStates(*plans, answer.planStates), answer.tables};
        // The answer arrives once, so the plans move on into the result.
        return PlansAndAnswer{std::move(plans), std::move(adjusted), std::move(stored), storedMark};
      });
}

std::int64_t DayGenerator::writeGeneratedDay(const DateTime& date,
                                             const model::SettingsModel& settings,
                                             const PlansAndAnswer& fetched, DayDrafts& day) {
  const std::optional<std::string> zone =
      zoneOf(settings) ? std::optional<std::string>(*zoneOf(settings)) : std::nullopt;
  data::PotentialTasksDao pTasks(m_database);
  data::IndependentTasksDao tasks(m_database);
  data::PlanStateInDaysDao(m_database).writePlanStatesOfDay(date, *fetched.plans, day.planStates);
  const std::vector<model::PTask> previewed = pTasks.getPotentialTasksOfDate(date, zone);
  if (!previewed.empty()) {
    std::map<UuidBytes, model::PTask> byPlan;
    for (const model::PTask& pTask : previewed) {
      byPlan[pTask.planPk] = pTask;
    }
    for (Task& draft : day.drafts) {
      draft = applyPTaskEdits(std::move(draft), byPlan);
    }
    pTasks.deletePotentialTasksOfDate(date, zone);
  }
  std::vector<UuidBytes> uuids;
  if (!day.drafts.empty()) {
    uuids = tasks.insertGeneratedTasks(day.drafts);
    std::vector<std::optional<UuidBytes>> planPks;
    std::vector<std::optional<UuidBytes>> parents;
    for (const Task& draft : day.drafts) {
      planPks.push_back(draft.planPk);
      parents.push_back(draft.link.parentId);
    }
    linkGeneratedSubTasks(planPks, parents, uuids,
                          [&](const UuidBytes& id, const std::optional<UuidBytes>& parent) {
                            tasks.setParent(id, parent);
                          });
    for (std::size_t i = 0; i < day.drafts.size() && i < uuids.size(); ++i) {
      day.drafts[i].uuid = uuids[i];
    }
  }
  try {
    // Unless a plan was written since it was read (an edit during the request), the plans in
    // hand are the stored ones and the states are those just written.
    if (m_database.changeMark("plan_infos") == fetched.storedMark) {
      // The texts the cache holds are the rows' while the plans are those it was read with.
      const DefinitionTexts* known = m_planCache && m_planCache->plansMark == fetched.storedMark
                                         ? &m_planCache->texts
                                         : nullptr;
      std::vector<Plan> written;
      // Room for every plan, so that a plan written is never copied again when the list grows.
      written.reserve(fetched.stored->size());
      DefinitionTexts texts;
      applyPlanStatesOfDay(m_database, date, *fetched.stored, day.planStates, &written, known,
                           &texts);
      m_pendingPatch = cachePatch(fetched, std::move(written), std::move(texts));
    } else {
      applyPlanStatesOfDay(m_database, date);
    }
  } catch (const std::exception& e) {
    model::logError(std::string("Applying the plan states of ") + model::dateKey(date) +
                    " failed: " + e.what());
    throw;
  }
  return static_cast<std::int64_t>(day.drafts.size());
}

void DayGenerator::scheduleReminders(const std::vector<Task>& drafts) {
  data::IndependentTasksDao tasks(m_database);
  for (const Task& draft : drafts) {
    // Banner tasks are made done; done or deleted tasks are never reminded.
    if (!draft.uuid || draft.done || draft.deleted || !draft.needsReminder()) {
      continue;
    }
    if (!m_reminders) {
      model::logError(
          "No notification service was given at start-up: generated tasks get no reminders");
      return;
    }
    try {
      const auto id = m_reminders->scheduleTaskReminder(draft);
      tasks.setNotificationId(*draft.uuid, id);
    } catch (const std::exception& e) {
      // The day is stored already; a reminder that cannot be set must not undo it.
      model::logError(std::string("Scheduling the reminder of a generated task failed: ") +
                      e.what());
    }
  }
}

model::Future<std::int64_t> DayGenerator::generateTasksOfDate(const DateTime& date,
                                                              const model::SettingsModel& settings,
                                                              bool force) {
  try {
    return startGeneration(date, settings, force);
  } catch (...) {
    return model::Future<std::int64_t>::failed(m_scheduler, std::current_exception());
  }
}

model::Future<std::int64_t> DayGenerator::startGeneration(const DateTime& date,
                                                          const model::SettingsModel& settings,
                                                          bool force) {
  if (!force && !services::isAfterDayStart(settings, model::nowInZone(zoneOf(settings)))) {
    return model::Future<std::int64_t>::ready(m_scheduler, 0);
  }
  if (isDayGenerated(date)) {
    return model::Future<std::int64_t>::ready(m_scheduler, 0);
  }
  const std::string key = model::dateKey(date);
  if (const auto running = m_running.find(key); running != m_running.end()) {
    return running->second;
  }
  model::Promise<std::int64_t> promise(m_scheduler);
  m_running.emplace(key, promise.future());
  const std::weak_ptr<const bool> alive = m_alive;
  const auto finish = [this, key, promise](std::optional<std::int64_t> count,
                                           std::exception_ptr error) {
    m_running.erase(key);
    if (error) {
      promise.setError(error);
    } else {
      promise.setValue(count.value_or(0));
    }
  };
  // From here on every failure must go through finish: a run left registered would make every
  // later call for the date wait for it forever.
  try {
    fetchTaskOfDate(date, settings)
        .onComplete(
            [this, alive, date, settings, finish](const std::optional<PlansAndAnswer>& fetched) {
              if (alive.expired()) {
                return;
              }
              if (!fetched) {
                finish(0, nullptr);
                return;
              }
              try {
                DayDrafts day =
                    buildTaskDrafts(*fetched->plans, fetched->answer, date, settings.timezone);
                m_pendingPatch.reset();
                std::int64_t count = 0;
                try {
                  // Any failure undoes the whole day (the catch below), so the parts need no
                  // savepoints of their own.
                  count = m_database.transactionAsOne([&]() -> std::int64_t {
                    // Another run may have stored the day while this one waited for the service.
                    if (isDayGenerated(date)) {
                      day.drafts.clear();
                      return -1;
                    }
                    return writeGeneratedDay(date, settings, *fetched, day);
                  });
                } catch (...) {
                  // Rolled back: what the cache would have taken in was never stored.
                  m_pendingPatch.reset();
                  m_planCache.reset();
                  throw;
                }
                if (m_pendingPatch) {
                  adoptPatch(std::move(*m_pendingPatch));
                  m_pendingPatch.reset();
                }
                if (count < 0) {
                  finish(0, nullptr);
                  return;
                }
                scheduleReminders(day.drafts);
                finish(count, nullptr);
              } catch (...) {
                finish(std::nullopt, std::current_exception());
              }
            },
            [alive, finish](std::exception_ptr error) {
              if (!alive.expired()) {
                finish(std::nullopt, error);
              }
            });
  } catch (...) {
    finish(std::nullopt, std::current_exception());
  }
  return promise.future();
}

model::Future<std::int64_t> DayGenerator::generatePotentialTasksOfDate(
    const DateTime& date, const model::SettingsModel& settings) {
  try {
    return previewDay(date, settings);
  } catch (...) {
    return model::Future<std::int64_t>::failed(m_scheduler, std::current_exception());
  }
}

model::Future<std::int64_t> DayGenerator::previewDay(const DateTime& date,
                                                     const model::SettingsModel& settings) {
  return fetchTaskOfDate(date, settings)
      .then([this, alive = std::weak_ptr<const bool>(m_alive), date,
             settings](const std::optional<PlansAndAnswer>& fetched) -> std::int64_t {
        if (alive.expired()) {
          throw std::runtime_error("The preview's day generator was closed before it answered");
        }
        if (!fetched) {
          return 0;
        }
        const DayDrafts day =
            buildTaskDrafts(*fetched->plans, fetched->answer, date, settings.timezone);
        if (day.drafts.empty()) {
          return 0;
        }
        const std::optional<std::string> zone = settings.timezone;
        m_database.transaction([&] {
          data::PotentialTasksDao pTasks(m_database);
          std::vector<model::PTask> previews;
          std::vector<std::optional<UuidBytes>> planPks;
          std::vector<std::optional<UuidBytes>> parents;
          for (const Task& draft : day.drafts) {
            previews.push_back(taskToPTask(draft, date));
            planPks.push_back(draft.planPk);
            parents.push_back(draft.link.parentId);
          }
          pTasks.deletePotentialTasksOfDate(date, zone);
          const auto uuids = pTasks.insertPotentialTasks(previews);
          linkGeneratedSubTasks(planPks, parents, uuids,
                                [&](const UuidBytes& id, const std::optional<UuidBytes>& parent) {
                                  pTasks.setParent(id, parent);
                                });
        });
        return static_cast<std::int64_t>(day.drafts.size());
      });
}

}  // namespace qm::engine
