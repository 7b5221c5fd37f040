#include "pages/common/pickabledates.h"

#include "model/timezones.h"

namespace qm::pages {

const model::DateTime& firstPickableDate() {
  static const model::DateTime first = model::DateTime::local(2020, 1, 1);
  return first;
}

const model::DateTime& lastPickableDate() {
  static const model::DateTime last = model::DateTime::local(2050, 1, 1);
  return last;
}

model::DateTime movedToDay(const std::optional<model::DateTime>& current, int year, int month,
                           int day, std::optional<std::string_view> zone) {
  const date::time_zone* tz = zone && !zone->empty() ? model::tryFindZone(*zone) : nullptr;
  if (!current) {
    return tz ? model::DateTime::zoned(tz, year, month, day)
              : model::DateTime::local(year, month, day);
  }
  // The wall clock of the current date in the item's zone, put on the new day by its fields, not
  // by adding days, so a day of 23 or 25 hours in between does not move it.
  const model::DateTime clock = tz ? current->toZone(tz) : current->toLocal();
  if (tz) {
    return model::DateTime::zoned(tz, year, month, day, clock.hour(), clock.minute(),
                                  clock.second(), clock.millisecond(), clock.microsecond());
  }
  return model::DateTime::local(year, month, day, clock.hour(), clock.minute(), clock.second(),
                                clock.millisecond(), clock.microsecond());
}

model::DateTime atClockTime(const model::DateTime& day, int hour, int minute) {
  if (day.isZoned()) {
    return model::DateTime::zoned(day.zone(), day.year(), day.month(), day.day(), hour, minute);
  }
  return model::DateTime::local(day.year(), day.month(), day.day(), hour, minute);
}

}  // namespace qm::pages
