/*
 * Stores and reads the status, needDel flag and diff that each plan has on one day, in
 * plan_state_in_days. Writing goes from the plan and state lists through statePlaces, which
 * removes duplicate plans, to rows that replace the day's old ones in one transaction. Reading
 * joins the rows back to their plans and rebuilds each state through stateOfRow. storedForm goes
 * through stateOfRow as well, so a caller can learn what a state becomes by storage without a
 * database round trip. Rows are matched by dateKey, so writer, reader and delete must keep
 * deriving it the same way.
 */
#include "data/planstateindaysdao.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "data/appdatabase.h"
#include "data/queryhelpers.h"
#include "data/recordreaders.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/jsontext.h"
#include "model/logger.h"
#include "model/planstatus.h"

namespace qm::data {
namespace {

// No diff becomes a NULL column, which diffOf turns back into no diff; anything else is stored as
// compact JSON text.
std::optional<std::string> diffColumn(const model::PlanState& state) {
  if (!state.diff) {
    return std::nullopt;
  }
  return model::compactText(state.diff->json());
}

// A diff that cannot be read (not JSON, not an object, nested too deeply) is left out with a
// warning: the plan's other states of the day still load, and no change is applied from it.
std::optional<model::JsonValue> diffOf(const std::optional<std::string>& column,
                                       const model::UuidBytes& plan) {
  if (!column) {
    return std::nullopt;
  }
  std::string problem;
  // The depth is checked on the raw text, before parse builds a value tree from it, so text that
  // nests too deeply never becomes one.
  if (model::jsonNestsDeeperThan(*column)) {
    problem = "it nests more than " + std::to_string(model::kMaxJsonDepth) + " levels deep";
  } else {
    try {
      model::Json value = model::Json::parse(*column);
      if (value.is_object()) {
        return model::JsonValue(std::move(value));
      }
      problem = "it is " + model::jsonKindName(value) + ", not an object";
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  model::logWarning("The stored plan state diff of plan " + plan.toString() + " cannot be read (" +
                    problem + "); using no diff");
  return std::nullopt;
}

// The code and content of a state are not written to the row, so they are reset here: a state with
// code 5 and some content comes back with code 0 and empty content.
model::PlanState stateOfRow(std::int64_t status, bool needDel,
                            std::optional<model::JsonValue> diff) {
  model::PlanState state;
  state.status = model::planStatusFromValue(status);
  state.needDel = needDel;
  state.diff = std::move(diff);
  state.code = 0;
  state.content = std::string();
  return state;
}

}  // namespace

model::PlanState PlanStateInDaysDao::storedForm(const model::PlanState& state) {
  std::optional<model::JsonValue> diff;
  if (state.diff) {
    if (!state.diff->json().is_object()) {
      throw model::TypeError("Stored plan state diff is not a JSON object: " +
                             state.diff->json().dump());
    }
    diff = state.diff;
  }
  // An unset needDel reads as false, as writePlanStatesOfDay stores it; the two defaults have to
  // stay equal.
  return stateOfRow(model::planStatusCode(state.status), state.needDel.value_or(false),
                    std::move(diff));
}

std::vector<PlanStateInDaysDao::StatePlace> PlanStateInDaysDao::statePlaces(
    const std::vector<model::Plan>& plans) {
  std::vector<StatePlace> places;
  places.reserve(plans.size());
  std::vector<model::UuidBytes> uuids;
  uuids.reserve(plans.size());
  for (const model::Plan& plan : plans) {
    uuids.push_back(plan.uuid);
  }
  // Sorting a copy puts equal uuids side by side, so one adjacent_find tells whether any repeats;
  // without a repeat, every plan simply pairs with the state at its own index.
  std::sort(uuids.begin(), uuids.end());
  if (std::adjacent_find(uuids.begin(), uuids.end()) == uuids.end()) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
      places.push_back({i, i});
    }
    return places;
  }
  // A plan given twice keeps its later state, in the place it was first given at.
  std::map<model::UuidBytes, std::size_t> lastState;
  // Later indexes overwrite earlier ones. For uuids A, B, A this leaves A at 2 and B at 1, and the
  // loop below yields {0, 2} and {1, 1}.
  for (std::size_t i = 0; i < plans.size(); ++i) {
    lastState[plans[i].uuid] = i;
  }
  std::set<model::UuidBytes> taken;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (taken.insert(plans[i].uuid).second) {
      places.push_back({i, lastState[plans[i].uuid]});
    }
  }
  return places;
}

PlanStatesOfDate PlanStateInDaysDao::getStatesOfDate(const model::DateTime& date) const {
  const PlanInfos& plans = m_db.planInfos();
  const PlanStateInDays& states = m_db.planStateInDays();
  const std::string sql = "SELECT " + plans.selectColumns() + ", " + states.selectColumns() +
                          " FROM plan_infos INNER JOIN plan_state_in_days"
                          " ON plan_state_in_days.plan_pk = plan_infos.uuid"
                          " AND plan_state_in_days.date = ? AND plan_state_in_days.timezone = ''"
                          " WHERE plan_infos.deleted = 0 ORDER BY plan_infos.seq ASC";
  PlanStatesOfDate out;
  std::vector<int> statePositions;
  forEachJoined(
      m_db, plans, sql,
      [&](const PlanInfo& plan, const RowView& view) {
        if (statePositions.empty()) {
          statePositions = PlanStateInDays::resolve(view, states.effectiveName());
        }
        const std::optional<PlanStateInDay> row =
            PlanStateInDays::tryMapResolved(view, statePositions);
        // Leaving before either push_back keeps plans and states the same length, so that index i
        // still matches in both.
        if (!row) {
          return;
        }
        out.plans.push_back(planFromPlanInfo(plan));
        out.states.push_back(
            stateOfRow(row->status, row->needDel, diffOf(row->diff, out.plans.back().uuid)));
      },
      model::dateKey(date));
  return out;
}

void PlanStateInDaysDao::deleteStatesOfDate(const model::DateTime& date) const {
  m_db.execute("DELETE FROM plan_state_in_days WHERE date = ? AND timezone = ''",
               model::dateKey(date));
}

void PlanStateInDaysDao::writePlanStatesOfDay(const model::DateTime& date,
                                              const std::vector<model::Plan>& plans,
                                              const std::vector<model::PlanState>& states) const {
  if (plans.size() != states.size()) {
    throw std::invalid_argument("plans 和 stateList 长度必须一致");
  }
  const std::string key = model::dateKey(date);
  // The delete belongs to the same transaction as the writes, so a failure part-way leaves
  // the day's previous states in place instead of none.
  std::vector<PlanStateInDaysCompanion> rows;
  rows.reserve(plans.size());
  for (const StatePlace& place : statePlaces(plans)) {
    const model::PlanState& state = states[place.state];
    PlanStateInDaysCompanion rest;
    rest.diff = diffColumn(state);
    rows.push_back(PlanStateInDaysCompanion::insert(
        std::string(), plans[place.plan].uuid, key, model::planStatusCode(state.status),
        state.needDel.value_or(false), std::move(rest)));
  }
  // The rows are complete by now, so an exception while building them leaves the table untouched.
  // Plans missing from the list lose their state for the day.
  m_db.transaction([&] {
    deleteStatesOfDate(date);
    m_db.insertRows(m_db.planStateInDays(), rows);
  });
}

}  // namespace qm::data
