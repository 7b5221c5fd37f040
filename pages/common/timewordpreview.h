#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/clocktime.h"
#include "model/datetime.h"

namespace qm::model {
struct SettingsModel;
}

namespace qm::pages {

// What a typed start-time text means today, for the time-word dialog to show under its field.
struct TimeWordPreview {
  enum class Kind {
    // Nothing typed.
    empty,
    // A clock time, a time word or a word with an offset: `at` is when it falls.
    time,
    // "after_" or "before_" a tag: a place in the day without a clock time.
    noClockTime,
    // A time word that does not happen on that day at the place (the sun does not set).
    absentToday,
    // Meant as a clock time ("24:00", "-0:30", "12:30:75") but not one: `problem` says why.
    notAClockTime,
    // None of these forms.
    invalid,
  };
  Kind kind = Kind::empty;
  std::optional<model::DateTime> at{};
  std::optional<model::ClockTimeMessage> problem{};
};

// Reads the text as the plan's start time on the day of `now`, through the model's own reader:
// the sun times of that day and the next are worked out for the settings' latitude and longitude
// in the settings' zone when both are set, else the fixed sample times stand in.
TimeWordPreview previewTimeWord(std::string_view text, const model::SettingsModel& settings,
                                const model::DateTime& now);

}  // namespace qm::pages
