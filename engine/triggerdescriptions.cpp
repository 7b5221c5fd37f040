/*
 * Builds the readable sentence for a repeat rule, in Chinese or English. The form's views each
 * have their own describer, assembled from shared helpers for counts, units and names, and
 * describeEasyTrigger picks the one for the current pattern. A pattern without a view falls back
 * to describeTrigger, which works on the stored trigger's own texts and knows no locale.
 */
#include "engine/triggerdescriptions.h"

#include <cstddef>
#include <optional>

#include "engine/triggerparsing.h"
#include "model/datefunctions.h"
#include "model/planvalidation.h"

namespace qm::engine {
namespace {

using model::EasyTriggerPattern;

// "one" for exactly 1, "other" for every other count, 0 and negative ones included.
std::string plural(int count, std::string_view one, std::string_view other) {
  return std::string(count == 1 ? one : other);
}

std::string num(int value) {
  return std::to_string(value);
}

std::string joinTexts(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      text += separator;
    }
    text += items[i];
  }
  return text;
}

// The locale's full weekday name; the English one when the locale's list is short (names not
// loaded yet), so a description never reads past it.
std::string weekdayName(std::size_t index, const model::DateLocaleNames& names) {
  if (index < names.fullWeekdays.size()) {
    return names.fullWeekdays[index];
  }
  // at() throws std::out_of_range for an index beyond the English table too, so callers must pass
  // a real weekday index.
  return std::string(model::weekdayFullNames.at(index));
}

std::string monthName(std::size_t index, const model::DateLocaleNames& names) {
  if (index < names.fullMonths.size()) {
    return names.fullMonths[index];
  }
  return std::string(model::monthFullNames.at(index));
}

// A weekday unit by its short name in the locale; any other text as written.
std::string unitWeekdayText(const std::string& unit, const model::DateLocaleNames& names) {
  // The position in the short-name table doubles as the index for the full name, so both lists
  // must keep the same weekday order.
  for (std::size_t i = 0; i < model::weekdayShortNames.size(); ++i) {
    if (model::weekdayShortNames[i] == unit) {
      return weekdayName(i, names);
    }
  }
  return unit;
}

std::string unitText(const std::string& unit, bool zh, const model::DateLocaleNames& names) {
  if (isDayUnit(unit)) {
    return zh ? "天" : "day";
  }
  return unitWeekdayText(unit, names);
}

// "正数第 2 天" / "on 2 day", "倒数第 1 个星期五" / "last Friday".
std::string nthText(int mode, int nth, const std::string& unit, bool zh,
                    const model::DateLocaleNames& names) {
  // Mode 1 counts from the start; every other value reaching this point counts from the end.
  const std::string side = mode == 1 ? (zh ? "正数" : "on") : (zh ? "倒数" : "last");
  if (isDayUnit(unit)) {
    if (zh) {
      return side + "第 " + num(nth) + " 天";
    }
    // A count of 1 is left out in English: nth 1 gives "on day" or "last day", nth 2 gives "on 2
    // day" or "last 2 day".
    return side + plural(nth, " ", " " + num(nth) + " ") + "day";
  }
  const std::string name = unitText(unit, zh, names);
  if (zh) {
    // Chinese keeps the number for 1 as well: "倒数第 1 个" and "倒数第 2 个" differ only in the digit.
    return side + plural(nth, "第 1 个", "第 " + num(nth) + " 个") + name;
  }
  return side + plural(nth, " ", " " + num(nth) + " ") + name;
}

