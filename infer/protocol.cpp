/*
 * Carries inference requests and answers between JSON and the program's own structures. A request
 * passes from text through a depth check into a JSON tree and then field by field into
 * InferRequest, and faults found on the way are thrown as FormatException. The answer readers are
 * templates over const and mutable JSON, so one body of code serves both a caller who keeps the
 * tree and one who gives it up. Starts that are not UTC are written with a numeric offset, since
 * the first day of the range can depend on it.
 */
#include "infer/protocol.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "model/errors.h"
#include "model/jsondepth.h"
#include "model/jsonvalue.h"
#include "model/planstatus.h"
#include "model/tagsanddate.h"

namespace qm::infer {
namespace {

// Starting from Json::array() makes an empty list come out as []; a default Json with nothing
// pushed would be null.
Json textList(const std::vector<std::string>& items) {
  Json list = Json::array();
  for (const std::string& item : items) {
    list.push_back(item);
  }
  return list;
}

// An absent list leaves the key out, while a list that is present but empty is written as [], so
// the two stay distinct in the JSON.
void putList(Json& json, const char* key, const std::optional<std::vector<std::string>>& items) {
  if (items) {
    json[key] = textList(*items);
  }
}

// Expects a value of 0 or more: 5 becomes "05", but -5 would become "0-5", so a sign has to be
// handled by the caller.
std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return value < 10 ? "0" + text : text;
}

// Being noreturn matters to the callers: they test a pointer or an optional, call this, and then
// use the value without an else branch.
[[noreturn]] void badRequest(const std::string& message) {
  throw model::FormatException(message);
}

// Takes real booleans and nothing that merely resembles one: the number 1 or the text "true" is
// refused.
bool optionalFlag(const Json& object, const char* key, bool fallback) {
  const Json* value = model::jsonGiven(object, key);
  if (!value) {
    return fallback;
  }
  if (!value->is_boolean()) {
    badRequest(std::string("\"") + key + "\" must be true or false");
  }
  return value->get<bool>();
}

}  // namespace

// Bounds the product, because a request can respect the plan limit and the day limit separately
// and still ask for too much work. Callers have to test those two limits first. The cast comes
// before the multiplication so that it is done in signed 64-bit arithmetic.
void checkInferPlanDays(std::size_t plans, std::int64_t days) {
  // Both counts are within their own limits already, so the product cannot overflow.
  const std::int64_t planDays = static_cast<std::int64_t>(plans) * days;
  if (planDays > kMaxInferPlanDays) {
    badRequest("Too many plan days: " + std::to_string(plans) + " plans x " + std::to_string(days) +
               " days is " + std::to_string(planDays) + " (at most " +
               std::to_string(kMaxInferPlanDays) + ")");
  }
}

// Designated initialisers have to follow the order in which InferPlan declares its members. A
// member added there but not here compiles and keeps its default, so a new field needs a line here
// and in both toJson() and fromJson().
InferPlan InferPlan::fromPlanModel(const model::PlanModel& plan) {
  return InferPlan{.trigger = plan.trigger,
                   .match = plan.match,
                   .at = plan.at,
                   .off = plan.off,
                   .tag = plan.tag,
                   .except = plan.except,
                   .delayIf = plan.delayIf,
                   .active = plan.active,
                   .startIf = plan.startIf,
                   .stopIf = plan.stopIf,
                   .sleep = plan.sleep,
                   .delIf = plan.delIf,
                   .maxCount = plan.maxCount};
}

Json InferPlan::toJson() const {
  Json json = Json::object();
  Json triggers = Json::array();
  for (const model::TriggerModel& t : trigger) {
    triggers.push_back(t.toJson());
  }
  json["trigger"] = std::move(triggers);
  // "at" and "off" are written for every plan, with null standing for no time; the optional fields
  // after them are left out when unset.
  json["at"] = at ? Json(*at) : Json(nullptr);
  json["off"] = off;
  if (match) {
    json["match"] = *match;
  }
  // tag is a plain list, not an optional one, so an empty tag list and a missing key mean the same
  // here.
  if (!tag.empty()) {
    json["tag"] = textList(tag);
  }
  putList(json, "except", except);
  putList(json, "delay_if", delayIf);
  if (active) {
    json["active"] = *active;
  }
  putList(json, "start_if", startIf);
  putList(json, "stop_if", stopIf);
  if (sleep) {
    json["sleep"] = *sleep;
  }
  putList(json, "del_if", delIf);
  if (maxCount) {
    json["max_count"] = *maxCount;
  }
  return json;
}

