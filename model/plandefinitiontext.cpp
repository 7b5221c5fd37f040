/*
 * Replaces the description and index at the front of an already written plan text and keeps the
 * rest byte for byte. The old plan's head is rebuilt only to find where that rest begins.
 */
#include "model/plandefinitiontext.h"

#include <nlohmann/json.hpp>

#include "model/jsontext.h"

namespace qm::model {
namespace {

// The text up to the index's value included: `{"desc":…,"index":…`, as toJsonString() begins.
std::string headOf(const PlanModel& plan) {
  std::string head = R"({"desc":)";
  appendCompactText(head, plan.desc.json());
  head += R"(,"index":)";
  if (plan.index) {
    head += std::to_string(*plan.index);
  } else {
    head += "null";
  }
  return head;
}

}  // namespace

std::optional<std::string> movedOnDefinitionText(const PlanModel& before,
                                                 std::string_view beforeText,
                                                 const PlanModel& after) {
  static constexpr std::string_view kNext = R"(,"trigger":)";
  const std::string beforeHead = headOf(before);
  // The trigger key must follow at once: a head ending in index 1 also matches a text holding 12,
  // and the leftover 2 would end up in the new text.
  if (!beforeText.starts_with(beforeHead) ||
      !beforeText.substr(beforeHead.size()).starts_with(kNext)) {
    return std::nullopt;
  }
  std::string text = headOf(after);
  text.append(beforeText.substr(beforeHead.size()));
  return text;
}

}  // namespace qm::model
