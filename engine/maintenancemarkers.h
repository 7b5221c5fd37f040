#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/preferencesstore.h"

// The markers by which each start-up maintenance run knows whether it is due, and the day
// arithmetic of the two clean-ups.
namespace qm::engine {

// Integer: epoch milliseconds of the last progress-log clean-up.
inline constexpr std::string_view lastProgressLogCleanupKey = "last_progress_log_cleanup";
// Integer: epoch milliseconds of the last trash clean-up.
inline constexpr std::string_view lastTrashCleanupKey = "last_trash_cleanup";
// Text: the moment of the last yesterday check in ISO-8601 form, with its zone offset when the
// settings have a zone.
inline constexpr std::string_view lastYesterdayTasksCheckDateKey =
    "last_yesterday_tasks_check_date";

inline constexpr std::int64_t millisPerDay = 86'400'000;

// The marker of a clean-up, or none when it was never stored. A value of another type (only a
// change of the store from outside the program makes one) reads as none with a warning, so one
// bad value cannot stop the clean-up for good.
std::optional<std::int64_t> readCleanupMarker(const services::PreferencesStore& store,
                                              std::string_view key);

// Whether a clean-up with the marker under `key` is due at `nowMs`: it never ran, or a full day
// (86,400,000 ms) or more has passed since. A marker after now (the clock was set back) makes
// it due as well; otherwise a clock that was once far ahead would hold the clean-up back until
// that moment came round.
bool isCleanupDue(const services::PreferencesStore& store, std::string_view key,
                  std::int64_t nowMs);

// `nowMs` less `days` days, in epoch milliseconds. When that lies before the earliest 64-bit
// instant, that instant: nothing is older, so nothing is removed. Days below 1 give that
// instant too (callers treat them as "off" before asking).
std::int64_t cleanupCutoff(std::int64_t nowMs, std::int64_t days);

}  // namespace qm::engine
