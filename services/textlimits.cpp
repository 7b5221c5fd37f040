/*
 * Measures and cuts UTF-8 texts against kMaxTextChars, counted in characters rather than bytes,
 * and words the messages for texts that exceed it. Counting rests on one rule: each byte that is
 * not a continuation byte starts a character. isOverlongText makes the decision for both
 * fitTextBound and the JSON search.
 */
#include "services/textlimits.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "model/decimaltext.h"
#include "services/applocalizations.h"

namespace qm::services {
namespace {

// Continuation bytes have the top bits 10. "é" is C3 A9: C3 masks to C0 and counts, A9 masks to 80
// and does not.
bool isContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += isContinuation(byte) ? 0 : 1;
  }
  return count;
}

bool isOverlongText(std::string_view utf8) {
  // Every character takes one to four bytes, so most texts are decided by their size alone.
  if (utf8.size() <= kMaxTextChars) {
    return false;
  }
  if (utf8.size() > 4 * kMaxTextChars) {
    return true;
  }
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += isContinuation(byte) ? 0 : 1;
    if (count > kMaxTextChars) {
      return true;
    }
  }
  return false;
}

std::string fitTextBound(std::string text) {
  if (!isOverlongText(text)) {
    return text;
  }
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only a starting byte raises the count, so the cut falls just before the first character too
    // many and never splits one.
    if (!isContinuation(text[at]) && ++count > kMaxTextChars) {
      text.resize(at);
      break;
    }
  }
  return text;
}

std::optional<std::string> firstOverlongJsonText(const model::Json& value, std::string_view field) {
  // An explicit stack, filled back to front so that the first long text in document order is
  // the one named, and no depth of nesting can exhaust the call stack.
  std::vector<std::pair<const model::Json*, std::string_view>> pending{{&value, field}};
  while (!pending.empty()) {
    // In {"a": "x", "b": ["y"]} "b" is pushed before "a", so "a" is popped first; "y" is later
    // checked under the name "b", since array items inherit the array's name. The names are views
    // into `value` or `field`, hence the copy on return.
    const auto [at, name] = pending.back();
    pending.pop_back();
    if (at->is_string()) {
      if (isOverlongText(at->get_ref<const std::string&>())) {
        return std::string(name);
      }
    } else if (at->is_object()) {
      for (auto it = at->rbegin(); it != at->rend(); ++it) {
        pending.emplace_back(&it.value(), it.key());
      }
    } else if (at->is_array()) {
      for (auto it = at->rbegin(); it != at->rend(); ++it) {
        pending.emplace_back(&*it, name);
      }
    }
  }
  return std::nullopt;
}

std::string overlongTextSentence(std::string_view field) {
  return "\"" + std::string(field) + "\" is longer than " +
         model::formatGroupedCount(kMaxTextChars) + " characters";
}

std::string overlongTextMessage(const AppLocalizations& texts, std::string_view field) {
  return texts.pick(
      "“" + std::string(field) + "”超过 " + model::formatGroupedCount(kMaxTextChars) + " 个字符",
      overlongTextSentence(field));
}

std::string overlongEntryMessage(const AppLocalizations& texts) {
  const std::string bound = model::formatGroupedCount(kMaxTextChars);
  return texts.pick(
      "一段文本最多 " + bound + " 个字符，本次输入未插入",
      "A text can hold at most " + bound + " characters; this input was not inserted");
}

}  // namespace qm::services
