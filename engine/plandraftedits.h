#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/datetime.h"

// The rules by which the plan editor's controls change one field of the draft.
namespace qm::engine {

// (value, or 0 without one) + step, held at the ends of the 64-bit range.
std::int64_t steppedCount(const std::optional<std::int64_t>& value, std::int64_t step);

// A tag list: the text appended unless the list holds that exact text already; every element
// equal to the text removed (an empty list stays a list).
std::vector<std::string> withTag(std::vector<std::string> tags, const std::string& text);
std::vector<std::string> withoutTag(std::vector<std::string> tags, const std::string& text);

// A condition list (except, delay_if, start_if, stop_if, del_if): the same, where no list
// counts as an empty one and a list emptied becomes none.
std::optional<std::vector<std::string>> withCondition(
    const std::optional<std::vector<std::string>>& list, const std::string& text);
std::optional<std::vector<std::string>> withoutCondition(
    const std::optional<std::vector<std::string>>& list, const std::string& text);

// The "at" text of a clock time chosen ("HH:MM:SS"), of a time word chosen (trimmed; a blank
// word clears it like none).
std::optional<std::string> atOfClock(const std::optional<model::DateTime>& time);
std::optional<std::string> atOfWord(const std::optional<std::string>& word);

// The clock time an "at" text names, read without a date, named times or zone; none for a
// time word ("sunset", "once", "dawn+30m"), for a clock text that is no clock time ("24:00")
// and for no text.
std::optional<model::DateTime> clockOfAt(const std::optional<std::string>& at);

}  // namespace qm::engine
