/*
 * Narrows a list of plans to those matching a search. Each plan is tested against the criteria in
 * turn and dropped at the first that fails, while a criterion left unset lets it through.
 */
#include "model/filterplans.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "model/jsonvalue.h"
#include "model/linkmodel.h"
#include "model/textmatch.h"

namespace qm::model {

namespace {

bool passes(const Plan& plan, const SearchModel& filter) {
  if (filter.pgrId && plan.link.progressId != filter.pgrId) {
    return false;
  }
  // Each text must satisfy the whole keyword by itself: words split between description and
  // comment do not add up to a match.
  if (filter.keyword && !filter.keyword->empty() &&
      !containsAllWords(planDescriptionText(plan.model), *filter.keyword) &&
      !containsAllWords(plan.model.comment, *filter.keyword)) {
    return false;
  }
  if (filter.tags && !filter.tags->empty()) {
    const std::vector<std::string>& own = plan.model.tag;
    // One common tag is enough: filter tags a and b pass a plan tagged b and c.
    const bool shared = std::any_of(filter.tags->begin(), filter.tags->end(), [&](const auto& tag) {
      return std::find(own.begin(), own.end(), tag) != own.end();
    });
    if (!shared) {
      return false;
    }
  }
  // The all-zero id is no parent, as everywhere else.
  if (!filter.includeChildren && linkIdOrNone(plan.link.parentId)) {
    return false;
  }
  return true;
}

}  // namespace

std::string planDescriptionText(const PlanModel& model) {
  const Json& desc = model.desc.json();
  if (desc.is_string()) {
    return desc.get<std::string>();
  }
  if (!desc.is_array()) {
    return jsonText(desc);
  }
  std::string out;
  // A flag, not a test for empty out: the list ["", "a"] must still give a line break before "a".
  bool first = true;
  for (const Json& item : desc) {
    if (!first) {
      out += '\n';
    }
    first = false;
    out += item.is_string() ? item.get<std::string>() : jsonText(item);
  }
  return out;
}

std::vector<Plan> filterPlans(const std::vector<Plan>& plans, const SearchModel& filter) {
  std::vector<Plan> out;
  for (const Plan& plan : plans) {
    if (passes(plan, filter)) {
      out.push_back(plan);
    }
  }
  return out;
}

}  // namespace qm::model
