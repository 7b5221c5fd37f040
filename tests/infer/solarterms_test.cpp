/*
 * Checks the instants and dates of the 24 solar terms, and the sun position functions beneath
 * them, against an independent ephemeris and known values. The same fixture is used in two
 * directions: from year and index to an instant and a date, and from a day to its term or to none.
 * Instants are compared in UTC with a tolerance, but dates belong to UTC+8 and must match exactly.
 * The other tests fix the index order, which begins at 立春, and the behaviour at the ends of the
 * supported years.
 */
#include "infer/solarterms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "infer/sunposition.h"

namespace qm::infer {
namespace {

struct TermFixture {
  int year;
  int index;
  std::int64_t seconds;
  int yyyymmdd;
};

// Made once with PyEphem (Debian's python3-ephem) by fixtures/make_fixtures.py terms; the tests
// only read it.
constexpr TermFixture kTerms[] = {
#include "tests/infer/fixtures/solarterms.inc"
};

// Splits the packed date by division: 20240621 / 10000 is 2024, 20240621 / 100 % 100 is 6, and
// 20240621 % 100 is 21.
CivilDate dateOf(int yyyymmdd) {
  return {yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100};
}

TEST(SolarTerms, InstantsAndDatesFrom2000To2100MatchAnIndependentEphemeris) {
  // 101 years of 24 terms, so a shortened fixture cannot pass unnoticed.
  ASSERT_EQ(std::size(kTerms), 101U * 24U);
  for (const TermFixture& t : kTerms) {
    const auto micros = solarTermMicros(t.year, t.index);
    ASSERT_TRUE(micros.has_value());
    // The two differ in the truncation of the series and, for the future, in the forecast of
    // Delta-T (half a minute by 2100); a minute bounds both with room.
    EXPECT_LE(std::llabs(*micros / 1'000'000 - t.seconds), 60) << t.year << " " << t.index;
    EXPECT_EQ(solarTermDate(t.year, t.index), dateOf(t.yyyymmdd)) << t.year << " " << t.index;
  }
}

TEST(SolarTerms, EveryDayFrom2000To2100HasTheTermOfTheFixtureOrNone) {
  // Keyed by day so that the loop can also check the days between terms, where an empty result is
  // expected.
  std::map<std::int64_t, int> expected;
  for (const TermFixture& t : kTerms) {
    expected[daysFromCivil(dateOf(t.yyyymmdd))] = t.index;
  }
  for (std::int64_t days = daysFromCivil(2000, 1, 1); days <= daysFromCivil(2100, 12, 31); ++days) {
    const auto it = expected.find(days);
    const std::optional<int> term = it == expected.end() ? std::nullopt : std::optional(it->second);
    ASSERT_EQ(solarTermOnDays(days), term) << days;
  }
}

TEST(SolarTerms, KnownTermsAreOnTheirDays) {
  // Equinoxes and solstices of 2024 in UTC: 03-20 03:06, 06-20 20:51, 09-22 12:44, 12-21 09:20.
  const std::int64_t minute = 60'000'000;
  // Microsecond counts of this size, about 1.7e15, lie below 2^53, so the conversion to double
  // loses nothing.
  EXPECT_NEAR(static_cast<double>(*solarTermMicros(2024, 3)),
              static_cast<double>(1'710'903'960 * 1'000'000LL), minute);
  EXPECT_NEAR(static_cast<double>(*solarTermMicros(2024, 9)),
              static_cast<double>(1'718'916'660 * 1'000'000LL), minute);
  EXPECT_NEAR(static_cast<double>(*solarTermMicros(2024, 15)),
              static_cast<double>(1'727'009'040 * 1'000'000LL), minute);
  EXPECT_NEAR(static_cast<double>(*solarTermMicros(2024, 21)),
              static_cast<double>(1'734'772'800 * 1'000'000LL), minute);
  // 夏至 2024 is 06-21 in UTC+8 although 06-20 in UTC.
  EXPECT_EQ(solarTermDate(2024, 9), (CivilDate{2024, 6, 21}));
  // The lookup by day must use the same UTC+8 date: 20:51 UTC on the 20th is 04:51 on the 21st.
  EXPECT_EQ(solarTermOn({2024, 6, 21}), 9);
  EXPECT_EQ(solarTermOn({2024, 6, 20}), std::nullopt);
  // 小寒 and 大寒 are the January terms of the same Gregorian year.
  EXPECT_EQ(solarTermDate(2026, 22), (CivilDate{2026, 1, 5}));
  EXPECT_EQ(solarTermDate(2026, 23), (CivilDate{2026, 1, 20}));
  // Index 0 comes after 22 and 23 within a Gregorian year, so a higher index does not mean a later
  // date.
  EXPECT_EQ(solarTermDate(2026, 0), (CivilDate{2026, 2, 4}));
}

// Longitudes start at 315 and grow by 15 per index, wrapping at 360: index 3 gives 315 + 45 = 360,
// which is 0, and index 21 gives 630 - 360 = 270.
TEST(SolarTerms, NamesAndLongitudesFollowTheYearFromLichun) {
  EXPECT_EQ(solarTermName(0), "立春");
  EXPECT_EQ(solarTermLongitude(0), 315);
  EXPECT_EQ(solarTermName(1), "雨水");
  EXPECT_EQ(solarTermLongitude(1), 330);
  EXPECT_EQ(solarTermName(3), "春分");
  EXPECT_EQ(solarTermLongitude(3), 0);
  EXPECT_EQ(solarTermName(21), "冬至");
  EXPECT_EQ(solarTermLongitude(21), 270);
  EXPECT_EQ(solarTermName(23), "大寒");
  EXPECT_EQ(solarTermLongitude(23), 300);
  for (int i = 0; i < kSolarTermCount; ++i) {
    EXPECT_EQ(solarTermIndex(solarTermName(i)), i);
  }
  // The first character of 冬至 alone is not enough; a name has to match in full.
  EXPECT_EQ(solarTermIndex("冬"), std::nullopt);
  EXPECT_EQ(solarTermIndex(""), std::nullopt);
  EXPECT_THROW(solarTermName(24), std::out_of_range);
  EXPECT_THROW(solarTermLongitude(-1), std::out_of_range);
}

TEST(SolarTerms, YearsAndIndexesOutsideTheRangeHaveNoTerm) {
  EXPECT_EQ(solarTermMicros(kSolarTermFirstYear - 1, 0), std::nullopt);
  EXPECT_EQ(solarTermMicros(kSolarTermLastYear + 1, 0), std::nullopt);
  EXPECT_EQ(solarTermMicros(2026, 24), std::nullopt);
  EXPECT_EQ(solarTermMicros(2026, -1), std::nullopt);
  EXPECT_EQ(solarTermDate(2026, 24), std::nullopt);
  EXPECT_EQ(solarTermOn({999, 12, 22}), std::nullopt);
  // A date that does not exist must give no term instead of rolling over into March.
  EXPECT_EQ(solarTermOn({2026, 2, 30}), std::nullopt);
  EXPECT_EQ(solarTermOnDays(INT64_MAX), std::nullopt);
  // Index 22 is the first term of a Gregorian year and index 21 the last, so these two calls touch
  // the outermost terms of the range.
  EXPECT_TRUE(solarTermDate(kSolarTermFirstYear, 22).has_value());
  EXPECT_TRUE(solarTermDate(kSolarTermLastYear, 21).has_value());
}

TEST(SolarTerms, EachTermFallsInItsOwnYearAtBothEndsOfTheRange) {
  for (const int year : {kSolarTermFirstYear, 1900, kSolarTermLastYear}) {
    int found = 0;
    for (std::int64_t days = daysFromCivil(year, 1, 1); days <= daysFromCivil(year, 12, 31);
         ++days) {
      if (const auto term = solarTermOnDays(days)) {
        // A term has one date per year, so days that pass this check belong to different terms,
        // and a count of 24 means that none is missing.
        EXPECT_EQ(solarTermDate(year, *term), civilFromDays(days));
        ++found;
      }
    }
    EXPECT_EQ(found, kSolarTermCount) << year;
  }
}

TEST(SunPosition, DeltaTAndJulianDaysAgreeWithPublishedValues) {
  EXPECT_NEAR(deltaTSeconds(2000.0), 63.86, 0.01);
  EXPECT_NEAR(deltaTSeconds(1900.0), -2.79, 0.01);
  // Julian days begin at noon, so midnight at the Unix epoch falls on a half.
  EXPECT_NEAR(julianDayFromMicros(0), 2'440'587.5, 1e-9);
  EXPECT_NEAR(julianDayFromMicros(946'728'000'000'000), 2'451'545.0, 1e-9);  // J2000
  EXPECT_EQ(microsFromJulianDay(2'451'545.0), 946'728'000'000'000);
  // Near 2.44 million a double can step by only about 40 microseconds of a day, so the round trip
  // cannot be exact.
  EXPECT_NEAR(static_cast<double>(microsFromJulianDay(julianDayFromMicros(-1'000))), -1'000, 100);
  EXPECT_THROW(microsFromJulianDay(1'721'059.0), std::out_of_range);
  // Comparisons with NaN are false, so a range check that merely looks for values too small or too
  // large would let it through.
  EXPECT_THROW(microsFromJulianDay(std::nan("")), std::out_of_range);
  // 1992-10-13 0h TT: PyEphem gives the apparent longitude as 199°54'21.64".
  EXPECT_NEAR(apparentSolarLongitude(2'448'908.5), 199.0 + 54.0 / 60 + 21.64 / 3600, 0.5 / 3600);
}

}  // namespace
}  // namespace qm::infer
