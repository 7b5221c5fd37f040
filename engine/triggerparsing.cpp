/*
 * Turns the texts of trigger rules into counts, units and 0-based indexes. scanCountedWord splits
 * digits from letters, and parsePeriodUnit and parseCountAndDay then decide which words they
 * accept; the name lookups search the shared name tables instead. triggerPeriod builds on these
 * and on parseMonthDay to give a trigger its period. The functions keep no state, and text they
 * cannot read gives an empty optional or a period with parts unset.
 */
#include "engine/triggerparsing.h"

#include <algorithm>
#include <array>
#include <limits>

#include "model/planvalidation.h"

namespace qm::engine {
namespace {

using model::PeriodAttr;

// The position in the table is the result, so the order of the name tables fixes the meaning of
// every index.
template <std::size_t N>
std::optional<int> indexIn(std::string_view text, const std::array<std::string_view, N>& names) {
  const auto found = std::find(names.begin(), names.end(), text);
  if (found == names.end()) {
    return std::nullopt;
  }
  return static_cast<int>(found - names.begin());
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Unlike std::isalpha, this does not depend on the locale and takes any char value, so the bytes
// of non-ASCII letters simply fail.
bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// A text of optional ASCII digits followed by one or more ASCII letters and nothing else.
struct CountedWord {
  int count = 1;
  std::string_view letters{};
};

// "2Fri" gives 2 and "Fri", "day" gives 1 and "day"; "15", "3-14" and an empty text give none. The
// letters are a view into the given text and must not outlive it.
std::optional<CountedWord> scanCountedWord(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && isAsciiDigit(text[digits])) {
    ++digits;
  }
  const std::string_view letters = text.substr(digits);
  if (letters.empty() || !std::all_of(letters.begin(), letters.end(), isAsciiLetter)) {
    return std::nullopt;
  }
  CountedWord word{.count = 1, .letters = letters};
  if (digits > 0) {
    // The digits come from stored rules: a count beyond int is refused, not wrapped.
    long long count = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      count = count * 10 + (text[i] - '0');
      // Checked after each digit, so the count stays below about ten times the int limit and the
      // long long itself cannot overflow, however many digits follow.
      if (count > std::numeric_limits<int>::max()) {
        return std::nullopt;
      }
    }
    word.count = static_cast<int>(count);
  }
  return word;
}

// Expects letters already in lower case; parsePeriodUnit lowers them first.
std::optional<PeriodAttr> unitAttr(std::string_view lowerLetters) {
  if (lowerLetters == "d" || lowerLetters == "day" || lowerLetters == "days") {
    return PeriodAttr::day;
  }
  if (lowerLetters == "w" || lowerLetters == "week" || lowerLetters == "weeks") {
    return PeriodAttr::week;
  }
  if (lowerLetters == "m" || lowerLetters == "month" || lowerLetters == "months") {
    return PeriodAttr::month;
  }
  if (lowerLetters == "y" || lowerLetters == "year" || lowerLetters == "years") {
    return PeriodAttr::year;
  }
  return std::nullopt;
}

}  // namespace

bool isDayUnit(std::string_view text) {
  return text == "d" || text == "day" || text == "days";
}

std::optional<int> weekdayIndexOf(std::string_view text) {
  if (auto index = indexIn(text, model::weekdayShortNames)) {
    return index;
  }
  return indexIn(text, model::weekdayFullNames);
}

std::optional<PeriodUnit> parsePeriodUnit(std::string_view text) {
  if (const auto word = scanCountedWord(text)) {
    if (const auto attr = unitAttr(asciiLower(word->letters))) {
      return PeriodUnit{.count = word->count, .attr = *attr};
    }
  }
  // Tested on the whole text in its own case, so "Mar" is one month but "mar" and "2Mar" are
  // refused.
  if (monthIndexOf(text)) {
    return PeriodUnit{.count = 1, .attr = PeriodAttr::month};
  }
  return std::nullopt;
}

std::optional<CountAndDay> parseCountAndDay(std::string_view text) {
  const auto word = scanCountedWord(text);
  // Weeks, months and years are refused here, so "2week" gives none although parsePeriodUnit reads
  // it.
  if (!word || !(isDayUnit(word->letters) || weekdayIndexOf(word->letters))) {
    return std::nullopt;
  }
  return CountAndDay{.count = word->count, .unit = std::string(word->letters)};
}

std::optional<int> monthIndexOf(std::string_view text) {
  if (auto index = indexIn(text, model::monthShortNames)) {
    return index;
  }
  return indexIn(text, model::monthFullNames);
}

std::optional<NamedIndex> nameToWeekdayOrMonth(std::string_view text) {
  if (const auto weekday = weekdayIndexOf(text)) {
    return NamedIndex{.index = *weekday, .kind = 'w'};
  }
  if (const auto month = monthIndexOf(text)) {
    return NamedIndex{.index = *month, .kind = 'm'};
  }
  return std::nullopt;
}

std::optional<NamedDays> parseNamedDays(const std::vector<std::string>& items) {
  if (items.empty()) {
    return std::nullopt;
  }
  NamedDays days;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto named = nameToWeekdayOrMonth(items[i]);
    // The first item sets the kind; comparing it with the default 'w' would refuse every list of
    // months. "Fri", "Mon", "Fri" gives the indexes 0 and 4, and "Mon" with "March" gives none.
    if (!named || (i > 0 && named->kind != days.kind)) {
      return std::nullopt;
    }
    days.kind = named->kind;
    days.indexes.insert(named->index);
  }
  return days;
}

TriggerPeriod triggerPeriod(const model::TriggerModel& trigger) {
  // Dependency rules and dynamic checks have no period.
  return trigger
      .maybeWhenPeriodic(
          [](const auto&, const auto&, const std::string& every, const auto&, const auto&) {
            const auto unit = parsePeriodUnit(every);
            // An unreadable advanced rule has neither count nor unit, whereas a date rule below
            // keeps a count of 1.
            return unit ? TriggerPeriod{unit->count, unit->attr} : TriggerPeriod{};
          },
          [](const auto&, const std::optional<std::vector<std::string>>& every, const auto&) {
            if (!every || every->empty()) {
              return TriggerPeriod{1, std::nullopt};
            }
            const std::string& first = every->front();
            if (first == "day") {
              return TriggerPeriod{1, PeriodAttr::day};
            }
            const auto monthDay = model::parseMonthDay(first, true);
            // The month is tested before the day because "3-14" holds both and would otherwise
            // pass as monthly.
            if (monthDay.month) {
              return TriggerPeriod{1, PeriodAttr::year};
            }
            if (monthDay.day) {
              return TriggerPeriod{1, PeriodAttr::month};
            }
            return TriggerPeriod{1, std::nullopt};
          })
      .value_or(TriggerPeriod{});
}

}  // namespace qm::engine
