#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qm::model {

// A signed 64-bit count of microseconds.
using Duration = std::chrono::microseconds;

// What the free-text readers give at most: "25h" and "2 days" both read as 24 hours.
inline constexpr Duration kDurationTextCap = std::chrono::hours(24);

// Longer texts are not durations. Duration texts are typed or pasted by hand, so this refuses a
// pasted page of text before any scanning.
inline constexpr std::size_t kMaxDurationTextLength = 256;

// The written form: optional "-", whole hours (any number), ":", two-digit minutes, ":",
// two-digit seconds, ".", six digits of microseconds ("1:30:00.000000", "-0:01:30.000000").
std::string formatDuration(Duration value);

// The reader of "time_taken": JSON null gives none; a JSON integer is that many seconds, without
// a cap (none when it does not fit 64-bit microseconds); a text starting with "P" is tried as ISO
// 8601 first; any other text goes to parseDurationText; any other value (a real number, a list,
// a map, a boolean) gives none. Throws FormatException "Invalid double" from the natural reader.
std::optional<Duration> durationFromJson(const nlohmann::ordered_json& value);

// The first "PT" in the text followed by optional digit groups ending in "H", "M" and "S", in
// that order (upper case; text around it is ignored; no cap). Throws FormatException
// "Invalid ISO 8601 duration: <text>" when there is no "PT", and "ISO 8601 duration out of range:
// <text>" when the value does not fit.
Duration parseIsoDuration(std::string_view text);

// The written form (digits ":" digits ":" digits "." fraction, optionally after "-") reads back
// exactly, without a cap; the fraction is a decimal fraction of a second. Any other text goes
// through parseNaturalDuration: a positive result is rounded to whole seconds (halves away from
// zero) and capped at 24 hours. Everything else gives none; "Invalid double" passes through.
std::optional<Duration> parseDurationText(std::string_view text);

// Natural-language durations in seconds, signed: unit lists ("1h 30m", "1w, 2d", "1.5 hours"),
// "M:S", "[Nw] [Nd] H:M:S", "D:H:M:S" and ":S" (each clock form with an optional seconds
// fraction). Units ignore case. None for anything else; throws FormatException "Invalid double"
// for a number such as "1.2.3". The result is finite but may exceed what a Duration holds.
std::optional<double> parseNaturalDuration(std::string_view text);

// The whole text reads as a 64-bit integer (white space around it and one leading sign allowed).
bool isIntegerText(std::string_view text);

}  // namespace qm::model
