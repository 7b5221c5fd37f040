#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/datetime.h"

namespace qm::model {

// The system-wide "no date": UTC, year 0, 1 January, 00:00:00. Compare by equality.
const DateTime& emptyDate();
bool isEmptyDate(const DateTime& value);

// The key of a day: unpadded year, two-digit month and day joined by "-" ("2025-03-01",
// "0-01-01"), from the value's own fields.
std::string dateKey(const DateTime& value);

// "YYYY", "YYYY-M" or "YYYY-M-D" (year 1000 to 9999; 29 February is allowed in every year and
// rolls over to 1 March in a common one). Missing month and day, and the clock fields, come from
// the current local time. Gives a local date-time, or none for anything else.
std::optional<DateTime> parsePartialDate(std::optional<std::string_view> text);

// A clock text as readClockTime reads it, as a local time on year 0, 1 January; none for what
// that reader refuses ("12:60" is none, never 13:00).
std::optional<DateTime> parseClockTime(std::optional<std::string_view> text);

std::string formatHms(const DateTime& value);
std::string formatHm(const DateTime& value);

// Now as a zoned value in the named zone, or as a local value for none or the empty name.
DateTime nowInZone(std::optional<std::string_view> zoneName);

// Compares the two values' own year, month and day, without converting zones.
bool isSameDay(const DateTime& a, const DateTime& b);

// White space around the digits and one leading sign are allowed; nothing else.
std::optional<std::int64_t> parseLenientInt(std::string_view text);

}  // namespace qm::model
