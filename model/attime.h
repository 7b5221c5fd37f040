#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/datetime.h"
#include "model/jsonread.h"

namespace qm::model {

// The named times used where no server answer is at hand (plan validation, the time-word
// dialog): dawn, sunrise, sunset and dusk, and the same four for "tomorrow_", as "HH:MM".
const Json& defaultTimeWordTable();

// A clock text ("H:M" or "H:M:S", read by readClockTime: out-of-range parts give none) placed
// on the date's own year, month and day; zoned in the zone when one is given (an empty name is
// none), else local.
std::optional<DateTime> timeOnDate(const DateTime& date, std::string_view clockText,
                                   std::optional<std::string_view> zone);

// "NAME+DURATION" / "NAME-DURATION": the table's time for NAME (a day later for "tomorrow_",
// earlier for "yesterday_"), moved by the duration's whole seconds. An unreadable or zero
// duration leaves the time as it is; any other shape gives none.
std::optional<DateTime> resolveNamedTimeWithOffset(std::string_view at, const DateTime& date,
                                                   const Json& tables,
                                                   std::optional<std::string_view> zone);

// The start of a plan's task on a date from its "at" text: "once", a clock text, a table name,
// or a name with an offset. tables is a JSON object of names to clock texts, or nullptr. None
// when the text gives no time ("after_TAG" and anything unreadable). Never throws for any text.
std::optional<DateTime> resolveAtTime(const DateTime& date, const std::optional<std::string>& at,
                                      const Json* tables, std::optional<std::string_view> zone);

}  // namespace qm::model
