/*
 * Turns a day's plans and their states into ordered task drafts, without storing them.
 * buildTaskDrafts drives the path: buildTaskFromPlan makes at most one draft per plan,
 * sortDraftsByTime orders them, and placeAfterTagged then moves drafts behind their anchors, which
 * it picks by position in the sorted list. Order keys are written last because they record the
 * final positions.
 */
#include "engine/taskdrafts.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/templates.h"
#include "model/attime.h"
#include "model/datefunctions.h"
#include "model/orderkeys.h"
#include "services/textlimits.h"

namespace qm::engine {
namespace {

using model::Json;
using model::Task;

constexpr std::string_view kAfterPrefix = "after_";

// Yields the tag behind the prefix, "lunch" for "after_lunch", and none for other texts. A text
// shorter than the prefix compares unequal, so substr is reached only with six or more characters.
std::optional<std::string> afterTag(const model::Plan& plan) {
  const auto& at = plan.model.at;
  if (!at || at->compare(0, kAfterPrefix.size(), kAfterPrefix) != 0) {
    return std::nullopt;
  }
  return at->substr(kAfterPrefix.size());
}

}  // namespace

Task createTask(std::optional<model::DateTime> date, NewTaskValues values) {
  Task task;
  task.planPk = values.planPk;
  task.link = model::LinkModel{.parentId = values.parentId, .progressId = values.progressId};
  task.content = values.content.value_or("");
  task.date = date;
  task.startTime = values.startTime;
  task.timezone = values.timezone;
  task.style = values.style;
  task.assign = values.assign.value_or(model::Assign{});
  task.seq = values.seq.value_or(0);
  task.createdAt = model::emptyDate();
  task.tag = values.tag.value_or(std::vector<std::string>{});
  task.sync = model::SyncModel::initial();
  return task;
}

std::optional<Task> buildTaskFromPlan(const model::Plan& plan, const model::DateTime& date,
                                      const model::PlanState& state, const Json* tables,
                                      const std::optional<std::string>& defaultZone) {
  if (plan.model.assign.to == model::AssignTarget::nobody) {
    return std::nullopt;
  }
  std::string content;
  std::optional<model::DateTime> start;
  std::optional<model::StyleModel> style;
  model::Assign assign;
  switch (state.status) {
    case model::PlanStatus::beenHandled:
    case model::PlanStatus::shouldDelay:
      return std::nullopt;
    case model::PlanStatus::catchException:
      // The state supplies the text here; start, style and assignment stay at their defaults,
      // while tags, links and zone below still come from the plan.
      content = state.content.value_or("");
      break;
    case model::PlanStatus::shouldOutput:
    case model::PlanStatus::delayOutput: {
      content = plan.behavior();
      const bool planZone = plan.timezone && !plan.timezone->empty();
      // defaultZone only helps to resolve the start; the draft's own zone stays empty unless the
      // plan names one.
      const std::optional<std::string> zone = planZone ? plan.timezone : defaultZone;
      start = model::resolveAtTime(date, plan.model.at, tables,
                                   zone ? std::optional<std::string_view>(*zone) : std::nullopt);
      style = plan.model.style;
      assign = plan.model.assign;
      // Text lacking either marker skips rendering; with no tables the template is rendered
      // against an empty object.
      if (content.find("{{") != std::string::npos && content.find("}}") != std::string::npos) {
        content = renderTemplate(content, tables ? *tables : Json::object());
      }
      break;
    }
  }
  // A template's values (or the service's own text) can make the task's text longer than any
  // text the program takes in; the stored task must still pass the program's own import.
  content = services::fitTextBound(std::move(content));
  const bool planZone = plan.timezone && !plan.timezone->empty();
  return createTask(date, NewTaskValues{.planPk = plan.uuid,
                                        .parentId = plan.link.parentId,
                                        .progressId = plan.link.progressId,
                                        .content = std::move(content),
                                        .startTime = start,
                                        .timezone = planZone ? plan.timezone : std::nullopt,
                                        .style = style,
                                        .assign = assign,
                                        .seq = plan.seq,
                                        .tag = plan.model.tag});
}

std::vector<Task> sortDraftsByTime(std::vector<Task> drafts) {
  if (drafts.empty()) {
    return drafts;
  }
  std::vector<Task> out;
  out.reserve(drafts.size());
  std::size_t i = 0;
  // Stops at the first timed draft, so what remains is empty or opens with a start time. Every
  // group below therefore has a timed front, which the sort dereferences.
  while (i < drafts.size() && !drafts[i].startTime) {
    out.push_back(std::move(drafts[i++]));
  }
  // Each group is a timed draft and the untimed ones behind it, so they move as one: A, B 10:00,
  // C, D 09:00 becomes A, D, B, C.
  std::vector<std::vector<Task>> groups;
  for (; i < drafts.size(); ++i) {
    if (drafts[i].startTime || groups.empty()) {
      groups.emplace_back();
    }
    groups.back().push_back(std::move(drafts[i]));
  }
  // Stable, so groups with equal starts keep their incoming order.
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
    return a.front().startTime->microsSinceEpoch() < b.front().startTime->microsSinceEpoch();
  });
  for (auto& group : groups) {
    for (Task& draft : group) {
      out.push_back(std::move(draft));
    }
  }
  return out;
}

