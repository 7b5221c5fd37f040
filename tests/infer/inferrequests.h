/*
 * Puts inference requests together from the inside out: rule objects go into an array of triggers,
 * that array into a plan, an array of plans into a request, and the request through answer() to
 * the evaluator. Each builder returns plain JSON, so a test can change or add a key before passing
 * it on. The builders check nothing, which leaves impossible rules such as 30 February for the
 * evaluator to judge.
 */
#pragma once

// Small builders for inference requests in the tests: plans as JSON, a request over a range,
// and the verdicts of the answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "infer/inferservice.h"
#include "infer/protocol.h"
#include "model/jsonread.h"
#include "model/newscheduleandstate.h"

namespace qm::infer::requests {

using model::Json;

// Fills "every" and leaves "on" null. onceRule shares the pattern and does the reverse, so the key
// that is not null tells a repeating rule from a one-shot one.
inline Json dateRule(const std::vector<std::string>& every) {
  return Json{{"pattern", "DateRP"}, {"every", every}, {"on", nullptr}};
}

inline Json onceRule(const std::vector<std::string>& on) {
  return Json{{"pattern", "DateRP"}, {"every", nullptr}, {"on", on}};
}

// An omitted part is written as JSON null, so all five keys are present whatever the caller
// passes.
inline Json periodRule(const std::string& every, std::optional<std::string> from = std::nullopt,
                       std::optional<std::string> on = std::nullopt,
                       std::optional<std::string> last = std::nullopt) {
  const auto text = [](const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
  };
  return Json{{"pattern", "AdvancedRP"},
              {"from", text(from)},
              {"every", every},
              {"on", text(on)},
              {"last", text(last)}};
}

inline Json dependRule(const std::string& tag, std::optional<std::string> after = std::nullopt,
                       std::optional<std::string> before = std::nullopt) {
  const auto text = [](const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
  };
  return Json{
      {"pattern", "DependP"}, {"if", tag}, {"after", text(after)}, {"before", text(before)}};
}

// A plan with the triggers; `extra` keys (tag, conditions, counters) are merged in.
inline Json plan(Json triggers, Json extra = Json::object()) {
  Json json{{"trigger", std::move(triggers)}, {"at", nullptr}, {"off", false}};
  // A key in extra replaces the default of the same name: {"off": true} overrides the false above.
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    json[it.key()] = it.value();
  }
  return json;
}

// A nullptr timezone becomes JSON null, which differs from leaving the argument out: that gives
// Asia/Shanghai.
inline Json request(Json plans, const std::string& start, std::int64_t days,
                    Json timezone = "Asia/Shanghai", Json location = nullptr) {
  return Json{{"version", "jsonv1"},
              {"plans", std::move(plans)},
              {"refer", Json::object()},
              {"range", {{"start_from", start}, {"last_for_days", days}}},
              {"timezone", std::move(timezone)},
              {"location", std::move(location)},
              {"with_states", true},
              {"assemble_tasks", false},
              {"depict_tasks", false},
              {"with_table", true}};
}

inline std::vector<model::NewScheduleAndState> answer(const Json& body) {
  return evaluate(InferRequest::fromJson(body));
}

// "2026-03-16" of a day of the answer.
inline std::string dayText(const model::NewScheduleAndState& day) {
  // Needs a four-digit year: "2026-03-19T00:00:00+08:00" gives "2026-03-19".
  return day.date.substr(0, 10);
}

}  // namespace qm::infer::requests
