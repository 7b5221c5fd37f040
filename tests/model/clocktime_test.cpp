/*
 * Runs one shared list of clock texts through readClockTime, parseClockTime, clockTimeProblem and
 * resolveAtTime, so that the four keep agreeing on what a clock time is. The kind of each case
 * decides what is expected: a time, a refusal with a message, or neither. A separate test covers
 * looksLikeClockTime, which judges the shape of a text and not its range.
 */
#include "model/clocktime.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/attime.h"
#include "model/datefunctions.h"
#include "tests/support/clocktexts.h"

namespace qm::model {
namespace {

using test::ClockTextCase;

// The date is only a carrier for the three fields, since formatHms takes a whole DateTime.
std::string hms(const ClockTime& t) {
  return formatHms(DateTime::local(2025, 1, 1, t.hour, t.minute, t.second));
}

class ClockTexts : public testing::TestWithParam<ClockTextCase> {};

TEST_P(ClockTexts, ReadAsAClockTimeOrRefusedWithTheMessage) {
  const ClockTextCase& c = GetParam();
  const std::optional<ClockTime> clock = readClockTime(c.text);
  const std::optional<DateTime> parsed = parseClockTime(std::string_view(c.text));
  if (c.kind == ClockTextCase::Kind::clock) {
    ASSERT_TRUE(clock);
    EXPECT_EQ(hms(*clock), c.at);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(formatHms(*parsed), c.at);
    EXPECT_EQ(dateKey(*parsed), "0-01-01") << "never rolled over into another day";
  } else {
    EXPECT_FALSE(clock);
    EXPECT_FALSE(parsed);
  }
  const std::optional<ClockTimeMessage> problem = clockTimeProblem(c.text);
  if (c.kind == ClockTextCase::Kind::refused) {
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->english, test::refusedClockTextEnglish(c.text));
    EXPECT_EQ(problem->chinese, test::refusedClockTextChinese(c.text));
  } else {
    EXPECT_FALSE(problem) << "a clock time that reads, or no clock text at all";
  }
}

TEST_P(ClockTexts, AsAnAtTextFallOnTheDayOrGiveNoTime) {
  const ClockTextCase& c = GetParam();
  const DateTime date = DateTime::local(2025, 3, 5);
  const std::optional<DateTime> at =
      resolveAtTime(date, c.text, &defaultTimeWordTable(), std::nullopt);
  // A text that is no clock text must still resolve here through the default word table, so such a
  // case needs its expected time in the at field too.
  if (c.kind == ClockTextCase::Kind::refused) {
    EXPECT_FALSE(at) << formatHms(at.value_or(emptyDate()));
  } else {
    ASSERT_TRUE(at);
    EXPECT_EQ(dateKey(*at) + " " + formatHms(*at), "2025-03-05 " + c.at);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockTexts, testing::ValuesIn(test::clockTextCases()),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(LooksLikeClockTime, OnlyANumberBeforeAColon) {
  // What follows the colon does not matter, so "7:" and "12:xx" qualify. "-:30" fails because a
  // sign alone is not a number.
  for (const char* text : {"24:00", " -1:00", "+7:30", "7:", "12:xx", "007:1:2:3"}) {
    EXPECT_TRUE(looksLikeClockTime(text)) << text;
  }
  for (const char* text :
       {"12", "sunset+1:30", "sunset + 1:30", "after_8:00", ":30", "-:30", "once", ""}) {
    EXPECT_FALSE(looksLikeClockTime(text)) << text;
  }
}

}  // namespace
}  // namespace qm::model
