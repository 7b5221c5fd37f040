/*
 * Checks plan definitions and their triggers, and collects readable messages instead of stopping
 * at the first problem. PlanModel::validate is the entry point: it checks the plan's own fields,
 * runs validateTrigger on each trigger, and ends with the size bounds. Small text predicates below
 * decide what counts as a date, period or day value, and several of them rest on parseMonthDay.
 * Messages are appended to one vector in check order, and checkDateItems also reads what is
 * already in it, so the order of calls affects the result.
 */
#include "model/planvalidation.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "model/attime.h"
#include "model/clocktime.h"
#include "model/datefunctions.h"
#include "model/planholding.h"
#include "model/planmodel.h"

namespace qm::model {
namespace {

template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Changes only A to Z, so bytes of multi-byte characters pass through untouched and the result
// does not depend on the locale.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// The rest of the text after its leading ASCII digits, and how many there were.
std::pair<std::string_view, std::size_t> afterDigits(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && isAsciiDigit(text[digits])) {
    ++digits;
  }
  // For "3day" this gives "day" and 1; without leading digits the whole text comes back with 0.
  return {text.substr(digits), digits};
}

// "(\d+)?(d|day)", letter case ignored.
bool isDayCount(std::string_view value) {
  // The digits are optional, so "day" and "10D" both pass, while "3days" fails because its rest is
  // "days".
  const std::string rest = asciiLower(afterDigits(value).first);
  return rest == "d" || rest == "day";
}

// "(\d+)?(NAME|NAME|...)", letter case kept.
template <std::size_t N>
bool isCountedWeekday(std::string_view value, const std::array<std::string_view, N>& names) {
  return isOneOf(afterDigits(value).first, names);
}

bool isCalendarDateText(std::string_view value) {
  // Every successful form of parseMonthDay fills the day, so its presence alone means the text was
  // read.
  return parseMonthDay(value).day.has_value();
}

bool isLunarDateText(std::string_view value) {
  // Spaces are dropped byte by byte, which cannot split a character, as UTF-8 never uses the space
  // byte inside a longer one. "农历 8-15 闰" becomes "农历8-15闰", loses its prefix and its last
  // character, and is read as month 8, day 15.
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    if (c != ' ') {
      text.push_back(c);
    }
  }
  constexpr std::string_view kLunar = "农历";
  constexpr std::string_view kLeap = "闰";
  // compare shortens its range to the text's length, so a text shorter than the prefix is simply
  // unequal and does not throw.
  if (text.compare(0, kLunar.size(), kLunar) != 0) {
    return false;
  }
  std::string_view rest = std::string_view(text).substr(kLunar.size());
  if (rest.size() >= kLeap.size() && rest.substr(rest.size() - kLeap.size()) == kLeap) {
    rest.remove_suffix(kLeap.size());
  }
  // The flag turns the year form off, so a lunar date is a month and day or a day alone.
  return parseMonthDay(rest, true).day.has_value();
}

bool inRange(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
  // An unset value is out of range, so callers reject a failed number parse and a bad number with
  // one test.
  return value && *value >= low && *value <= high;
}

std::vector<std::string_view> splitDash(std::string_view text) {
  // Gives at least one part and keeps empty ones: "5-1" gives "5" and "1", "-5" gives an empty
  // part and "5". The parts are views into the text and must not outlive it.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find('-', start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string quotedText(std::string_view value) {
  std::string text = "\"";
  text += value;
  text += "\"";
  return text;
}

bool anyEmpty(const std::vector<std::string>& items) {
  return std::any_of(items.begin(), items.end(), [](const std::string& s) { return s.empty(); });
}

bool mentionsEmpty(const std::vector<std::string>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const std::string& m) { return m.find("empty") != std::string::npos; });
}

void checkDateItems(const std::optional<std::vector<std::string>>& items, std::string_view key,
                    std::vector<std::string>& messages) {
  if (!items) {
    return;
  }
  if (anyEmpty(*items)) {
    messages.push_back("\"" + std::string(key) + "\" must not contain empty strings");
  }
  // Looks through the whole list collected so far, not just this key's messages, so an empty item
  // reported for "every" also skips the item checks of "on" in the same trigger.
  if (mentionsEmpty(messages)) {
    return;
  }
  for (const std::string& item : *items) {
    if (!isDateValue(item)) {
      messages.push_back(quotedText(item) + " is not a valid date value");
    }
  }
}

void checkOptionalText(const std::optional<std::string>& value, std::string_view key,
                       bool (*valid)(std::string_view), std::string_view validMessage,
                       std::vector<std::string>& messages) {
  // An unset value is fine and an empty one gets its own message without reaching the validator,
  // so one value adds at most one message.
  if (!value) {
    return;
  }
  if (value->empty()) {
    messages.push_back("\"" + std::string(key) + "\" must not be an empty string");
  } else if (!valid(*value)) {
    messages.push_back("\"" + std::string(key) + "\" must be " + std::string(validMessage));
  }
}

