#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/enums.h"
#include "model/triggermodel.h"

namespace qm::engine {

// The texts that trigger rules hold ("3day", "2week", "Mon", "2Fri", "3-14", "March") read into
// numbers and units. All name comparisons are case-sensitive unless said otherwise.

// A count with a unit of days, weeks, months or years.
struct PeriodUnit {
  int count = 1;
  model::PeriodAttr attr = model::PeriodAttr::day;
  friend bool operator==(const PeriodUnit&, const PeriodUnit&) = default;
};

// A count with a day unit: "d", "day", "days" or a weekday name, as written.
struct CountAndDay {
  int count = 1;
  std::string unit{};
  friend bool operator==(const CountAndDay&, const CountAndDay&) = default;
};

// A 0-based weekday (kind 'w', Monday first) or month (kind 'm', January first).
struct NamedIndex {
  int index = 0;
  char kind = 'w';
  friend bool operator==(const NamedIndex&, const NamedIndex&) = default;
};

// The indexes of a list of names that are all of one kind.
struct NamedDays {
  std::set<int> indexes{};
  char kind = 'w';
  friend bool operator==(const NamedDays&, const NamedDays&) = default;
};

// The period of a trigger; either part may be unknown.
struct TriggerPeriod {
  std::optional<int> count{};
  std::optional<model::PeriodAttr> attr{};
  friend bool operator==(const TriggerPeriod&, const TriggerPeriod&) = default;
};

// Whether the text is one of the day unit names "d", "day", "days".
bool isDayUnit(std::string_view text);

// The 0-based index of a weekday name, short ("Tues") or full ("Tuesday").
std::optional<int> weekdayIndexOf(std::string_view text);

// Optional digits then letters ("3day", "Weeks", "12M"; the unit in any letter case), or a month
// name, which counts as one month. A count that does not fit an int is refused.
std::optional<PeriodUnit> parsePeriodUnit(std::string_view text);

// Optional digits then a day unit or weekday name in the case given ("2Fri", "10day"; "2fri" and
// "3Day" are refused).
std::optional<CountAndDay> parseCountAndDay(std::string_view text);

// The 0-based index of a short ("Mar") or full ("March") month name.
std::optional<int> monthIndexOf(std::string_view text);

// A weekday name first, else a month name.
std::optional<NamedIndex> nameToWeekdayOrMonth(std::string_view text);

// Every item a name, all of the same kind; none otherwise (and for an empty list).
std::optional<NamedDays> parseNamedDays(const std::vector<std::string>& items);

// Advanced rules by their "every" text; date rules by the first item of "every" ("day" is one
// day, "3-14" a year, "15" a month, anything else a count of 1 without unit); dependency rules
// and dynamic checks have no period.
TriggerPeriod triggerPeriod(const model::TriggerModel& trigger);

}  // namespace qm::engine
