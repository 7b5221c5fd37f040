/*
 * Compares times of day with the date left out, falling back to six in the morning when the
 * settings hold no day start.
 */
#include "services/daystart.h"

#include <array>

namespace qm::services {

model::DateTime defaultDayStartTime() {
  return model::DateTime::local(0, 1, 1, 6, 0, 0);
}

int compareClockTime(const model::DateTime& a, const model::DateTime& b) {
  const std::array<int, 5> left{a.hour(), a.minute(), a.second(), a.millisecond(), a.microsecond()};
  const std::array<int, 5> right{b.hour(), b.minute(), b.second(), b.millisecond(),
                                 b.microsecond()};
  // The first differing part decides, largest unit first: 06:30 against 06:05 gives 25, so only
  // the sign carries meaning.
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i]) {
      return left[i] - right[i];
    }
  }
  return 0;
}

bool isAfterDayStart(const model::SettingsModel& settings, const model::DateTime& time) {
  const model::DateTime start = settings.dayStartTime.value_or(defaultDayStartTime());
  return compareClockTime(time, start) > 0;
}

}  // namespace qm::services