// An empty text counts as absent, so describeTrigger never writes a keyword with nothing after it
// for these optional fields.
bool hasText(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

// The last separator stands only before the final item: with ", " and " and ", three days give
// "Monday, Wednesday and Friday", two give "Monday and Friday", and one stands alone.
std::string joinWithLastSeparator(const std::vector<std::string>& items, std::string_view separator,
                                  std::string_view lastSeparator) {
  if (items.empty()) {
    return {};
  }
  if (items.size() == 1) {
    return items.front();
  }
  const std::vector<std::string> head(items.begin(), items.end() - 1);
  return joinTexts(head, separator) + std::string(lastSeparator) + items.back();
}

std::string describeDailyView(const DailyTriggerView& view,
                              const services::AppLocalizations& l10n) {
  const bool zh = l10n.isChinese();
  const int n = view.interval;
  // An interval of 1 drops the number ("every day", "每天"); 3 gives "every 3 days" and "每 3 天",
  // where the spaces around the digit belong to the plural form.
  std::string text = zh ? "每" + plural(n, "", " " + num(n) + " ") + "天"
                        : "every " + plural(n, "day", num(n) + " days");
  if (view.startDate) {
    const std::string from = model::dateKey(*view.startDate);
    text += zh ? "（从 " + from + " 开始）" : " (from " + from + ")";
  }
  return text;
}

std::string describeWeeklyView(const WeeklyTriggerView& view,
                               const services::AppLocalizations& l10n,
                               const model::DateLocaleNames& names) {
  const bool zh = l10n.isChinese();
  const int n = view.interval;
  std::vector<std::string> days;
  // The flag's position is the weekday index handed to weekdayName, so the days are listed in
  // table order, whatever order they were chosen in.
  for (std::size_t i = 0; i < view.days.size(); ++i) {
    if (view.days[i]) {
      days.push_back(weekdayName(i, names));
    }
  }
  if (days.empty()) {
    // The Chinese text shows the count even for 1 ("每 1 周").
    return zh ? "每 " + num(n) + " 周" : "every " + plural(n, "week", num(n) + " weeks");
  }
  const std::string list = joinWithLastSeparator(days, zh ? "、" : ", ", zh ? "和" : " and ");
  if (zh) {
    return "每" + plural(n, "周", " " + num(n) + " 周") + "的" + list;
  }
  // Interval 2 with two days set reads "every 2 weeks on Monday and Wednesday".
  return "every " + plural(n, "week", num(n) + " weeks") + " on " + list;
}

std::string describeMonthlyView(const MonthlyTriggerView& view,
                                const services::AppLocalizations& l10n,
                                const model::DateLocaleNames& names) {
  const bool zh = l10n.isChinese();
  const int i = view.interval;
  const std::string everyMonths = zh ? "每" + plural(i, "", " " + num(i) + " ") + "个月"
                                     : "every " + plural(i, "month", num(i) + " months");
  // Mode 2 is a fixed day of the month, stored from 0: day 14 is shown as "on day 15". The nth and
  // unit fields are not read here.
  if (view.mode == 2) {
    const std::string day = num(view.day + 1);
    return zh ? everyMonths + day + "号" : everyMonths + " on day " + day;
  }
  const std::string nth = nthText(view.mode, view.nth, view.unit, zh, names);
  // The interval has two meanings. Values from 0 down to -11 name one month, with the index
  // negated: -2 picks month index 2, and the text is "every", that month and the nth part.
  // Anything outside that range is a count of months.
  if (i > 0 || i < -11) {
    return zh ? everyMonths + nth : everyMonths + " " + nth;
  }
  // The check above limits i to 0 through -11, so the negated value is 0 to 11 and the cast to an
  // unsigned index cannot wrap.
  const std::string month = monthName(static_cast<std::size_t>(-i), names);
  return zh ? "每个" + month + "的" + nth : "every " + month + " " + nth;
}

std::string describeYearlyView(const YearlyTriggerView& view,
                               const services::AppLocalizations& l10n,
                               const model::DateLocaleNames& names) {
  const bool zh = l10n.isChinese();
  const int i = view.interval;
  const std::string everyYears = zh ? "每" + plural(i, "", " " + num(i) + " ") + "年"
                                    : "every " + plural(i, "year", num(i) + " years");
  // Month and day are both stored from 0, so month 2 and day 13 print as "3-14"; with interval 2
  // the English text is "every 2 years 3-14". Other modes use the same nth wording as the monthly
  // text.
  const std::string rest = view.mode == 2 ? num(view.month + 1) + "-" + num(view.day + 1)
                                          : nthText(view.mode, view.nth, view.unit, zh, names);
  // The Chinese text runs the date on without a space ("每 2 年3-14").
  return zh ? everyYears + rest : everyYears + " " + rest;
}

std::string describeWhatIfView(const WhatIfTriggerView& view,
                               const services::AppLocalizations& l10n,
                               const model::DateLocaleNames& names) {
  const bool zh = l10n.isChinese();
  // Direction 0 means the moment itself, so count and unit are ignored.
  if (view.direction == 0) {
    return zh ? "当 " + view.ifName + " 时" : "when " + view.ifName;
  }
  // 1 is after; any other nonzero value reads as before.
  const std::string side = view.direction == 1 ? (zh ? "之后" : "after") : (zh ? "之前" : "before");
  const std::string unit = unitText(view.unit, zh, names);
  if (zh) {
    return view.ifName + " " + side + "第 " + num(view.count) + " " + unit;
  }
  // The unit stays singular whatever the count: 3, a day unit and "rain" give "3 day after rain",
  // in Chinese "rain 之后第 3 天".
  return num(view.count) + " " + unit + " " + side + " " + view.ifName;
}

std::string describeEasyTrigger(const TriggerEditController& controller, EasyTriggerPattern pattern,
                                const services::AppLocalizations& l10n,
                                const model::DateLocaleNames& names) {
  // Each view is read from the controller only in its own case. The switch has no default, so a
  // compiler that checks enum switches can point out a newly added pattern.
  switch (pattern) {
    case EasyTriggerPattern::daily:
      return describeDailyView(controller.dailyView(), l10n);
    case EasyTriggerPattern::weekly:
      return describeWeeklyView(controller.weeklyView(), l10n, names);
    case EasyTriggerPattern::monthly:
      return describeMonthlyView(controller.monthlyView(), l10n, names);
    case EasyTriggerPattern::yearly:
      return describeYearlyView(controller.yearlyView(), l10n, names);
    case EasyTriggerPattern::whatIf:
      return describeWhatIfView(controller.whatIfView(), l10n, names);
    case EasyTriggerPattern::outOfScope:
      break;
  }
  // The words around the values are English here even when the locale is Chinese.
  return describeTrigger(controller.value());
}

std::string describeTrigger(const model::TriggerModel& trigger) {
  // One handler for each kind of trigger, in the order when() expects them; the handlers'
  // parameter lists must match the fields of their kind.
  return trigger.when(
      [](const auto&, const std::optional<std::string>& from, const std::string& every,
         const std::optional<std::string>& on, const std::optional<std::string>& last) {
        // The most specific case is tested first; after the single checks it could never be
        // reached. The start text appears only when neither on nor last has text: every "2 weeks"
        // on "Mon" reads "every 2 weeks on Mon" with or without a from.
        if (hasText(on) && hasText(last)) {
          return "every " + every + " on " + *on + " and last " + *last;
        }
        if (hasText(on)) {
          return "every " + every + " on " + *on;
        }
        if (hasText(last)) {
          return "every " + every + " last " + *last;
        }
        if (hasText(from)) {
          return "from " + *from + " every " + every;
        }
        return "every " + every;
      },
      [](const auto&, const std::optional<std::vector<std::string>>& every,
         const std::optional<std::vector<std::string>>& on) {
        // Presence decides, not content: a set every list wins over on, even if it is empty. With
        // neither set the description is empty.
        if (every) {
          return "every " + joinTexts(*every, ", ");
        }
        if (on) {
          return "on next " + joinTexts(*on, ", ");
        }
        return std::string();
      },
      [](const auto&, const std::string& ifValue, const std::optional<std::string>& after,
         const std::optional<std::string>& before) {
        // Here "before" wins; the what-if form lets "after" win.
        if (hasText(before)) {
          return *before + " before " + ifValue;
        }
        if (hasText(after)) {
          return *after + " after " + ifValue;
        }
        return "when " + ifValue;
      },
      [](const auto&, const model::AskModel& ask) {
        std::string text = "ask " + ask.about;
        // The last value is added only when there is one: "ask weight (70)", otherwise just "ask
        // weight".
        if (!ask.lastValue.empty()) {
          text += " (" + ask.lastValue + ")";
        }
        return text;
      });
}

}  // namespace qm::engine