InferPlan InferPlan::fromJson(const Json& object) {
  if (!object.is_object()) {
    model::throwWrongJsonKind("plan", "an object", &object);
  }
  InferPlan plan;
  // "trigger" is required, though it may be an empty list. The null pointer tells
  // throwWrongJsonKind that the key is missing rather than of the wrong kind. That call must not
  // return, because the iterator is dereferenced right after it.
  const auto triggers = object.find("trigger");
  if (triggers == object.end() || !triggers->is_array()) {
    model::throwWrongJsonKind("trigger", "a list of triggers",
                              triggers == object.end() ? nullptr : &*triggers);
  }
  for (const Json& item : *triggers) {
    if (!item.is_object()) {
      model::throwWrongJsonKind("trigger", "a list of trigger objects", &item);
    }
    plan.trigger.push_back(model::TriggerModel::fromJson(item));
  }
  plan.match = model::optionalJsonText(object, "match");
  plan.at = model::optionalJsonText(object, "at");
  plan.off = model::optionalJsonBool(object, "off").value_or(false);
  if (model::jsonGiven(object, "tag")) {
    plan.tag = model::requireJsonTextList(object, "tag");
  }
  plan.except = model::tagsAndDateFromJson(model::jsonGiven(object, "except"));
  plan.delayIf = model::tagsAndDateFromJson(model::jsonGiven(object, "delay_if"));
  plan.active = model::optionalJsonBool(object, "active");
  plan.startIf = model::tagsAndDateFromJson(model::jsonGiven(object, "start_if"));
  plan.stopIf = model::tagsAndDateFromJson(model::jsonGiven(object, "stop_if"));
  plan.sleep = model::optionalJsonTruncatedInt(object, "sleep");
  plan.delIf = model::tagsAndDateFromJson(model::jsonGiven(object, "del_if"));
  plan.maxCount = model::optionalJsonTruncatedInt(object, "max_count");
  return plan;
}

Json InferRequest::toJson() const {
  Json json = Json::object();
  json["version"] = version;
  Json planList = Json::array();
  for (const InferPlan& plan : plans) {
    planList.push_back(plan.toJson());
  }
  json["plans"] = std::move(planList);
  json["refer"] = refer;
  Json range = Json::object();
  range["start_from"] = startFrom;
  range["last_for_days"] = lastForDays;
  json["range"] = std::move(range);
  // An unset zone or location is written as null, not left out; the location's order is latitude,
  // then longitude.
  json["timezone"] = timezone ? Json(*timezone) : Json(nullptr);
  json["location"] = location ? Json::array({(*location)[0], (*location)[1]}) : Json(nullptr);
  json["with_states"] = withStates;
  json["assemble_tasks"] = assembleTasks;
  json["depict_tasks"] = depictTasks;
  json["with_table"] = withTable;
  return json;
}

InferRequest InferRequest::fromJson(const Json& object) {
  if (!object.is_object()) {
    badRequest("The request must be a JSON object");
  }
  InferRequest request;
  if (const Json* version = model::jsonGiven(object, "version")) {
    if (!version->is_string() || version->get<std::string>() != kInferVersion) {
      badRequest("Unsupported request version " + version->dump() + " (expected \"" +
                 std::string(kInferVersion) + "\")");
    }
  }

  const Json* plans = model::jsonGiven(object, "plans");
  if (!plans || !plans->is_array()) {
    badRequest("\"plans\" must be a list of plans");
  }
  // Tested before the reserve and before the first plan is read, so an oversized list is refused
  // without the work of reading it.
  if (plans->size() > kMaxInferPlans) {
    badRequest("Too many plans: " + std::to_string(plans->size()) + " (at most " +
               std::to_string(kMaxInferPlans) + ")");
  }
  request.plans.reserve(plans->size());
  for (std::size_t i = 0; i < plans->size(); ++i) {
    // Catches whatever reading a plan throws and turns it into a FormatException that names the
    // plan, counted from 1: a fault at index 0 is reported as "Plan 1".
    try {
      request.plans.push_back(InferPlan::fromJson((*plans)[i]));
    } catch (const std::exception& e) {
      badRequest("Plan " + std::to_string(i + 1) + " cannot be read: " + e.what());
    }
  }
  if (const Json* refer = model::jsonGiven(object, "refer")) {
    request.refer = *refer;
  }

  const Json* range = model::jsonGiven(object, "range");
  if (!range || !range->is_object()) {
    badRequest("\"range\" must be an object with \"start_from\" and \"last_for_days\"");
  }
  const Json* start = model::jsonGiven(*range, "start_from");
  if (!start || !start->is_string()) {
    badRequest("\"range.start_from\" must be a date-time text");
  }
  request.startFrom = start->get<std::string>();
  // The parsed value is thrown away; the request keeps the text, because evaluate() needs the
  // offset as it was written.
  if (!model::DateTime::parseIso(request.startFrom)) {
    badRequest("\"range.start_from\" is not a valid date-time: " + request.startFrom);
  }
  const Json* days = model::jsonGiven(*range, "last_for_days");
  const std::optional<std::int64_t> count = days ? model::truncatedInt(*days) : std::nullopt;
  // truncatedInt is checked against the original number so that no fraction is dropped silently:
  // 3.0 passes as 3, while 3.5 differs from its truncation 3 and is refused. count holds a value
  // only if days was found, which makes the dereference valid.
  if (!count ||
      (days->is_number_float() && days->get<double>() != std::trunc(days->get<double>()))) {
    badRequest("\"range.last_for_days\" must be a whole number");
  }
  if (*count < 1 || *count > kMaxInferDays) {
    badRequest("\"range.last_for_days\" must be between 1 and " + std::to_string(kMaxInferDays) +
               ", not " + std::to_string(*count));
  }
  request.lastForDays = *count;
  checkInferPlanDays(request.plans.size(), request.lastForDays);

  if (const Json* zone = model::jsonGiven(object, "timezone")) {
    if (!zone->is_string()) {
      badRequest("\"timezone\" must be a time zone name or null");
    }
    // An empty name counts as no zone, which leaves evaluate() to derive one from the start's
    // offset.
    if (!zone->get<std::string>().empty()) {
      request.timezone = zone->get<std::string>();
    }
  }
  if (const Json* place = model::jsonGiven(object, "location")) {
    if (!place->is_array() || place->size() != 2 || !(*place)[0].is_number() ||
        !(*place)[1].is_number()) {
      badRequest("\"location\" must be [latitude, longitude] or null");
    }
    const double latitude = (*place)[0].get<double>();
    const double longitude = (*place)[1].get<double>();
    // The finiteness test is needed beside the ranges: every comparison with NaN is false, so NaN
    // would slip past both > tests.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 ||
        std::abs(longitude) > 180) {
      badRequest(
          "\"location\" is out of range: latitude must be -90 to 90 and longitude -180 "
          "to 180");
    }
    request.location = std::array<double, 2>{latitude, longitude};
  }
  request.withStates = optionalFlag(object, "with_states", true);
  request.assembleTasks = optionalFlag(object, "assemble_tasks", false);
  request.depictTasks = optionalFlag(object, "depict_tasks", false);
  request.withTable = optionalFlag(object, "with_table", true);
  return request;
}