bool isPartialDate(std::string_view value) {
  return parsePartialDate(value).has_value();
}

}  // namespace

MonthDay parseMonthDay(std::string_view text, bool monthDayOnly) {
  const auto parts = splitDash(text);
  // The number of dashes picks the form: "2024-5-1" gives year, month and day, "5-1" leaves the
  // year unset, and "15" gives the day alone. Each part is checked against its own fixed range,
  // not against the length of the month.
  if (parts.size() == 3 && !monthDayOnly) {
    const auto year = parseLenientInt(parts[0]);
    const auto month = parseLenientInt(parts[1]);
    const auto day = parseLenientInt(parts[2]);
    if (inRange(year, 1000, 9999) && inRange(month, 1, 12) && inRange(day, 1, 31)) {
      return {year, month, day};
    }
  } else if (parts.size() == 2) {
    const auto month = parseLenientInt(parts[0]);
    const auto day = parseLenientInt(parts[1]);
    if (inRange(month, 1, 12) && inRange(day, 1, 31)) {
      return {std::nullopt, month, day};
    }
  }
  // Also reached when a dashed form failed its ranges; the whole text, dashes included, is then
  // tried as a day number.
  const auto day = parseLenientInt(text);
  if (inRange(day, 1, 31)) {
    return {std::nullopt, std::nullopt, day};
  }
  return {};
}

bool isDateValue(std::string_view value) {
  // Names must match letter for letter, case included. What is not a listed word has to read as a
  // calendar or a lunar date.
  return value == "day" || isOneOf(value, weekdayShortNames) || isOneOf(value, weekdayFullNames) ||
         isOneOf(value, monthShortNames) || isOneOf(value, monthFullNames) ||
         isOneOf(value, solarTermNames) || isCalendarDateText(value) || isLunarDateText(value);
}

bool isPeriodValue(std::string_view value) {
  if (isOneOf(value, monthFullNames) || isOneOf(value, monthShortNames) || value == "month" ||
      value == "year") {
    return true;
  }
  const auto [rest, digits] = afterDigits(value);
  // Of the units, only month and year may stand without a count, and they were accepted above; a
  // bare "week" or "day" ends here.
  if (digits == 0) {
    return false;
  }
  // The count must be a number above 0 that fits 64 bits.
  const auto count = parseLenientInt(value.substr(0, digits));
  // Refuses a count of zero as well, so "0days" is no period.
  if (!count || *count <= 0) {
    return false;
  }
  std::string unit = asciiLower(rest);
  static constexpr std::array<std::string_view, 6> kUnits{"month", "year", "d", "day", "w", "week"};
  if (isOneOf(std::string_view(unit), kUnits)) {
    return true;
  }
  // The plural is tried only after the exact units failed: "2weeks" leaves "weeks", which loses
  // its last letter and matches "week". Only one s is removed.
  if (!unit.empty() && unit.back() == 's') {
    unit.pop_back();
    return isOneOf(std::string_view(unit), kUnits);
  }
  return false;
}

bool isDayValue(std::string_view value) {
  return isOneOf(value, weekdayShortNames) || isDayCount(value) ||
         isCountedWeekday(value, weekdayShortNames) || isCountedWeekday(value, weekdayFullNames);
}

bool isTimeDayValue(std::string_view value) {
  // Narrower than isDayValue, which takes the full weekday names too, with or without a count.
  return isOneOf(value, weekdayShortNames) || isDayCount(value) ||
         isCountedWeekday(value, weekdayShortNames);
}

