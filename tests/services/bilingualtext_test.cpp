/*
 * Checks how a label and its items are joined with Chinese or Western punctuation. Two decisions
 * are made apart from each other: the last character of the label chooses the colon, and the share
 * of CJK characters in all items together chooses the comma. A mixed result such as a full-width
 * colon with Western commas is therefore correct. The helper functions behind both decisions are
 * also tested alone, with truncated and malformed UTF-8.
 */
#include "services/bilingualtext.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qm::services {
namespace {

struct LabelCase {
  const char* what;
  std::string label;
  std::vector<std::string> items;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the short description instead of
// the raw bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* out) {
  *out << c.what;
}

class LabelWithItemsTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelWithItemsTest, JoinsWithThePunctuationOfTheLanguage) {
  const auto& c = GetParam();
  EXPECT_EQ(labelWithItems(c.label, c.items), c.expected) << c.what;
}

// The share must be strictly above 30 %: "a", "b", "中" has one CJK character in three, about 33 %,
// and gets full-width commas, while "abcdefg", "中文字" has three in ten and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelWithItemsTest,
    ::testing::Values(
        LabelCase{"Chinese label and items", "早餐", {"面包", "牛奶"}, "早餐：面包，牛奶"},
        LabelCase{
            "English label and items", "Breakfast", {"bread", "milk"}, "Breakfast: bread, milk"},
        LabelCase{"digits do not count, so nothing is left to be Chinese",
                  "早餐",
                  {"2", "3"},
                  "早餐：2, 3"},
        LabelCase{"an English label ending in a Chinese character",
                  "Lunch 午",
                  {"rice"},
                  "Lunch 午：rice"},
        LabelCase{"no items gives the label alone", "早餐", {}, "早餐"},
        LabelCase{"an ideograph above U+FFFF ends the label",
                  "Dinner \xF0\xA0\x80\x80",
                  {"\xF0\xA0\x80\x80"},
                  "Dinner \xF0\xA0\x80\x80：\xF0\xA0\x80\x80"},
        LabelCase{"kana items are CJK", "Menu", {"すし", "そば"}, "Menu: すし，そば"},
        LabelCase{"a third of CJK is above 30 %", "List", {"a", "b", "中"}, "List: a，b，中"},
        LabelCase{
            "exactly 30 % is not above it", "List", {"abcdefg", "中文字"}, "List: abcdefg, 中文字"},
        LabelCase{"a full-width comma is not in the ranges", "Items，", {"x"}, "Items，: x"}),
    [](const ::testing::TestParamInfo<LabelCase>& param) {
      // Test names may hold only letters, digits and underscores, so the index is used and not the
      // description with its spaces.
      return "case" + std::to_string(param.index);
    });

TEST(BilingualTextTest, EndsWithCjkLooksAtTheWholeLastCodePoint) {
  EXPECT_FALSE(endsWithCjk(""));
  EXPECT_FALSE(endsWithCjk("abc"));
  EXPECT_TRUE(endsWithCjk("abc中"));
  EXPECT_TRUE(endsWithCjk("한"));                 // Hangul syllable
  EXPECT_TRUE(endsWithCjk("\xF0\xAC\xBA\xAF"));   // U+2CEAF, last of the range
  EXPECT_FALSE(endsWithCjk("\xF0\xAC\xBA\xB0"));  // U+2CEB0, just past it
  EXPECT_FALSE(endsWithCjk("中a"));
  // A cut-off sequence at the end is not a CJK character.
  EXPECT_FALSE(endsWithCjk("中\xE4\xB8"));
}

// ASCII digits leave both sides of the share: "123中" counts as one of one. Full-width digits and
// malformed bytes stay in the total, so three of them before "中" give one in four, 25 %, which is
// too little.
TEST(BilingualTextTest, IsMostlyCjkSkipsOnlyAsciiDigits) {
  EXPECT_FALSE(isMostlyCjk({}));
  EXPECT_FALSE(isMostlyCjk({"123", "45"}));
  EXPECT_TRUE(isMostlyCjk({"123中"}));
  // A full-width digit is counted like any other non-CJK character.
  EXPECT_FALSE(isMostlyCjk({"１２３中"}));
  // Malformed bytes count as one character each, and the walk still ends.
  EXPECT_FALSE(isMostlyCjk({"\xFF\xFE\x80中"}));
}

}  // namespace
}  // namespace qm::services
