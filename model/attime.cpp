/*
 * Resolves a time text to a date-time on a given day, in a named zone or, without one, in local
 * time. resolveAtTime tries the word "once", then a clock time, then a table name with a signed
 * offset, then a bare table name. Each of the later forms ends in a clock text that timeOnDate
 * reads and onDate places on the day. Text that cannot be read gives no value instead of an
 * exception.
 */
#include "model/attime.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "model/clocktime.h"
#include "model/datefunctions.h"
#include "model/duration.h"
#include "model/errors.h"
#include "model/textmatch.h"
#include "model/timezones.h"

namespace qm::model {
namespace {

// An empty zone text counts as no zone, so callers test this before dereferencing.
bool hasZone(std::optional<std::string_view> zone) {
  return zone && !zone->empty();
}

// Takes only the calendar date from `day`; its own time of day is ignored.
DateTime onDate(const DateTime& day, int hour, int minute, int second,
                std::optional<std::string_view> zone) {
  if (hasZone(zone)) {
    return DateTime::zoned(findZone(*zone), day.year(), day.month(), day.day(), hour, minute,
                           second);
  }
  return DateTime::local(day.year(), day.month(), day.day(), hour, minute, second);
}

// An entry that is not a string is treated like a missing one. The pointer refers into `tables`
// and must not outlive it.
const Json* tableText(const Json& tables, std::string_view name) {
  if (!tables.is_object()) {
    return nullptr;
  }
  const auto it = tables.find(name);
  return it != tables.end() && it->is_string() ? &*it : nullptr;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

const Json& defaultTimeWordTable() {
  static const Json table = [] {
    Json t = Json::object();
    t["dawn"] = "06:44";
    t["sunrise"] = "07:10";
    t["sunset"] = "18:08";
    t["dusk"] = "18:35";
    t["tomorrow_dawn"] = "06:44";
    t["tomorrow_sunrise"] = "07:10";
    t["tomorrow_sunset"] = "18:08";
    t["tomorrow_dusk"] = "18:35";
    return t;
  }();
  return table;
}

std::optional<DateTime> timeOnDate(const DateTime& date, std::string_view clockText,
                                   std::optional<std::string_view> zone) {
  const auto clock = readClockTime(clockText);
  if (!clock) {
    return std::nullopt;
  }
  return onDate(date, clock->hour, clock->minute, clock->second, zone);
}

std::optional<DateTime> resolveNamedTimeWithOffset(std::string_view at, const DateTime& date,
                                                   const Json& tables,
                                                   std::optional<std::string_view> zone) {
  // Exactly one sign is accepted, so "sunset+1h-5m" gives no time.
  const std::size_t sign = at.find_first_of("+-");
  if (sign == std::string_view::npos ||
      at.find_first_of("+-", sign + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view name = trimAsciiSpace(at.substr(0, sign));
  const std::string_view offset = trimAsciiSpace(at.substr(sign + 1));
  if (name.empty() || offset.empty()) {
    return std::nullopt;
  }
  const Json* clockText = tableText(tables, name);
  if (!clockText) {
    return std::nullopt;
  }
  const auto time = timeOnDate(date, clockText->get_ref<const std::string&>(), zone);
  if (!time) {
    return std::nullopt;
  }
  // The table holds clock times without a day, so the name's prefix supplies it: with the default
  // table, "tomorrow_dawn" plus an offset on 31 March starts from 06:44 on 1 April.
  const std::int64_t dayShift =
      startsWith(name, "tomorrow_") ? 1 : (startsWith(name, "yesterday_") ? -1 : 0);
  const DateTime day = date.plusDays(dayShift);
  // Built anew on the shifted day from hour and minute only, so a table text's seconds are
  // dropped.
  const DateTime base = onDate(day, time->hour(), time->minute(), 0, zone);
  std::optional<double> seconds;
  try {
    seconds = parseNaturalDuration(offset);
  } catch (const FormatException&) {
    // A malformed number ("1.2.3h") makes the whole text unreadable, never a failure of the
    // caller: one bad plan must not stop a day's generation.
    return std::nullopt;
  }
  // An offset that yields no value leaves the named time unshifted, unlike a malformed number,
  // which gives no time.
  if (!seconds || *seconds == 0) {
    return base;
  }
  // Fractions of a second are cut off before the sign is applied, so 90.7 shifts by 90 either way.
  const double whole = std::trunc(*seconds);
  // Beyond about 270,000 years no date-time exists; such an offset gives no time.
  if (!std::isfinite(whole) || std::fabs(whole) > 8.0e12) {
    return std::nullopt;
  }
  // The limit above keeps this product within 8.0e18, below the 64-bit maximum of about 9.22e18,
  // so neither it nor its negation overflows.
  const auto micros = static_cast<std::int64_t>(whole) * 1'000'000;
  try {
    return base.plusMicros(at[sign] == '-' ? -micros : micros);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

std::optional<DateTime> resolveAtTime(const DateTime& date, const std::optional<std::string>& at,
                                      const Json* tables, std::optional<std::string_view> zone) {
  if (!at) {
    return std::nullopt;
  }
  try {
    if (*at == "once") {
      // Without a zone "once" gives emptyDate(); with one it takes the zone's current hour and
      // minute, on the given date.
      if (!hasZone(zone)) {
        return emptyDate();
      }
      const DateTime now = nowInZone(zone);
      return onDate(date, now.hour(), now.minute(), 0, zone);
    }
    if (auto onClock = timeOnDate(date, *at, zone)) {
      return onClock;
    }
    if (!tables) {
      return std::nullopt;
    }
    // A text with a sign is never looked up whole, so a table key containing "-" cannot be reached
    // from here.
    if (at->find_first_of("+-") != std::string::npos) {
      return resolveNamedTimeWithOffset(*at, date, *tables, zone);
    }
    if (const Json* clockText = tableText(*tables, *at)) {
      return timeOnDate(date, clockText->get_ref<const std::string&>(), zone);
    }
    return std::nullopt;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  } catch (const UnknownZoneError&) {
    // A plan stored with a zone this machine's zone data lacks gives no time, like an unreadable
    // text: the rest of the day is still generated.
    return std::nullopt;
  }
}

}  // namespace qm::model
