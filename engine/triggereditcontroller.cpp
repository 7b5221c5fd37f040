/*
 * Reads the edited trigger as one of the easy forms and writes a changed form back as a whole new
 * rule. easyPattern tells which form fits; the view methods turn the stored texts into numbers and
 * units with the triggerparsing helpers, and the daily, monthly and yearly ones ask triggerPeriod
 * first whether the unit is theirs. A trigger that a view cannot read gives a default view, not an
 * error, so the result alone does not show whether anything was read. The readers are const and
 * keep no state of their own; the applyView overloads change the trigger through setValue.
 */
#include "engine/triggereditcontroller.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/triggerparsing.h"
#include "model/datefunctions.h"
#include "model/planvalidation.h"

namespace qm::engine {
namespace {

using model::EasyTriggerPattern;
using model::PeriodAttr;

using OptText = std::optional<std::string>;
using OptList = std::optional<std::vector<std::string>>;

// The nth unit of an advanced rule's "on" (mode 1) or "last" (mode -1); "last" wins. Neither
// set is the first day from the start. A text that is no count of days gives none.
struct NthUnit {
  // 1 counts from the start of the period and -1 from its end. The monthly and yearly views add 2
  // for a fixed date, which does not pass through this struct.
  int mode = 1;
  int nth = 1;
  std::string unit = "day";
};

// A "last" that is present but unreadable, even an empty one, gives none and does not fall back to
// "on". For example, on "2Fri" alone gives mode 1, nth 2, unit "Fri"; with last "10day" as well
// the result is mode -1, nth 10, unit "day".
std::optional<NthUnit> readOnOrLast(const OptText& on, const OptText& last) {
  if (last) {
    const auto parsed = parseCountAndDay(*last);
    if (!parsed) {
      return std::nullopt;
    }
    return NthUnit{.mode = -1, .nth = parsed->count, .unit = parsed->unit};
  }
  if (on) {
    const auto parsed = parseCountAndDay(*on);
    if (!parsed) {
      return std::nullopt;
    }
    return NthUnit{.mode = 1, .nth = parsed->count, .unit = parsed->unit};
  }
  return NthUnit{};
}

// A trigger without a known unit matches no attr, because an empty optional never equals a value.
bool isPeriod(const model::TriggerModel& trigger, PeriodAttr attr) {
  return triggerPeriod(trigger).attr == attr;
}

}  // namespace

std::vector<std::string> TriggerEditController::validate() const {
  return model::validateTrigger(value());
}

// Classifies by the kind of rule first, then by its "every" text. Advanced rules go by their
// parsed unit, so a month name such as "March" counts as monthly. Dependency rules are whatIf
// whatever their offset holds, and the last kind fits no form.
std::optional<EasyTriggerPattern> TriggerEditController::easyPattern() const {
  return value().when(
      [](const auto&, const OptText&, const std::string& every, const OptText& on,
         const OptText&) -> std::optional<EasyTriggerPattern> {
        const auto unit = parsePeriodUnit(every);
        if (!unit) {
          return std::nullopt;
        }
        switch (unit->attr) {
          case PeriodAttr::day:
            return EasyTriggerPattern::daily;
          case PeriodAttr::month:
            return EasyTriggerPattern::monthly;
          case PeriodAttr::year:
            return EasyTriggerPattern::yearly;
          case PeriodAttr::week:
            // The weekly form needs a plain weekday name here: "Fri" passes, while "2Fri" or no
            // "on" at all leaves the rule without an easy form.
            if (on && weekdayIndexOf(*on)) {
              return EasyTriggerPattern::weekly;
            }
            return std::nullopt;
        }
        return std::nullopt;
      },
      [this](const auto&, const OptList& every,
             const OptList&) -> std::optional<EasyTriggerPattern> {
        if (!every) {
          return std::nullopt;
        }
        // Has to come before the weekday test below, since all_of is true for an empty list and
        // would make it weekly.
        if (every->empty() || every->front() == "day") {
          return EasyTriggerPattern::daily;
        }
        if (std::all_of(every->begin(), every->end(),
                        [](const std::string& item) { return weekdayIndexOf(item).has_value(); })) {
          return EasyTriggerPattern::weekly;
        }
        // Only the first item decides from here on: "3-14" makes the rule yearly and "15" monthly,
        // whatever items follow.
        const auto period = triggerPeriod(value());
        if (period.attr == PeriodAttr::year) {
          return EasyTriggerPattern::yearly;
        }
        if (period.attr == PeriodAttr::month) {
          return EasyTriggerPattern::monthly;
        }
        return std::nullopt;
      },
      [](const auto&, const auto&, const auto&, const auto&) -> std::optional<EasyTriggerPattern> {
        return EasyTriggerPattern::whatIf;
      },
      [](const auto&, const auto&) -> std::optional<EasyTriggerPattern> { return std::nullopt; });
}

// The interval is the count of the period, so "3day" gives 3. Only advanced rules have a start
// date to read; date rules leave it empty.
DailyTriggerView TriggerEditController::dailyView() const {
  const auto period = triggerPeriod(value());
  if (period.attr != PeriodAttr::day) {
    return DailyTriggerView{};
  }
  const int interval = period.count.value_or(1);
  return value()
      .maybeWhenPeriodic(
          [&](const auto&, const OptText& from, const auto&, const auto&, const auto&) {
            return DailyTriggerView{
                .startDate = from ? model::parsePartialDate(std::string_view(*from)) : std::nullopt,
                .interval = interval};
          },
          [&](const auto&, const auto&, const auto&) {
            return DailyTriggerView{.startDate = std::nullopt, .interval = interval};
          })
      .value_or(DailyTriggerView{});
}

// Gathers the weekdays from either kind of rule into one set of indexes, then marks them in the
// view. An advanced rule "2week" on "Fri" gives interval 2 with days[4] set; a date rule of "Mon"
// and "Fri" gives interval 1 with days[0] and days[4] set.
WeeklyTriggerView TriggerEditController::weeklyView() const {
  const auto count = triggerPeriod(value()).count;
  const std::optional<NamedDays> named =
      value()
          .maybeWhenPeriodic(
              [](const auto&, const auto&, const auto&, const OptText& on,
                 const auto&) -> std::optional<NamedDays> {
                if (!on || on->empty()) {
                  return std::nullopt;
                }
                const auto one = nameToWeekdayOrMonth(*on);
                if (!one) {
                  return std::nullopt;
                }
                return NamedDays{.indexes = {one->index}, .kind = one->kind};
              },
              [](const auto&, const OptList& every, const auto&) -> std::optional<NamedDays> {
                if (!every || every->empty()) {
                  return std::nullopt;
                }
                return parseNamedDays(*every);
              })
          .value_or(std::nullopt);
  // Month names parse as well, with indexes up to 11, so the kind has to be checked before the
  // indexes are used as weekdays.
  if (!named || named->kind != 'w') {
    return WeeklyTriggerView{};
  }
  WeeklyTriggerView view{.interval = count.value_or(1), .days = {}};
  for (const int index : named->indexes) {
    view.days[static_cast<std::size_t>(index)] = true;
  }
  return view;
}

MonthlyTriggerView TriggerEditController::monthlyView() const {
  if (!isPeriod(value(), PeriodAttr::month)) {
    return MonthlyTriggerView{};
  }
  const int count = triggerPeriod(value()).count.value_or(1);
  return value()
      .maybeWhenPeriodic(
          [&](const auto&, const auto&, const std::string& every, const OptText& on,
              const OptText& last) {
            int interval = count;
            // A named month is carried in the interval as its negated 0-based index: "March" gives
            // -2 and "January" 0, while "2month" stays at 2. Code that uses the interval must keep
            // this double meaning.
            if (const auto month = monthIndexOf(every)) {
              interval = -*month;
            }
            const auto nth = readOnOrLast(on, last);
            // An unreadable "on" or "last" drops the interval too, so the view is never half
            // filled.
            if (!nth) {
              return MonthlyTriggerView{};
            }
            return MonthlyTriggerView{.interval = interval,
                                      .mode = nth->mode,
                                      .nth = nth->nth,
                                      .unit = nth->unit,
                                      .day = 0};
          },
          [](const auto&, const OptList& every, const auto&) {
            if (every && !every->empty()) {
              const auto monthDay = model::parseMonthDay(every->front(), true);
              // The view's day is 0-based, so the stored "15" becomes 14. Only the first item of
              // the list is read.
              if (monthDay.day) {
                return MonthlyTriggerView{.interval = 1,
                                          .mode = 2,
                                          .nth = 1,
                                          .unit = "day",
                                          .day = static_cast<int>(*monthDay.day - 1)};
              }
            }
            return MonthlyTriggerView{};
          })
      .value_or(MonthlyTriggerView{});
}

// Advanced rules give modes 1 and -1, date rules mode 2. "2year" with last "10day" becomes
// interval 2, mode -1, nth 10, unit "day".
YearlyTriggerView TriggerEditController::yearlyView() const {
  if (!isPeriod(value(), PeriodAttr::year)) {
    return YearlyTriggerView{};
  }
  const int count = triggerPeriod(value()).count.value_or(1);
  return value()
      .maybeWhenPeriodic(
          [&](const auto&, const auto&, const auto&, const OptText& on, const OptText& last) {
            const auto nth = readOnOrLast(on, last);
            if (!nth) {
              return YearlyTriggerView{};
            }
            return YearlyTriggerView{.interval = count,
                                     .mode = nth->mode,
                                     .nth = nth->nth,
                                     .unit = nth->unit,
                                     .month = 0,
                                     .day = 0};
          },
          [](const auto&, const OptList& every, const auto&) {
            if (every && !every->empty()) {
              const auto monthDay = model::parseMonthDay(every->front(), true);
              // triggerPeriod calls a rule yearly on the month alone, so the day is checked here
              // before it is dereferenced. Both become 0-based: "3-14" gives month 2 and day 13.
              if (monthDay.month && monthDay.day) {
                return YearlyTriggerView{.interval = 1,
                                         .mode = 2,
                                         .nth = 1,
                                         .unit = "day",
                                         .month = static_cast<int>(*monthDay.month - 1),
                                         .day = static_cast<int>(*monthDay.day - 1)};
              }
            }
            return YearlyTriggerView{};
          })
      .value_or(YearlyTriggerView{});
}

// The direction is 1 for "after", -1 for "before" and 0 without an offset. "after" wins when both
// hold text, and an empty text counts as absent.
WhatIfTriggerView TriggerEditController::whatIfView() const {
  const auto* depend = value().asDependP();
  if (!depend) {
    return WhatIfTriggerView{};
  }
  WhatIfTriggerView view{.ifName = depend->ifValue, .direction = 0, .count = 1, .unit = "day"};
  const std::string* offset = nullptr;
  if (depend->after && !depend->after->empty()) {
    view.direction = 1;
    offset = &*depend->after;
  } else if (depend->before && !depend->before->empty()) {
    view.direction = -1;
    offset = &*depend->before;
  }
  if (offset) {
    // An offset that cannot be parsed keeps its direction with the default of 1 day. The unit
    // stays as written, so "3d" gives count 3 and unit "d", not "day".
    if (const auto parsed = parseCountAndDay(*offset)) {
      view.count = parsed->count;
      view.unit = parsed->unit;
    }
  }
  return view;
}

// The rule is built from the view alone and replaces the whole trigger, so a detail of the old
// trigger that the view does not carry is not kept. The same holds for the other overloads.
void TriggerEditController::applyView(const DailyTriggerView& view) {
  setValue(view.toRule());
}

void TriggerEditController::applyView(const WeeklyTriggerView& view) {
  if (auto rule = view.toRule()) {
    setValue(std::move(*rule));
  }
}

void TriggerEditController::applyView(const MonthlyTriggerView& view) {
  setValue(view.toRule());
}

void TriggerEditController::applyView(const YearlyTriggerView& view) {
  setValue(view.toRule());
}

void TriggerEditController::applyView(const WhatIfTriggerView& view) {
  setValue(view.toRule());
}

}  // namespace qm::engine