InferRequest InferRequest::parse(std::string_view body) {
  // Runs on the raw text before a tree exists, because later steps such as dump() recurse once per
  // nesting level.
  if (model::jsonNestsDeeperThan(body)) {
    badRequest("The request nests arrays and objects more than " +
               std::to_string(model::kMaxJsonDepth) + " levels deep");
  }
  Json json;
  try {
    json = Json::parse(body.begin(), body.end());
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double alike. The library's message starts with its
    // own error tag in brackets; the rest says what and where.
    std::string_view reason = e.what();
    if (const std::size_t close = reason.find("] "); close != std::string_view::npos) {
      reason.remove_prefix(close + 2);
    }
    badRequest("The request is not valid JSON: " + std::string(reason));
  }
  return fromJson(json);
}

// Checks nothing: the limits apply when the request reaches evaluate() or is read back from JSON.
// Fields without a parameter, such as the flags, keep their defaults.
InferRequest buildInferRequest(std::vector<InferPlan> plans, const model::DateTime& start,
                               std::int64_t days, std::optional<std::string> timezone,
                               std::optional<std::array<double, 2>> location) {
  InferRequest request;
  request.plans = std::move(plans);
  request.startFrom = inferStartText(start);
  request.lastForDays = days;
  request.timezone = std::move(timezone);
  request.location = location;
  return request;
}

std::string formatInferDateTime(const model::DateTime& value) {
  std::string text = value.toIsoString();
  // Everything from the first dot on is cut, so the result has whole seconds.
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos) {
    text.resize(dot);
  }
  const int offset = value.offsetSeconds();
  // The sign is split off first, since -210 minutes would give a remainder of -30. For -12600
  // seconds the absolute value is 210 minutes, which is 3 and 30, written as -03:30. Odd seconds
  // in an offset are dropped: 29143 becomes +08:05.
  const int minutes = std::abs(offset) / 60;
  text += offset < 0 ? "-" : "+";
  text += twoDigits(minutes / 60);
  text += ":";
  text += twoDigits(minutes % 60);
  return text;
}

std::string inferStartText(const model::DateTime& start) {
  return start.isUtc() ? start.toIsoString() : formatInferDateTime(start);
}

