/*
 * Checks that timeWordTables gives the sun times of a place for the current day and the next, and
 * a default table when the settings hold no usable place. Each test passes its own instant as now.
 * The expected times at a place come from infer::sunTimes, so what is tested there is the choice
 * of day, zone and events, not the astronomy.
 */
#include "engine/timewordtables.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "infer/suntimes.h"
#include "model/attime.h"
#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"

namespace qm::engine {
namespace {

// The coordinates are separate optionals so that a test can set one without the other.
model::SettingsModel settingsAt(std::string zone, std::optional<double> latitude,
                                std::optional<double> longitude) {
  model::SettingsModel settings;
  settings.timezone = std::move(zone);
  settings.latitude = latitude;
  settings.longitude = longitude;
  return settings;
}

TEST(TimeWordTables, WithoutAUsablePlaceTheSampleTimesStandIn) {
  const auto now = model::DateTime::utc(2024, 6, 1, 4, 0);
  EXPECT_EQ(timeWordTables(settingsAt("Asia/Shanghai", std::nullopt, std::nullopt), now),
            model::defaultTimeWordTable());
  EXPECT_EQ(timeWordTables(settingsAt("Asia/Shanghai", 31.23, std::nullopt), now),
            model::defaultTimeWordTable())
      << "a latitude without a longitude";
  EXPECT_EQ(timeWordTables(settingsAt("Asia/Shanghai", 95.0, 121.47), now),
            model::defaultTimeWordTable())
      << "a latitude beyond the pole";
}

TEST(TimeWordTables, AtAPlaceTheyAreTheSunTimesOfTheZonesDayAndTheNext) {
  // 20:00 UTC on 1 June is already 2 June in Shanghai.
  const auto now = model::DateTime::utc(2024, 6, 1, 20, 0);
  const infer::GeoLocation place{31.23, 121.47};
  const auto* zone = model::findZone("Asia/Shanghai");
  // The dates are those of the zone, not of UTC: 20:00 plus eight hours is 04:00 on 2 June, so
  // today is the 2nd and tomorrow the 3rd.
  const infer::SunTimes today = infer::sunTimes(infer::CivilDate{2024, 6, 2}, place, zone);
  const infer::SunTimes tomorrow = infer::sunTimes(infer::CivilDate{2024, 6, 3}, place, zone);

  const model::Json tables = timeWordTables(settingsAt("Asia/Shanghai", 31.23, 121.47), now);

  // The two fallbacks differ on purpose: an absent key reads as empty text and an absent sun time
  // as none, so an event missing on both sides fails instead of matching.
  EXPECT_EQ(tables.value("dawn", ""), today.dawn.value_or("none"));
  EXPECT_EQ(tables.value("sunset", ""), today.sunset.value_or("none"));
  EXPECT_EQ(tables.value("tomorrow_sunrise", ""), tomorrow.sunrise.value_or("none"));
  EXPECT_EQ(tables.value("tomorrow_dusk", ""), tomorrow.dusk.value_or("none"));
  EXPECT_EQ(tables.size(), 8U) << tables.dump() << ": only the two days' four events";
  EXPECT_NE(tables, model::defaultTimeWordTable());
}

TEST(TimeWordTables, LeaveOutAnEventTheSunSkipsThatDay) {
  // Midsummer near the pole: the sun neither sets nor rises, and there is no dusk or dawn.
  const model::Json tables = timeWordTables(settingsAt("Europe/Oslo", 78.22, 15.65),
                                            model::DateTime::utc(2024, 6, 21, 10, 0));
  // An event that does not happen has no key at all, rather than an empty or null value.
  EXPECT_FALSE(tables.contains("sunset")) << tables.dump();
  EXPECT_FALSE(tables.contains("tomorrow_sunrise")) << tables.dump();
}

}  // namespace
}  // namespace qm::engine
