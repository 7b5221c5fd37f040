#include "data/planstateindaysdao.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/queryhelpers.h"
#include "data/recordreaders.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/planstatus.h"

namespace qm::data {
namespace {

std::optional<std::string> diffColumn(const model::PlanState& state) {
  if (!state.diff) {
    return std::nullopt;
  }
  return state.diff->json().dump();
}

std::optional<model::JsonValue> diffOf(const std::optional<std::string>& column) {
  if (!column) {
    return std::nullopt;
  }
  model::Json value = model::Json::parse(*column);
  if (!value.is_object()) {
    throw model::TypeError("Stored plan state diff is not a JSON object: " + *column);
  }
  return model::JsonValue(std::move(value));
}

}  // namespace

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
        const PlanStateInDay row = PlanStateInDays::mapResolved(view, statePositions);
        model::PlanState state;
        state.status = model::planStatusFromValue(row.status);
        state.needDel = row.needDel;
        state.diff = diffOf(row.diff);
        state.code = 0;
        state.content = std::string();
        out.plans.push_back(planFromPlanInfo(plan));
        out.states.push_back(std::move(state));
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
  m_db.transaction([&] {
    deleteStatesOfDate(date);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      const model::PlanState& state = states[i];
      const std::int64_t status = model::planStatusCode(state.status);
      const bool needDel = state.needDel.value_or(false);
      const std::optional<std::int64_t> found = m_db.queryScalar<std::int64_t>(
          "SELECT id FROM plan_state_in_days WHERE plan_pk = ? AND date = ? AND timezone = ''"
          " LIMIT 1",
          plans[i].uuid, key);
      if (!found) {
        PlanStateInDaysCompanion rest;
        rest.diff = diffColumn(state);
        m_db.insert(m_db.planStateInDays(),
                    PlanStateInDaysCompanion::insert(std::string(), plans[i].uuid, key, status,
                                                     needDel, std::move(rest)));
      } else {
        // Only a plan given twice gets here after the delete: its later state wins.
        PlanStateInDaysCompanion row;
        row.status = status;
        row.needDel = needDel;
        row.diff = diffColumn(state);
        m_db.update(m_db.planStateInDays(), row, "id = ?", *found);
      }
    }
  });
}

}  // namespace qm::data