namespace {

// The answer readers over a value to copy from (const Json) or to move out of (Json).
template <class J>
J* givenIn(J& object, std::string_view key) {
  // The value found belongs to object, which is mutable in the moving form.
  return const_cast<J*>(model::jsonGiven(object, key));
}

// These two overloads are where copying and moving part: a const value is copied into the result,
// a mutable one is moved out and should not be read from the tree again.
model::JsonValue keptValue(const Json& value) {
  return model::JsonValue(value);
}
model::JsonValue keptValue(Json& value) {
  return model::JsonValue(std::move(value));
}

template <class J>
model::PlanState readPlanState(J& object) {
  if (!object.is_object()) {
    model::throwWrongJsonKind("plan_states", "a list of objects", &object);
  }
  model::PlanState state;
  const auto status = object.find("status");
  // A missing status is passed on as null, so that planStatusFromValue alone decides what both
  // cases mean.
  state.status = model::planStatusFromValue(status == object.end() ? Json(nullptr) : *status);
  state.needDel = model::optionalJsonBool(object, "need_del");
  if (J* diff = givenIn(object, "diff")) {
    if (!diff->is_object()) {
      model::throwWrongJsonKind("diff", "an object or null", diff);
    }
    state.diff = keptValue(*diff);
  }
  state.code = model::requireJsonTruncatedInt(object, "code");
  state.content = model::requireJsonText(object, "content");
  return state;
}

template <class J>
model::NewScheduleAndState readDay(J& object) {
  if (!object.is_object()) {
    model::throwWrongJsonKind("day", "an object", &object);
  }
  model::NewScheduleAndState day;
  // get_ref to a mutable string does not compile for a const tree, hence the compile-time branch.
  // In the moving form the date's text is taken over without a copy.
  if constexpr (!std::is_const_v<J>) {
    if (J* date = givenIn(object, "date"); date && date->is_string()) {
      day.date = std::move(date->template get_ref<Json::string_t&>());
    }
  }
  // Reached by the const form, and by the moving form when the date is missing, not a text or
  // empty. requireJsonText then reads the field again and deals with those cases in one place.
  if (day.date.empty()) {
    day.date = model::requireJsonText(object, "date");
  }
  const auto states = object.find("plan_states");
  if (states == object.end() || !states->is_array()) {
    model::throwWrongJsonKind("plan_states", "a list of objects",
                              states == object.end() ? nullptr : &*states);
  }
  day.planStates.reserve(states->size());
  for (J& item : *states) {
    day.planStates.push_back(readPlanState(item));
  }
  if (J* tables = givenIn(object, "tables")) {
    if (!tables->is_object()) {
      model::throwWrongJsonKind("tables", "an object or null", tables);
    }
    day.tables = keptValue(*tables);
  }
  return day;
}

template <class J>
std::vector<model::NewScheduleAndState> readAnswer(J& answer) {
  if (!answer.is_array()) {
    throw model::FormatException("The inference answer must be a JSON array, not " +
                                 model::jsonKindName(answer));
  }
  // A request covers at least one day, so an empty array cannot be the answer to one.
  if (answer.empty()) {
    throw model::FormatException("The inference answer holds no day");
  }
  std::vector<model::NewScheduleAndState> days;
  days.reserve(answer.size());
  for (J& item : answer) {
    days.push_back(readDay(item));
  }
  return days;
}

}  // namespace

model::PlanState parsePlanState(const Json& object) {
  return readPlanState(object);
}

model::NewScheduleAndState parseNewScheduleAndState(const Json& object) {
  return readDay(object);
}

std::vector<model::NewScheduleAndState> parseInferAnswer(const Json& answer) {
  return readAnswer(answer);
}

// The named parameter is a mutable lvalue, so readAnswer is instantiated for Json and moves dates,
// diffs and tables out of the tree. The caller's value is left partly emptied; the const overload
// above leaves it as it was.
std::vector<model::NewScheduleAndState> parseInferAnswer(Json&& answer) {
  return readAnswer(answer);
}

Json planStateToJson(const model::PlanState& state) {
  Json json = Json::object();
  json["status"] = model::planStatusCode(state.status);
  json["need_del"] = state.needDel ? Json(*state.needDel) : Json(nullptr);
  json["diff"] = state.diff ? state.diff->json() : Json(nullptr);
  json["code"] = state.code;
  // Missing content is written as an empty text, not null, because readPlanState requires the
  // field; after a round trip the difference between none and empty is gone.
  json["content"] = state.content.value_or("");
  return json;
}

Json newScheduleAndStateToJson(const model::NewScheduleAndState& day) {
  Json json = Json::object();
  json["date"] = day.date;
  Json states = Json::array();
  for (const model::PlanState& state : day.planStates) {
    states.push_back(planStateToJson(state));
  }
  json["plan_states"] = std::move(states);
  json["tables"] = day.tables ? day.tables->json() : Json(nullptr);
  return json;
}

// No days give [], which readAnswer refuses when it is read back.
Json inferAnswerToJson(const std::vector<model::NewScheduleAndState>& days) {
  Json json = Json::array();
  for (const model::NewScheduleAndState& day : days) {
    json.push_back(newScheduleAndStateToJson(day));
  }
  return json;
}

}  // namespace qm::infer
