#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/planbounds.h"
#include "model/planmodel.h"
#include "model/triggermodel.h"

// Plans as large as the plan bounds allow, built to the byte: the plans a heavy user makes at the
// edge of what the program takes.
namespace qm::test {

// A definition with a daily trigger and the description.
inline model::PlanModel dailyPlanOf(model::Json desc) {
  model::PlanModel plan = model::PlanModel::create(std::move(desc));
  plan.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"day"})};
  return plan;
}

// `count` descriptions (distinct, ASCII) in a definition that takes exactly `bytes` as stored.
inline model::PlanModel planOfManyDescriptions(std::size_t count, std::size_t bytes) {
  model::Json items = model::Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back("Description " + std::to_string(i + 1) + " ");
  }
  model::PlanModel plan = dailyPlanOf(items);
  const std::size_t base = plan.toJsonString().size();
  if (base > bytes) {
    throw std::invalid_argument("planOfManyDescriptions: too many descriptions for the bytes");
  }
  const std::size_t extra = bytes - base;
  for (std::size_t i = 0; i < count; ++i) {
    items[i] =
        items[i].get<std::string>() + std::string(extra / count + (i < extra % count ? 1 : 0), 'x');
  }
  plan.desc = std::move(items);
  return plan;
}

// Chinese text of exactly `bytes` UTF-8 bytes: three-byte characters, then ASCII for the rest.
inline std::string chineseTextOfBytes(std::size_t bytes) {
  static const std::string kSyllables[] = {"计", "划", "每", "天", "读", "书", "写", "字"};
  std::string text;
  text.reserve(bytes);
  for (std::size_t i = 0; i < bytes / 3; ++i) {
    text += kSyllables[i % 8];
  }
  text.append(bytes % 3, 'a');
  return text;
}

// One description of 100,000 Chinese characters (the longest text the program takes), a comment
// nearly as long and tags of Chinese text filling the definition to exactly `bytes` as stored.
inline model::PlanModel planOfLongChineseText(std::size_t bytes) {
  constexpr std::size_t kLongestTextBytes = 300'000;
  model::PlanModel plan = dailyPlanOf(model::Json(chineseTextOfBytes(kLongestTextBytes)));
  // Ten characters short of the bound, for the few bytes no tag can take.
  plan.comment = chineseTextOfBytes(kLongestTextBytes - 30);
  std::size_t size = plan.toJsonString().size();
  if (size > bytes) {
    throw std::invalid_argument("planOfLongChineseText: the bytes do not hold its texts");
  }
  while (size < bytes) {
    // A tag costs its text, two quotes and (after the first) a comma.
    const std::size_t overhead = plan.tag.empty() ? 2 : 3;
    const std::size_t left = bytes - size;
    if (left <= overhead) {
      // Too little for a tag of its own.
      plan.comment.append(left, 'a');
      break;
    }
    std::size_t payload = std::min(kLongestTextBytes, left - overhead);
    // Leave no rest too small for a further tag to hold.
    if (const std::size_t rest = left - overhead - payload; rest > 0 && rest <= 3) {
      payload -= 8;
    }
    plan.tag.push_back(chineseTextOfBytes(payload));
    size = plan.toJsonString().size();
  }
  return plan;
}

}  // namespace qm::test
