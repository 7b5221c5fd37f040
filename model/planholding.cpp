/*
 * Measures a plan against two limits, the number of descriptions and the byte size of its stored
 * JSON, and words each excess in English and Chinese. planBoundProblems does the measuring and
 * returns the messages. requireWithinPlanBounds runs the same check and turns a non-empty result
 * into one exception, so reporting and refusing cannot disagree.
 */
#include "model/planholding.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "model/bilingualerror.h"
#include "model/decimaltext.h"
#include "model/planmodel.h"

namespace qm::model {

std::size_t descriptionCount(const PlanModel& plan) {
  const Json& desc = plan.desc.json();
  return desc.is_array() ? desc.size() : 1;
}

PlanBoundMessage tooManyDescriptionsMessage(std::size_t count) {
  const std::string held = formatGroupedCount(count);
  const std::string most = formatGroupedCount(kMaxPlanDescriptions);
  return {
      .english = "desc holds " + held + " descriptions, more than the " + most + " a plan may hold",
      .chinese = "描述有 " + held + " 条，超过一个计划最多可有的 " + most + " 条",
  };
}

PlanBoundMessage definitionTooLargeMessage(std::size_t bytes) {
  const std::string taken = formatGroupedCount(bytes);
  const std::string most = formatGroupedCount(kMaxPlanDefinitionBytes);
  return {
      .english =
          "the definition takes " + taken + " bytes, more than the " + most + " a plan may take",
      .chinese = "计划定义占 " + taken + " 字节，超过一个计划最多可占的 " + most + " 字节",
  };
}

std::vector<PlanBoundMessage> planBoundProblems(const PlanModel& plan) {
  std::vector<PlanBoundMessage> problems;
  if (const std::size_t count = descriptionCount(plan); count > kMaxPlanDescriptions) {
    problems.push_back(tooManyDescriptionsMessage(count));
  }
  // Stays 0 when serialising throws, so the size check below passes and only the description count
  // can be reported.
  std::size_t bytes = 0;
  try {
    bytes = plan.toJsonString().size();
  } catch (const std::exception&) {
    // Not writable as JSON (a text that is not UTF-8): no write can store it either.
  }
  if (bytes > kMaxPlanDefinitionBytes) {
    problems.push_back(definitionTooLargeMessage(bytes));
  }
  return problems;
}

void requireWithinPlanBounds(const PlanModel& plan) {
  const std::vector<PlanBoundMessage> problems = planBoundProblems(plan);
  if (problems.empty()) {
    return;
  }
  std::string english;
  std::string chinese;
  for (const PlanBoundMessage& problem : problems) {
    // The separator is added only once some text is there, so one problem stands alone and two
    // read "a; b". The Chinese text gets the full-width mark.
    english += (english.empty() ? "" : "; ") + problem.english;
    chinese += (chinese.empty() ? "" : "；") + problem.chinese;
  }
  throw BilingualError(english, chinese);
}

}  // namespace qm::model
