#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infer/inferplan.h"
#include "model/datetime.h"
#include "model/jsonread.h"
#include "model/newscheduleandstate.h"
#include "model/planmodel.h"
#include "model/planstate.h"
#include "model/triggermodel.h"

// The JSON request and answer of the inference service, shared by the engine's client and our
// own service so that both read and write exactly the same form.
namespace qm::infer {

using model::Json;

// Throws FormatException when plans x days exceeds kMaxInferPlanDays; both counts are within
// their own limits.
void checkInferPlanDays(std::size_t plans, std::int64_t days);

// One request: plans, the first day (as the text sent) and the number of days, the zone and
// the place of the days.
struct InferRequest {
  std::string version{kInferVersion};
  std::vector<InferPlan> plans{};
  Json refer = Json::object();
  std::string startFrom{};
  std::int64_t lastForDays = 1;
  std::optional<std::string> timezone{};
  // [latitude, longitude].
  std::optional<std::array<double, 2>> location{};
  bool withStates = true;
  bool assembleTasks = false;
  bool depictTasks = false;
  bool withTable = true;

  // The keys in their fixed order: version, plans, refer, range, timezone, location,
  // with_states, assemble_tasks, depict_tasks, with_table.
  Json toJson() const;
  // Throws FormatException with an English message naming what is wrong (limits included).
  static InferRequest fromJson(const Json& object);
  // The body text: invalid JSON, a number beyond a double and nesting deeper than
  // model::kMaxJsonDepth also give FormatException.
  static InferRequest parse(std::string_view body);
};

// The request the engine sends: version "jsonv1", an empty refer and the four flags as the
// client sets them (states and tables, no tasks).
InferRequest buildInferRequest(std::vector<InferPlan> plans, const model::DateTime& start,
                               std::int64_t days, std::optional<std::string> timezone,
                               std::optional<std::array<double, 2>> location);

// "2026-03-05T00:00:00+08:00": the date-time text without fraction, with the zone offset in
// hours and minutes.
std::string formatInferDateTime(const model::DateTime& value);
// The request's start text: the full ISO text with fraction and "Z" for a UTC value, else
// formatInferDateTime.
std::string inferStartText(const model::DateTime& start);

// Answer readers. They throw TypeError for a key of the wrong kind, std::invalid_argument
// "Invalid PlanStatus value: ..." for a status that is not an integer and StateError for an
// integer that is no status's code.
model::PlanState parsePlanState(const Json& object);
model::NewScheduleAndState parseNewScheduleAndState(const Json& object);
// The whole answer: a non-empty array of day objects (FormatException otherwise). The second
// form moves the days' values out of the answer instead of copying them.
std::vector<model::NewScheduleAndState> parseInferAnswer(const Json& answer);
std::vector<model::NewScheduleAndState> parseInferAnswer(Json&& answer);

// Answer writers: the same keys, status as its integer code.
Json planStateToJson(const model::PlanState& state);
Json newScheduleAndStateToJson(const model::NewScheduleAndState& day);
Json inferAnswerToJson(const std::vector<model::NewScheduleAndState>& days);

}  // namespace qm::infer
