#include "model/scheduleparts.h"

#include <exception>

#include "model/clocktime.h"
#include "model/logger.h"
#include "model/partialdatetime.h"
#include "model/timezones.h"

namespace qm::model {

namespace {

ScheduleParts partsOf(const PartialDateTime& value, std::optional<std::string> timezone) {
  return ScheduleParts{
      .date = value.date(), .startTime = value.time(), .timezone = std::move(timezone)};
}

// The date and time texts. The program writes local_time with formatHms; anything else came
// from outside and reads as no start time, never as a time rolled over from one nobody wrote.
PartialDateTime fromTexts(std::optional<std::string_view> localDate,
                          std::optional<std::string_view> localTime,
                          std::optional<std::string> timezone) {
  if (localTime && !localTime->empty() && !readClockTime(*localTime)) {
    logWarning("Task schedule has an unreadable local_time (" +
               refusedClockTimeMessage(*localTime).english + "); reading it as no start time");
  }
  return PartialDateTime::parse(localDate, localTime, std::move(timezone));
}

}  // namespace

ScheduleParts readScheduleParts(std::string_view timeType, std::optional<std::string> timezone,
                                std::int64_t startAtUtc, std::optional<std::string_view> localDate,
                                std::optional<std::string_view> localTime) {
  if (timezone && timezone->empty()) {
    timezone.reset();
  }
  if (timezone && tryFindZone(*timezone) == nullptr) {
    logWarning("Task schedule names an unknown time zone \"" + *timezone +
               "\"; reading it as floating");
    return partsOf(fromTexts(localDate, localTime, std::nullopt), std::nullopt);
  }
  if (timeType == "absolute" && timezone) {
    if (startAtUtc != 0) {
      try {
        return partsOf(PartialDateTime::fromEpochMs(startAtUtc, timezone), timezone);
      } catch (const std::exception& e) {
        // An instant outside the calendar's range: the texts still say where the task lies.
        logWarning(std::string("Task schedule has an unreadable start instant (") + e.what() +
                   "); reading its date and time texts");
      }
    }
    return partsOf(fromTexts(localDate, localTime, timezone), timezone);
  }
  // A floating row keeps its zone text (none for every floating row the program writes), but
  // its fields are read in local time.
  return partsOf(fromTexts(localDate, localTime, std::nullopt), timezone);
}

}  // namespace qm::model
