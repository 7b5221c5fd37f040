/*
 * Supplies the state changes, dates and texts around choosing a day. Dates are worked out on the
 * calendar of the given zone, or in local time without one, and the selector rows are built from
 * those same steps. The text functions depend on their arguments alone; chooseDay and
 * takeYesterdayNotice are the two that touch shared state, through the container's providers.
 */
#include "engine/dayselection.h"

#include "engine/maintenanceproviders.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "model/timezones.h"
#include "state/providercontainer.h"

namespace qm::engine {
namespace {

using model::hasZone;

}  // namespace

void chooseDay(state::ProviderContainer& container, const model::DateTime& date) {
  // The flag is set before the date, so whatever reacts to the new date already finds it set.
  container.notifier(isFirstViewMyDayProvider).set(true);
  container.notifier(selectedDateProvider).set(date);
}

model::DateTime stepCalendarDays(const model::DateTime& date, std::int64_t days,
                                 const std::optional<std::string>& zone) {
  // On the zone's calendar, not by 24 hours: 24 hours from 23:30 before a 23-hour day land on
  // the day after it, and from 00:30 of a 25-hour day on that same day.
  const model::DateTime inZone =
      hasZone(zone) ? date.toZone(model::findZone(*zone)) : date.toLocal();
  // The conversion comes first because the day is counted from the zone's date: 23:30 UTC on the
  // 1st is 07:30 on the 2nd in Shanghai, so one day on is the 3rd.
  return inZone.plusDays(days);
}

model::DateTime pickedDayStart(int year, int month, int day,
                               const std::optional<std::string>& zone) {
  if (hasZone(zone)) {
    return model::DateTime::zoned(*zone, year, month, day);
  }
  return model::DateTime::local(year, month, day);
}

std::vector<DaySelectorRow> daySelectorRows(const model::DateTime& now,
                                            const model::DateTime& shown,
                                            const std::optional<std::string>& zone,
                                            const services::AppLocalizations& l10n) {
  std::vector<DaySelectorRow> rows{
      {.label = l10n.pick("昨天", "Yesterday"), .date = stepCalendarDays(now, -1, zone)},
      {.label = l10n.pick("今天", "Today"), .date = now},
      {.label = l10n.pick("明天", "Tomorrow"), .date = stepCalendarDays(now, 1, zone)},
  };
  for (DaySelectorRow& row : rows) {
    // Compared by day, not by instant, so the time carried in shown does not matter. When shown
    // lies outside these three days, no row is selected.
    row.selected = model::isSameDay(row.date, shown);
  }
  return rows;
}

DaySelectorTexts daySelectorTexts(const services::AppLocalizations& l10n) {
  return {.heading = l10n.pick("选择日期", "Select Date"),
          .otherDate = l10n.pick("选择其他日期", "Select other date")};
}

ViewDateQuestion viewDateQuestion(const model::DateTime& date,
                                  const services::AppLocalizations& l10n) {
  // The message is the same Chinese text under both localisations.
  return {.title = l10n.pick("选择日期", "Select Date"),
          .message = "查看 " + model::dateKey(date) + " 的任务？",
          .cancel = l10n.pick("取消", "Cancel"),
          .confirm = l10n.pick("确定", "OK")};
}

DayHeaderTexts dayHeaderTexts(bool dateIsUnspecified, const model::DateTime& date,
                              const model::DateLocaleNames& names,
                              const services::AppLocalizations& l10n) {
  if (dateIsUnspecified) {
    return {.title = l10n.pick("我的任务", "My Task"),
            .subtitle = l10n.pick("未指定日期任务", "Unscheduled Tasks")};
  }
  // An index outside the list gives an empty string, so a short or empty name list cannot cause a
  // read past its end.
  const auto nameAt = [](const std::vector<std::string>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? list[static_cast<std::size_t>(index)]
               : std::string();
  };
  // Weekday and month numbers count from 1 and the lists from 0: December is month 12 and sits at
  // index 11.
  return {.title = l10n.pick("我的一天", "My Day"),
          .subtitle = nameAt(names.fullWeekdays, date.weekday() - 1) + ", " +
                      nameAt(names.fullMonths, date.month() - 1) + " " +
                      std::to_string(date.day())};
}

std::optional<std::string> yesterdayNoticeText(std::optional<std::int64_t> count,
                                               const services::AppLocalizations& l10n) {
  // takeYesterdayNotice relies on this test too: it takes the presence of a text as proof of a
  // positive count.
  if (!count || *count <= 0) {
    return std::nullopt;
  }
  const std::string number = std::to_string(*count);
  if (l10n.isChinese()) {
    return "昨天有 " + number + " 个任务未完成";
  }
  // A count of 1 gives "1 uncompleted task" and 2 gives "2 uncompleted tasks"; the Chinese text
  // above has one form for both.
  return "You have " + number + " uncompleted " + (*count == 1 ? "task" : "tasks") +
         " from yesterday";
}

std::optional<std::string> takeYesterdayNotice(state::ProviderContainer& container,
                                               const services::AppLocalizations& l10n) {
  // The text is built before the reset because it needs the count that the reset discards.
  std::optional<std::string> text =
      yesterdayNoticeText(container.read(yesterdayUncompletedCountProvider), l10n);
  if (text) {
    container.notifier(yesterdayUncompletedCountProvider).reset();
  }
  return text;
}

}  // namespace qm::engine
