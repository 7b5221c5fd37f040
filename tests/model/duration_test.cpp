/*
 * Checks the readers and the writer for durations: free text, ISO 8601 text, the exact written
 * form, and the JSON reader that chooses among them by the shape of its input. Free text read into
 * a Duration is rounded to whole seconds and capped at 24 hours, while JSON integers, ISO texts
 * and the written form keep their full value. Failure is reported in two ways, an empty optional
 * for input that does not match and a FormatException for some malformed texts, and the tests pin
 * down which one applies where. The written form must read back unchanged, which ties
 * formatDuration to durationFromJson.
 */
#include "model/duration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/errors.h"

namespace qm::model {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Comparing texts makes a failure readable, and no difference is lost, because formatDuration
// writes down to the single microsecond.
std::string printable(const std::optional<Duration>& value) {
  return value ? formatDuration(*value) : std::string("none");
}

// ---- durationFromJson: every reading path through one table -------------------------------

struct JsonCase {
  const char* name;
  Json input;
  std::optional<Duration> expected;
};

// The case name alone does not show the JSON type, so the dumped input is printed with it: a
// quoted "90" and a bare 90 take different paths.
void PrintTo(const JsonCase& c, std::ostream* out) {
  *out << c.name << " " << c.input.dump();
}

class DurationFromJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(DurationFromJson, ReadsTheExpectedDuration) {
  const JsonCase& c = GetParam();
  EXPECT_EQ(printable(durationFromJson(c.input)), printable(c.expected));
}

// The fraction separates the written form from free text: "30:00:00.000000" stays 30 hours, but
// "25:00:00" is capped at 24. An integer must fit 64 bits once it is in microseconds:
// 9,300,000,000,000 seconds would be 9.3e18, above the limit of about 9.22e18. 2562047789 hours is
// one hour more than the largest whole number of hours that fits. An integer too long for 64 bits
// is parsed by the JSON library as a real number, and real numbers are not read.
const JsonCase kJsonCases[] = {
    // JSON integers are seconds, of any sign and size, without a cap.
    {"IntegerIsSeconds", Json(3600), hours(1)},
    {"NegativeIntegerIsNegativeSeconds", Json(-5), seconds(-5)},
    {"LargeIntegerIsNotCapped", Json(100000), seconds(100000)},
    {"RealNumberIsNone", Json(1.5), std::nullopt},
    {"WholeRealNumberIsNone", Json(3600.0), std::nullopt},
    {"NullIsNone", Json(nullptr), std::nullopt},
    {"BooleanIsNone", Json(true), std::nullopt},
    {"ListIsNone", Json::array({1}), std::nullopt},
    {"MapIsNone", Json::object(), std::nullopt},
    // Integers whose microseconds do not fit 64 bits are refused instead of wrapping.
    {"IntegerBeyondMicrosecondRangeIsNone", Json(std::int64_t{9'300'000'000'000}), std::nullopt},
    {"MostNegativeIntegerIsNone", Json(std::numeric_limits<std::int64_t>::min()), std::nullopt},
    {"UnsignedBeyondSignedRangeIsNone", Json(std::numeric_limits<std::uint64_t>::max()),
     std::nullopt},
    {"IntegerTextAboveUnsignedRangeIsNone", Json::parse("123456789012345678901234567890"),
     std::nullopt},
    // ISO 8601.
    {"IsoHoursAndMinutes", Json("PT1H30M"), minutes(90)},
    {"IsoIsNotCapped", Json("PT25H"), hours(25)},
    {"IsoSeconds", Json("PT45S"), seconds(45)},
    {"IsoDaysAreNotRead", Json("P1D"), std::nullopt},
    {"IsoDaysBeforeTimeAreNotRead", Json("P1DT2H"), std::nullopt},
    {"IsoFractionGivesZero", Json("PT1.5H"), Duration(0)},
    {"IsoBareDesignatorGivesZero", Json("PT"), Duration(0)},
    {"IsoOutOfRangeIsNone", Json("PT99999999999999999999H"), std::nullopt},
    {"IsoHoursBeyondMicrosecondRangeIsNone", Json("PT9999999999H"), std::nullopt},
    // The written form reads back exactly: sign, fraction and hours of 24 and more.
    {"WrittenForm", Json("1:30:00.000000"), minutes(90)},
    {"WrittenFormFraction", Json("0:00:01.500000"), milliseconds(1500)},
    {"WrittenFormShortFractionIsDecimal", Json("0:00:01.5"), milliseconds(1500)},
    {"WrittenFormFractionBeyondMicrosecondsIsCut", Json("0:00:00.0000019"), microseconds(1)},
    {"WrittenFormAboveADayIsNotCapped", Json("30:00:00.000000"), hours(30)},
    {"WrittenFormNegative", Json("-0:01:30.000000"), seconds(-90)},
    {"WrittenFormOutOfRangeIsNone", Json("99999999999999999999:00:00.000000"), std::nullopt},
    {"WrittenFormBeyondMicrosecondRangeIsNone", Json("2562047789:00:00.000000"), std::nullopt},
    // Free text: rounded to whole seconds and capped at 24 hours.
    {"UnitList", Json("1h 30m"), minutes(90)},
    {"UnitListWithComma", Json("1h, 30m"), minutes(90)},
    {"UpperCaseUnits", Json("1H 30M"), minutes(90)},
    {"FractionalHours", Json("1.5h"), minutes(90)},
    {"FractionBelowHalfRoundsDown", Json("10.4s"), seconds(10)},
    {"HalfRoundsAwayFromZero", Json("10.5s"), seconds(11)},
    {"HoursAboveADayAreCapped", Json("25h"), hours(24)},
    {"DaysAreCapped", Json("2 days"), hours(24)},
    {"WeekIsCapped", Json("1w"), hours(24)},
    {"HugeWeeksAreCapped", Json("99999999999999999999999w"), hours(24)},
    {"ClockWithoutFraction", Json("1:30:00"), minutes(90)},
    {"ClockWithoutFractionAboveADayIsCapped", Json("25:00:00"), hours(24)},
    {"MinutesClock", Json("1:30"), seconds(90)},
    {"ZeroIsNone", Json("0h"), std::nullopt},
    {"NegativeFreeTextIsNone", Json("-30m"), std::nullopt},
    {"NumberWithoutUnitIsNone", Json("90"), std::nullopt},
    {"TrailingNumberWithoutUnitIsNone", Json("1h30"), std::nullopt},
    {"UnitsOutOfOrderAreNone", Json("30m 1h"), std::nullopt},
    {"WordsBetweenUnitsAreNone", Json("1 hour and 30 minutes"), std::nullopt},
    {"EmptyTextIsNone", Json(""), std::nullopt},
    {"SpacesOnlyAreNone", Json("   "), std::nullopt},
    {"WordIsNone", Json("abc"), std::nullopt},
    {"TextStartingWithPButNotIsoIsNone", Json("Pancakes"), std::nullopt},
};

// GoogleTest builds the test names from these strings, so each must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DurationFromJson, ::testing::ValuesIn(kJsonCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// ---- parseNaturalDuration -----------------------------------------------------------------

struct NaturalCase {
  const char* input;
  // Signed seconds before any rounding or cap, so fractions and values above a day are kept here.
  std::optional<double> seconds;
};

TEST(ParseNaturalDuration, ReadsEveryFormInSignedSeconds) {
  // Units must run from large to small, each at most once, with at most one comma between them.
  // Clock groups are read from the right as seconds, minutes, hours and days: "1:02:03:04" is
  // 86400 + 7200 + 180 + 4 = 93784. A clock may follow weeks and days, so "1w, 1d, 0:00:01" is
  // 604800 + 86400 + 1. White space before the text is skipped, even a line break, but a line
  // break after it is refused.
  const NaturalCase cases[] = {
      {"1h 30m", 5400},
      {"1h, 30m", 5400},
      {"1h30m", 5400},
      {"1w/2d", 777600},
      {"1h,", 3600},
      {"2 days", 172800},
      {"2 weeks 1 second", 1209601},
      {"5 MINUTES", 300},
      {"1.5h", 5400},
      {"1.5h 30s", 5430},
      {"1 min 30.5 s", 90.5},
      {"1:30", 90},
      {"1:30.5", 90.5},
      {"1:02:03", 3723},
      {"1d 1:00:00", 90000},
      {"1w, 1d, 0:00:01", 691201},
      {"1:02:03:04", 93784},
      {":45", 45},
      {":07.25", 7.25},
      {"1w 1d", 691200},
      {"-5m", -300},
      {" - 5m ", -300},
      {"+5m", 300},
      {"|5m", 300},
      {"\xE3\x80\x80"
       "1h",
       3600},  // after an ideographic space
      {"\n1h", 3600},
      {"90", std::nullopt},
      {"1h30", std::nullopt},
      {"30m 1h", std::nullopt},
      {"1h 2h", std::nullopt},
      {"1h,,30m", std::nullopt},
      {"1s, 2m", std::nullopt},
      {"1s,", std::nullopt},
      {"1h\n", std::nullopt},
      {"1h\n30m", std::nullopt},
      {"1:30.", std::nullopt},
      {"1 month", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto result = parseNaturalDuration(c.input);
    // This has to be a fatal check, because the value is read below and an empty optional has
    // none.
    ASSERT_EQ(result.has_value(), c.seconds.has_value());
    if (c.seconds) {
      EXPECT_DOUBLE_EQ(*result, *c.seconds);
    }
  }
}

TEST(ParseNaturalDuration, KeepsWholeSecondsExactBeyondDoublePrecisionOfTheirParts) {
  // Integer fields are summed exactly before the one conversion to a real number; a field that
  // does not fit 64 bits is read as a real number instead of wrapping.
  EXPECT_DOUBLE_EQ(*parseNaturalDuration("9223372036854775807w"), 9223372036854775807.0 * 604800);
  // Twenty nines do not fit 64 bits, and the nearest real number is 1e20, which is then multiplied
  // by the 86400 seconds of a day.
  EXPECT_DOUBLE_EQ(*parseNaturalDuration("99999999999999999999d"), 1e20 * 86400);
}

TEST(ParseNaturalDuration, FailsWithInvalidDoubleForMalformedNumbers) {
  // These texts have the right shape, but a number in them cannot be read, and that throws instead
  // of giving an empty optional. One bad number is enough, even after a good unit as in "1h
  // 1..5s".
  for (const char* input : {"1.2.3h", ". m", "1h 1..5s", "1.2.3h 4s"}) {
    SCOPED_TRACE(input);
    try {
      (void)parseNaturalDuration(input);
      // Without this line a call that returns normally would let the test pass.
      ADD_FAILURE() << "no failure";
    } catch (const FormatException& error) {
      EXPECT_STREQ(error.what(), "Invalid double");
    }
  }
}

TEST(DurationTextErrors, InvalidDoublePassesToTheCaller) {
  // An empty optional is therefore not the only failure a caller of these two functions has to
  // handle.
  EXPECT_THROW((void)durationFromJson(Json("1.2.3h")), FormatException);
  EXPECT_THROW((void)parseDurationText("1.2.3h"), FormatException);
}

// ---- The written form ---------------------------------------------------------------------

TEST(FormatDuration, WritesHoursThenTwoDigitMinutesAndSecondsThenSixDigits) {
  // Hours are neither padded nor turned into days, and a single sign stands in front of the whole
  // text. The magnitude of the most negative value is one microsecond above the largest positive
  // one, hence the endings 8 and 7, so it cannot be negated within 64 bits.
  const std::pair<Duration, const char*> cases[] = {
      {minutes(90), "1:30:00.000000"},
      {Duration(0), "0:00:00.000000"},
      {hours(25), "25:00:00.000000"},
      {seconds(-90), "-0:01:30.000000"},
      {microseconds(1), "0:00:00.000001"},
      {Duration(std::numeric_limits<std::int64_t>::min()), "-2562047788:00:54.775808"},
      {Duration(std::numeric_limits<std::int64_t>::max()), "2562047788:00:54.775807"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(formatDuration(value), text);
  }
}

TEST(FormatDuration, ReadsBackExactlyThroughTheJsonReader) {
  // The six digits are written even for whole seconds, and this keeps the reader on its exact
  // path. Read as free text, 24 hours and 1 microsecond would be capped to 24 hours and -5 seconds
  // would give nothing.
  const Duration values[] = {
      seconds(-5),
      seconds(100000),
      Duration(0),
      microseconds(-1),
      hours(24) + microseconds(1),
      Duration(std::numeric_limits<std::int64_t>::max()),
      Duration(std::numeric_limits<std::int64_t>::min()),
  };
  for (const Duration value : values) {
    const std::string text = formatDuration(value);
    SCOPED_TRACE(text);
    EXPECT_EQ(durationFromJson(Json(text)), value);
  }
}

// ---- parseIsoDuration ---------------------------------------------------------------------

TEST(ParseIsoDuration, FindsTheFirstDesignatorAnywhereInTheText) {
  // Text around the match is ignored, and so is a second match: "PT1H PT2H" gives 1 hour, not 3.
  EXPECT_EQ(parseIsoDuration("xxPT2H5Syy"), hours(2) + seconds(5));
  EXPECT_EQ(parseIsoDuration("PT30M"), minutes(30));
  EXPECT_EQ(parseIsoDuration("PT1H PT2H"), hours(1));
}

// The message repeats the input, so it can be matched to its source. For the same "P1D"
// durationFromJson gives an empty optional and does not pass this exception on.
TEST(ParseIsoDuration, FailsWithTheTextWhenThereIsNoDesignator) {
  try {
    (void)parseIsoDuration("P1D");
    ADD_FAILURE() << "no failure";
  } catch (const FormatException& error) {
    EXPECT_STREQ(error.what(), "Invalid ISO 8601 duration: P1D");
  }
  // The designator is case-sensitive, unlike the units of free text.
  EXPECT_THROW((void)parseIsoDuration("pt1h"), FormatException);
  EXPECT_THROW((void)parseIsoDuration("PT9999999999999H"), FormatException);
}

// ---- Long input ---------------------------------------------------------------------------

TEST(DurationTexts, RefuseAHundredKilobytesOfPastedText) {
  const std::string digits = std::string(100'000, '1') + "h";
  // Trailing spaces are allowed in a short text, and ISO text may have other characters after it,
  // so these two inputs are refused for their length and not for their shape.
  const std::string padded = "1h" + std::string(100'000, ' ');
  const std::string iso = "PT1H" + std::string(100'000, 'x');
  for (const std::string* text : {&digits, &padded, &iso}) {
    EXPECT_EQ(parseNaturalDuration(*text), std::nullopt);
    EXPECT_EQ(parseDurationText(*text), std::nullopt);
    EXPECT_EQ(durationFromJson(Json(*text)), std::nullopt);
    // parseIsoDuration returns a plain Duration and has no empty result, so it reports the excess
    // length by throwing.
    EXPECT_THROW((void)parseIsoDuration(*text), FormatException);
  }
}

TEST(DurationTexts, AcceptTextsUpToTheLengthLimit) {
  // Two characters go to "1h", so the text is exactly as long as the limit, which is itself still
  // allowed.
  const std::string text = "1h" + std::string(kMaxDurationTextLength - 2, ' ');
  EXPECT_EQ(parseDurationText(text), hours(1));
}

// ---- isIntegerText ------------------------------------------------------------------------

TEST(IsIntegerText, AcceptsSurroundingSpaceAndOneSign) {
  // A true result also means that the number is in range: the twenty nines below are all digits
  // but exceed 64 bits. "4.0" is refused although its value is whole.
  EXPECT_TRUE(isIntegerText("42"));
  EXPECT_TRUE(isIntegerText(" +7 "));
  EXPECT_TRUE(isIntegerText("-7"));
  EXPECT_FALSE(isIntegerText("4.0"));
  EXPECT_FALSE(isIntegerText(""));
  EXPECT_FALSE(isIntegerText("--7"));
  EXPECT_FALSE(isIntegerText("99999999999999999999"));
}

}  // namespace
}  // namespace qm::model
