/*
 * Checks that a count is written in decimal with a comma between groups of three digits.
 */
#include "model/decimaltext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

namespace qm::model {
namespace {

TEST(FormatGroupedCount, GroupsThousandsByCommas) {
  struct Case {
    std::size_t count;
    std::string text;
  };
  // 999 and 1,000 sit on either side of the first comma. The last case assumes that std::size_t
  // has 64 bits.
  const Case cases[] = {
      {0, "0"},
      {5, "5"},
      {999, "999"},
      {1'000, "1,000"},
      {2'000, "2,000"},
      {10'000, "10,000"},
      {670'000, "670,000"},
      {1'234'567, "1,234,567"},
      {std::numeric_limits<std::size_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatGroupedCount(c.count), c.text);
  }
}

}  // namespace
}  // namespace qm::model