std::vector<std::string> validateTrigger(const TriggerModel& trigger) {
  std::vector<std::string> messages;
  // One handler per form of trigger, each with its own parameter list. They append to the local
  // vector by reference, and the leading text parameter is left unnamed because no check uses it.
  trigger.when(
      [&](const std::string&, const std::optional<std::string>& from, const std::string& every,
          const std::optional<std::string>& on, const std::optional<std::string>& last) {
        if (from) {
          if (from->empty()) {
            messages.push_back("\"from\" must not be an empty string");
          } else if (!isPartialDate(*from)) {
            messages.push_back("\"from\" must be a valid date");
          }
        }
        if (!isPeriodValue(every)) {
          messages.push_back("\"every\" must be a valid period value");
        }
        checkOptionalText(on, "on", isDayValue, "a valid day value", messages);
        checkOptionalText(last, "last", isDayValue, "a valid day value", messages);
      },
      [&](const std::string&, const std::optional<std::vector<std::string>>& every,
          const std::optional<std::vector<std::string>>& on) {
        // The stored form writes an empty list as null, so an empty list counts as none here:
        // a trigger that passes as read must still pass as stored.
        const bool hasEvery = every && !every->empty();
        const bool hasOn = on && !on->empty();
        // Exactly one of the two lists must have items: neither gives the first message, both give
        // the second.
        if (!hasEvery && !hasOn) {
          messages.push_back("either \"every\" or \"on\" must be specified");
        } else if (hasEvery && hasOn) {
          messages.push_back("\"every\" and \"on\" cannot both be specified");
        }
        // The lists are passed as read; an unset or empty one has no items to complain about.
        checkDateItems(every, "every", messages);
        checkDateItems(on, "on", messages);
      },
      [&](const std::string&, const std::string& ifValue, const std::optional<std::string>& after,
          const std::optional<std::string>& before) {
        if (ifValue.empty()) {
          messages.push_back("\"if\" must not be an empty string");
        }
        checkOptionalText(after, "after", isTimeDayValue, "a valid time/day value", messages);
        checkOptionalText(before, "before", isTimeDayValue, "a valid time/day value", messages);
      },
      [&](const std::string&, const AskModel& ask) {
        if (ask.about.empty()) {
          messages.push_back("\"about\" must not be an empty string");
        } else if (!isOneOf(std::string_view(ask.about), dynamicCheckNames)) {
          messages.push_back("\"about\" must be a valid dynamic check name");
        }
      });
  return messages;
}

std::vector<std::string> PlanModel::validate() const {
  std::vector<std::string> messages;
  const Json& d = desc.json();
  const bool descIsText = d.is_string();
  const bool descIsList = d.is_array();
  // all_of is true for an empty array, so an empty list is a valid desc; behavior() then falls
  // back to the comment.
  const bool allTexts = descIsList && std::all_of(d.begin(), d.end(), [](const Json& item) {
                          return item.is_string();
                        });
  if (!descIsText && !allTexts) {
    messages.emplace_back("desc must be String or List<String>");
  }
  if (descIsText && index) {
    messages.emplace_back("index must be null when desc is String");
  }
  // Tested on the list kind alone, so a list with a wrong item still has its index checked. With
  // three items, 1 to 3 pass; with an empty list every index is refused.
  if (descIsList && index) {
    if (*index < 1) {
      messages.emplace_back("index must be a positive number");
    } else if (*index > static_cast<std::int64_t>(d.size())) {
      messages.emplace_back("index must not exceed desc length");
    }
  }
  if (match && *match != "all" && *match != "any") {
    messages.emplace_back("match must be \"all\" or \"any\"");
  }
  if (anyEmpty(tag)) {
    messages.emplace_back("tag elements cannot be empty");
  }
  // Holds pointers to the members so that no list is copied. Here only empty elements are refused;
  // the elements are not checked as dates.
  const std::pair<std::string_view, const std::optional<std::vector<std::string>>*> conditions[] = {
      {"except", &except},
      {"delay_if", &delayIf},
      {"start_if", &startIf},
      {"stop_if", &stopIf},
      {"del_if", &delIf}};
  for (const auto& [key, list] : conditions) {
    if (*list && anyEmpty(**list)) {
      messages.push_back(std::string(key) + " elements cannot be empty");
    }
  }
  if (sleep && *sleep < 1) {
    messages.emplace_back("sleep must be a positive number");
  }
  if (maxCount && *maxCount < 1) {
    messages.emplace_back("maxCount must be a positive number");
  }
  // rfind with position 0 can match only at the very start, which makes it a prefix test. A value
  // with either prefix is accepted without looking at what follows it.
  if (at && at->rfind("after_", 0) != 0 && at->rfind("before_", 0) != 0) {
    // A text meant as a clock time says what a clock time is, as everywhere one is refused.
    if (const std::optional<ClockTimeMessage> problem = clockTimeProblem(*at)) {
      messages.push_back("at: " + problem->english);
    } else if (!resolveAtTime(emptyDate(), at, &defaultTimeWordTable(), std::nullopt)) {
      messages.emplace_back("at must be a valid time value or start with \"after_\" / \"before_\"");
    }
  }
  for (std::size_t i = 0; i < trigger.size(); ++i) {
    for (const std::string& message : validateTrigger(trigger[i])) {
      // Positions are counted from 1 in the message, so the first trigger is reported as
      // trigger[1].
      messages.push_back("trigger[" + std::to_string(i + 1) + "]: " + message);
    }
  }
  // Of the two wordings only the English one is used, in line with the other messages here.
  for (const PlanBoundMessage& problem : planBoundProblems(*this)) {
    messages.push_back(problem.english);
  }
  return messages;
}

}  // namespace qm::model
