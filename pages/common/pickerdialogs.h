#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/datetime.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

class DialogPresenter;

// The calendar of the date fields: it starts on the initial date (moved into the range when it
// lies outside) and offers the days from first to last. OK, Enter or a double click picks the
// day shown as chosen; Cancel and Escape pick nothing.
void showDatePicker(DialogPresenter& presenter, const services::AppLocalizations& texts,
                    const model::DateTime& initial, const model::DateTime& first,
                    const model::DateTime& last,
                    std::function<void(int year, int month, int day)> onPicked);

// The clock of the time fields: an hour and a minute wheel starting at the given time. OK picks
// the time on the wheels; Cancel and Escape pick nothing. The title says what the time is for;
// without one it is "Select time".
void showClockPicker(DialogPresenter& presenter, const services::AppLocalizations& texts, int hour,
                     int minute, std::function<void(int hour, int minute)> onPicked,
                     const std::optional<std::string>& title = std::nullopt);

}  // namespace qm::pages
