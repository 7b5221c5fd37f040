#include "model/jsondepth.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/deepjson.h"

namespace qm::model {
namespace {

TEST(JsonNestsDeeperThan, CountsArraysAndObjectsOutsideStrings) {
  const struct {
    std::string text;
    std::size_t depth;  // the deepest nesting of the text
  } cases[] = {
      {"", 0},
      {"17", 0},
      {"[]", 1},
      {R"({"a":[1,{"b":[]}],"c":{}})", 4},
      {R"(["[[[", "{{{"])", 1},
      {R"(["\"[[[", "\\", ["x"]])", 2},
      {R"(["\u005b[["])", 1},
      {"]]]][]", 1},               // closers beyond the openers do not lower the count
      {"[\"unterminated [[[", 1},  // nor does a string left open raise it
      {test::nestedArrays(64), 64},
      {test::objectWithNestedArrays(), 65582},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(jsonNestsDeeperThan(c.text, c.depth)) << c.text.substr(0, 40);
    if (c.depth > 0) {
      EXPECT_TRUE(jsonNestsDeeperThan(c.text, c.depth - 1)) << c.text.substr(0, 40);
    }
  }
}

TEST(JsonNestsDeeperThan, TheDefaultLimitIsSixtyFourLevels) {
  EXPECT_FALSE(jsonNestsDeeperThan(test::nestedArrays(kMaxJsonDepth)));
  EXPECT_TRUE(jsonNestsDeeperThan(test::nestedArrays(kMaxJsonDepth + 1)));
  // A backslash at the very end of the text ends the string with it.
  EXPECT_FALSE(jsonNestsDeeperThan("[\"\\"));
}

}  // namespace
}  // namespace qm::model
