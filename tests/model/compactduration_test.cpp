/*
 * Checks the short duration text, one named case per rule about which units are shown, how
 * fractions are cut and when a minus sign appears.
 */
#include "model/compactduration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <ostream>
#include <string>

namespace qm::model {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

struct CompactCase {
  const char* name;
  Duration value;
  const char* text;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const CompactCase& c, std::ostream* out) {
  *out << c.name;
}

class CompactDuration : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactDuration, ReadsAsTheListsShowIt) {
  EXPECT_EQ(formatDurationCompact(GetParam().value), GetParam().text);
}

// The sign is decided on whole milliseconds: -500 microseconds cuts to 0 and gives "0s", while -1
// millisecond is negative and gives "-0s", although its seconds are zero. The most negative value
// is 2562047788 hours, 0 minutes and 54 seconds below zero, so its seconds are hidden by the same
// rule as in "2h" for 2 hours and 9 seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompactDuration,
    ::testing::Values(
        CompactCase{"Zero", Duration::zero(), "0s"}, CompactCase{"SecondsOnly", seconds(45), "45s"},
        CompactCase{"WholeMinutes", minutes(25), "25min"},
        CompactCase{"MinutesAndSeconds", minutes(1) + seconds(30), "1m30s"},
        CompactCase{"WholeHours", hours(2), "2h"},
        CompactCase{"HoursHideSecondsWithoutMinutes", hours(2) + seconds(9), "2h"},
        CompactCase{"HoursAndMinutes", hours(1) + minutes(5), "1h5m"},
        CompactCase{"HoursMinutesAndSeconds", hours(1) + minutes(10) + seconds(5), "1h10m5s"},
        CompactCase{"ManyHours", hours(30), "30h"},
        CompactCase{"PartsOfASecondAreDropped", milliseconds(1999), "1s"},
        CompactCase{"Negative", -(minutes(1) + seconds(30)), "-1m30s"},
        CompactCase{"NegativeHours", -hours(3), "-3h"},
        CompactCase{"LessThanAMillisecondBelowZeroIsNotNegative", microseconds(-500), "0s"},
        CompactCase{"AWholeMillisecondBelowZeroIs", milliseconds(-1), "-0s"},
        CompactCase{"TheMostNegativeValue", Duration(std::numeric_limits<std::int64_t>::min()),
                    "-2562047788h"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace qm::model