std::vector<Task> placeAfterTagged(std::vector<Task> drafts,
                                   const std::vector<model::Plan>& plans) {
  if (drafts.empty() || plans.empty()) {
    return drafts;
  }
  // The first draft carrying each tag, by position.
  std::map<std::string, std::size_t> anchors;
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    for (const std::string& tag : drafts[i].tag) {
      // emplace leaves an existing entry alone, so the earliest position keeps the tag.
      anchors.emplace(tag, i);
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> moving;  // (draft, its anchor)
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    if (!drafts[i].planPk) {
      continue;
    }
    const auto plan = std::find_if(plans.begin(), plans.end(), [&](const model::Plan& p) {
      return p.uuid == *drafts[i].planPk;
    });
    if (plan == plans.end()) {
      continue;
    }
    // A draft whose tag no draft carries stays where it is.
    if (const auto tag = afterTag(*plan)) {
      const auto anchor = anchors.find(*tag);
      if (anchor != anchors.end()) {
        moving.emplace_back(i, anchor->second);
      }
    }
  }
  if (moving.empty()) {
    return drafts;
  }
  // Work on positions into the original list, so that equal drafts cannot be confused.
  std::vector<std::size_t> order;
  order.reserve(drafts.size());
  for (std::size_t i = 0; i < drafts.size(); ++i) {
    const bool moved =
        std::any_of(moving.begin(), moving.end(), [&](const auto& m) { return m.first == i; });
    if (!moved) {
      order.push_back(i);
    }
  }
  // Runs backwards because each insert lands directly behind the anchor: with drafts 2 and 3 both
  // following 0, inserting 3 and then 2 gives 0, 2, 3, their original order. When the anchor is
  // not in the list at that moment, the draft goes to the end.
  for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
    const auto anchor = std::find(order.begin(), order.end(), it->second);
    if (anchor != order.end()) {
      order.insert(anchor + 1, it->first);
    } else {
      order.push_back(it->first);
    }
  }
  std::vector<Task> out;
  out.reserve(drafts.size());
  // order holds each index exactly once, so no draft is moved from twice.
  for (const std::size_t i : order) {
    out.push_back(std::move(drafts[i]));
  }
  return out;
}

DayDrafts buildTaskDrafts(const std::vector<model::Plan>& plans,
                          const model::NewScheduleAndState& answer, const model::DateTime& date,
                          const std::optional<std::string>& defaultZone) {
  // States are paired with plans by index, so a shorter list would be read out of range; extra
  // states are accepted and returned.
  if (answer.planStates.size() < plans.size()) {
    throw std::invalid_argument("The day's answer holds fewer states than plans");
  }
  const Json* tables = answer.tables ? &answer.tables->json() : nullptr;
  std::vector<Task> drafts;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    auto draft = buildTaskFromPlan(plans[i], date, answer.planStates[i], tables, defaultZone);
    if (!draft) {
      continue;
    }
    // An unset showInBanner does not equal true; drafts from catchException carry no style and so
    // stay open.
    if (draft->style && draft->style->showInBanner == true) {
      draft->done = true;
    }
    drafts.push_back(std::move(*draft));
  }
  drafts = placeAfterTagged(sortDraftsByTime(std::move(drafts)), plans);
  // These keys replace the seq copied from each plan, so the drafts' seq follows the day's order.
  const auto keys = model::generateOrderKeys(static_cast<std::int64_t>(drafts.size()));
  for (std::size_t k = 0; k < drafts.size() && k < keys.size(); ++k) {
    drafts[k].seq = keys[k];
  }
  return DayDrafts{std::move(drafts), answer.planStates};
}

}  // namespace qm::engine
