#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/datelocalenames.h"
#include "model/datetime.h"
#include "services/applocalizations.h"

namespace qm::state {
class ProviderContainer;
}  // namespace qm::state

// The frame of the My Day page without its widgets: choosing a day, the day selector's rows, the
// question before stepping a day, the header texts and the yesterday notice.
namespace qm::engine {

// Choosing a day: the next load of the list scrolls once, then the day pages show `date`.
void chooseDay(state::ProviderContainer& container, const model::DateTime& date);

// The same wall-clock time `days` calendar days away in the zone (local time for none or ""),
// so a day with a DST change is neither skipped nor met twice. Throws model::UnknownZoneError
// for a zone that is not known.
model::DateTime stepCalendarDays(const model::DateTime& date, std::int64_t days,
                                 const std::optional<std::string>& zone);

// Midnight of a day picked in the date picker, in the zone (local time for none or "").
model::DateTime pickedDayStart(int year, int month, int day,
                               const std::optional<std::string>& zone);

struct DaySelectorRow {
  std::string label;
  model::DateTime date;
  // The row's day is the shown day: its label is highlighted and it carries a check mark.
  bool selected = false;
};

// Yesterday, today and tomorrow from `now` (now in the settings' zone), each marked when it is
// the day of `shown`.
std::vector<DaySelectorRow> daySelectorRows(const model::DateTime& now,
                                            const model::DateTime& shown,
                                            const std::optional<std::string>& zone,
                                            const services::AppLocalizations& l10n);

struct DaySelectorTexts {
  std::string heading;
  std::string otherDate;
};
DaySelectorTexts daySelectorTexts(const services::AppLocalizations& l10n);

// The question asked before the page shows another day.
struct ViewDateQuestion {
  std::string title;
  std::string message;
  std::string cancel;
  std::string confirm;
  friend bool operator==(const ViewDateQuestion&, const ViewDateQuestion&) = default;
};
ViewDateQuestion viewDateQuestion(const model::DateTime& date,
                                  const services::AppLocalizations& l10n);

// The two header lines: "My Day" and the day line ("Monday, December 14") for a day, "My Task"
// and "Unscheduled Tasks" for the tasks without a date.
struct DayHeaderTexts {
  std::string title;
  std::string subtitle;
  friend bool operator==(const DayHeaderTexts&, const DayHeaderTexts&) = default;
};
DayHeaderTexts dayHeaderTexts(bool dateIsUnspecified, const model::DateTime& date,
                              const model::DateLocaleNames& names,
                              const services::AppLocalizations& l10n);

// The snackbar text for yesterday's unfinished tasks; none for no count or one of 0 or less.
std::optional<std::string> yesterdayNoticeText(std::optional<std::int64_t> count,
                                               const services::AppLocalizations& l10n);

// Takes the start-up check's count for the notice: a positive count resets the provider and
// gives the text; anything else leaves the provider as it is and gives none.
std::optional<std::string> takeYesterdayNotice(state::ProviderContainer& container,
                                               const services::AppLocalizations& l10n);

}  // namespace qm::engine
