// The easy trigger forms turned back into rules, and their changes.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dailytriggerview.h"
#include "engine/monthlytriggerview.h"
#include "engine/triggerparsing.h"
#include "engine/weeklytriggerview.h"
#include "engine/whatiftriggerview.h"
#include "engine/yearlytriggerview.h"
#include "model/datefunctions.h"
#include "model/planvalidation.h"
#include "model/triggermodel.h"

namespace qm::engine {
namespace {

using model::TriggerModel;

constexpr int kMonths = 12;

// Whatever weekdayIndexOf does not find, "day" included, gets the larger limit in the functions
// below.
bool isWeekdayUnit(std::string_view unit) {
  return weekdayIndexOf(unit).has_value();
}

// The nth unit counted from the start (mode 1) or the end (mode -1) of every period.
TriggerModel nthOfPeriod(const std::string& every, int mode, int nth, const std::string& unit) {
  // Number and unit join without a blank: 10 and "day" give "10day".
  const std::string counted = std::to_string(nth) + unit;
  // Only -1 fills the last argument; any other mode counts from the start.
  if (mode == -1) {
    return TriggerModel::advancedRP(every, std::nullopt, std::nullopt, counted);
  }
  return TriggerModel::advancedRP(every, std::nullopt, counted);
}

}  // namespace

TriggerModel DailyTriggerView::toRule() const {
  // A daily rule needs no anchor, so a start date still held by the view is left out of it.
  if (interval == 1) {
    return TriggerModel::dateRP(std::vector<std::string>{"day"});
  }
  std::optional<std::string> from;
  if (startDate) {
    from = model::dateKey(*startDate);
  }
  // An interval of 3 gives "3day", counted from the start date when there is one.
  return TriggerModel::advancedRP(std::to_string(interval) + "day", from);
}

DailyTriggerView DailyTriggerView::withInterval(int next, const model::DateTime& today) const {
  DailyTriggerView view = withInterval(next);
  // The old interval is tested, not the view's: going from 1 to 3 fills a missing start date,
  // going from 3 to 4 leaves it missing.
  if (interval <= 1 && next > 1 && !startDate) {
    // Only the calendar date of today is taken over; its clock time is dropped.
    view.startDate = model::DateTime::local(today.year(), today.month(), today.day());
  }
  return view;
}

std::optional<TriggerModel> WeeklyTriggerView::toRule() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (days[i]) {
      // Both arrays are indexed from Monday, so the names come out in week order whatever order
      // they were switched on in.
      names.emplace_back(model::weekdayShortNames[i]);
    }
  }
  if (names.empty()) {
    return std::nullopt;
  }
  if (interval == 1) {
    return TriggerModel::dateRP(std::move(names));
  }
  // The check for an empty list above guarantees a first name. With Mon and Thur chosen and an
  // interval of 10 this gives "10week" on "Mon".
  return TriggerModel::advancedRP(std::to_string(interval) + "week", std::nullopt, names.front());
}

WeeklyTriggerView WeeklyTriggerView::withWeekday(int weekday, bool on) const {
  WeeklyTriggerView view = *this;
  if (view.interval != 1) {
    // Clearing has to come before the assignment below, which would otherwise be wiped with the
    // rest.
    view.days.fill(false);
  }
  // A weekday outside 0 to 6 throws here; a negative one turns into a huge index through the cast.
  view.days.at(static_cast<std::size_t>(weekday)) = on;
  return view;
}

WeeklyTriggerView WeeklyTriggerView::withInterval(int next) const {
  WeeklyTriggerView view = *this;
  if (view.interval == 1 && next != 1) {
    bool kept = false;
    for (bool& day : view.days) {
      // The flag is updated after the day, so the first chosen weekday passes and later ones fail:
      // Mon, Wed and Fri become Mon.
      day = day && !kept;
      kept = kept || day;
    }
  }
  view.interval = next;
  return view;
}

TriggerModel MonthlyTriggerView::toRule() const {
  if (mode == 2) {
    // The day is 0-based in the view and 1-based in the rule: 14 gives "15".
    return TriggerModel::dateRP(std::vector<std::string>{std::to_string(day + 1)});
  }
  // An interval below 1 names a single month by its negated index: 0 is the first, -3 the fourth,
  // and anything below -11 is held at the last.
  const std::string every =
      interval < 1 ? std::string(model::monthShortNames.at(
                         static_cast<std::size_t>(std::clamp(-interval, 0, kMonths - 1))))
                   : std::to_string(interval) + "month";
  return nthOfPeriod(every, mode, nth, unit);
}

int MonthlyTriggerView::largestNth(std::string_view unit) {
  // Thirty-one days are four weeks and three days, so a weekday falls at most five times in a
  // month.
  return isWeekdayUnit(unit) ? 5 : 31;
}

MonthlyTriggerView MonthlyTriggerView::withInterval(int next) const {
  MonthlyTriggerView view = *this;
  // toRule ignores the interval of a fixed day, so the old value is kept for a return to the other
  // modes.
  if (view.mode != 2) {
    view.interval = next;
  }
  return view;
}

MonthlyTriggerView MonthlyTriggerView::withNthInRange() const {
  // Only the top is limited: 31 with a weekday unit becomes 5, while a low value passes unchanged.
  return withNth(std::min(nth, largestNth(unit)));
}

TriggerModel YearlyTriggerView::toRule() const {
  if (mode == 2) {
    // Both parts are 0-based in the view: month 2 and day 14 give "3-15".
    return TriggerModel::dateRP(
        std::vector<std::string>{std::to_string(month + 1) + "-" + std::to_string(day + 1)});
  }
  return nthOfPeriod(std::to_string(interval) + "year", mode, nth, unit);
}

int YearlyTriggerView::largestNth(std::string_view unit) {
  // A leap year of 366 days is 52 weeks and two days, hence at most 53 of one weekday.
  return isWeekdayUnit(unit) ? 53 : 366;
}

YearlyTriggerView YearlyTriggerView::withInterval(int next) const {
  YearlyTriggerView view = *this;
  if (view.mode != 2) {
    view.interval = next;
  }
  return view;
}

YearlyTriggerView YearlyTriggerView::withNthInRange() const {
  return withNth(std::min(nth, largestNth(unit)));
}

TriggerModel WhatIfTriggerView::toRule() const {
  const std::string span = std::to_string(count) + unit;
  if (direction == 1) {
    return TriggerModel::dependP(ifName, span);
  }
  if (direction == -1) {
    return TriggerModel::dependP(ifName, std::nullopt, span);
  }
  // Any other direction drops the count and unit from the rule, though the view still holds them.
  return TriggerModel::dependP(ifName);
}

int WhatIfTriggerView::largestCount(std::string_view unit) {
  return isWeekdayUnit(unit) ? 15 : 99;
}

WhatIfTriggerView WhatIfTriggerView::withCountInRange() const {
  // A count of 40 days becomes 15 once the unit is a weekday.
  return withCount(std::min(count, largestCount(unit)));
}

}  // namespace qm::engine
