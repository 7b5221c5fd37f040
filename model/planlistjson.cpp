/*
 * Builds new plans from imported JSON in two stages: parsePlansJson guards and parses the text,
 * then plansOfJson turns the parsed value into plans. A single bad element throws, so a list gives
 * either all its plans or none.
 */
#include "model/planlistjson.h"

#include <nlohmann/json.hpp>

#include "model/errors.h"
#include "model/jsondepth.h"

namespace qm::model {

std::vector<Plan> parsePlansJson(std::string_view text, const std::optional<UuidBytes>& category) {
  // Measured on the raw text, so input nested too deeply is refused before a value tree is built
  // from it.
  if (jsonNestsDeeperThan(text)) {
    throw FormatException("Invalid JSON: it nests more than " + std::to_string(kMaxJsonDepth) +
                          " levels deep");
  }
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double alike.
    throw FormatException(std::string("Invalid JSON: ") + e.what());
  }
  return plansOfJson(json, category);
}

std::vector<Plan> plansOfJson(const Json& json, const std::optional<UuidBytes>& category) {
  const DateTime createdAt = DateTime::nowLocal();
  if (json.is_object()) {
    return {Plan::create(PlanModel::fromJson(json), UuidBytes::zero(), 0, std::nullopt,
                         std::nullopt, createdAt, category)};
  }
  if (!json.is_array()) {
    throw FormatException("Invalid JSON format");
  }
  std::vector<Plan> plans;
  plans.reserve(json.size());
  std::int64_t position = 0;
  for (const Json& element : json) {
    if (!element.is_object()) {
      throw FormatException("Invalid JSON format");
    }
    // The old value of position is passed on, so three elements get 0, 1 and 2.
    plans.push_back(Plan::create(PlanModel::fromJson(element), UuidBytes::zero(), position++,
                                 std::nullopt, std::nullopt, createdAt, category));
  }
  return plans;
}

}  // namespace qm::model
