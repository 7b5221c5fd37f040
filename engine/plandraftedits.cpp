/*
 * Works out the new value of one plan field from its current value and the user's choice. The
 * functions keep no state and change nothing the caller holds, so a result counts only once the
 * caller stores it. The condition functions reuse the tag functions and add the step between no
 * list and an empty one.
 */
#include "engine/plandraftedits.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "model/attime.h"
#include "model/datefunctions.h"
#include "model/textmatch.h"

namespace qm::engine {

std::int64_t steppedCount(const std::optional<std::int64_t>& value, std::int64_t step) {
  std::int64_t next = 0;
  // The builtin reports overflow instead of leaving it undefined. A sum overflows only when both
  // operands have the same sign, so the sign of step tells which end was passed: the maximum plus
  // 1 stays the maximum, while no value with step -1 gives -1.
  if (__builtin_add_overflow(value.value_or(0), step, &next)) {
    return step > 0 ? std::numeric_limits<std::int64_t>::max()
                    : std::numeric_limits<std::int64_t>::min();
  }
  return next;
}

std::vector<std::string> withTag(std::vector<std::string> tags, const std::string& text) {
  if (std::find(tags.begin(), tags.end(), text) == tags.end()) {
    tags.push_back(text);
  }
  return tags;
}

std::vector<std::string> withoutTag(std::vector<std::string> tags, const std::string& text) {
  tags.erase(std::remove(tags.begin(), tags.end(), text), tags.end());
  return tags;
}

std::optional<std::vector<std::string>> withCondition(
    const std::optional<std::vector<std::string>>& list, const std::string& text) {
  return withTag(list.value_or(std::vector<std::string>{}), text);
}

std::optional<std::vector<std::string>> withoutCondition(
    const std::optional<std::vector<std::string>>& list, const std::string& text) {
  // Removing "a" from {"a", "a"} leaves nothing, so the result is none; removing from no list
  // gives none too.
  std::vector<std::string> rest = withoutTag(list.value_or(std::vector<std::string>{}), text);
  if (rest.empty()) {
    return std::nullopt;
  }
  return rest;
}

std::optional<std::string> atOfClock(const std::optional<model::DateTime>& time) {
  if (!time) {
    return std::nullopt;
  }
  return model::formatHms(*time);
}

std::optional<std::string> atOfWord(const std::optional<std::string>& word) {
  if (!word) {
    return std::nullopt;
  }
  const std::string_view trimmed = model::trimWhiteSpace(*word);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  // The trimmed view points into the caller's string, so the result takes its own copy.
  return std::string(trimmed);
}

std::optional<model::DateTime> clockOfAt(const std::optional<std::string>& at) {
  if (!at) {
    return std::nullopt;
  }
  const std::optional<model::DateTime> time =
      model::resolveAtTime(model::emptyDate(), at, nullptr, std::nullopt);
  if (!time || *time == model::emptyDate()) {
    return std::nullopt;
  }
  return time;
}

}  // namespace qm::engine
