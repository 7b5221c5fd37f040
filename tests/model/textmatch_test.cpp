/*
 * Checks the text helpers for search and sorting: matching all words of a query, lowering case,
 * trimming, and ordering strings by UTF-16 units. The inputs are UTF-8 and reach past ASCII on
 * purpose, including broken byte sequences, which have to pass through without an error. The tests
 * are tables of input and expected result, so a new case is one more row. The sorting test at the
 * end depends on the order checked just before it.
 */
#include "model/textmatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace qm::model {
namespace {

using ::testing::ElementsAre;

struct WordsCase {
  // Also used as the suffix of the test name, so it has to be unique and made of letters and
  // digits.
  const char* name;
  const char* text;
  const char* query;
  bool expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const WordsCase& c, std::ostream* out) {
  *out << c.name;
}

class ContainsAllWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(ContainsAllWordsTest, Matches) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(containsAllWords(c.text, c.query), c.expected) << c.text << " / " << c.query;
}

// A query is cut at each single blank, and every piece must occur somewhere in the text, even
// inside a longer word. Two blanks in a row yield an empty piece, which occurs in any text. A tab
// does not cut, so "buy\tmilk" stays one word and is not found in "buy milk". The literals with
// \xff are split because a following b would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsAllWordsTest,
    ::testing::Values(WordsCase{"WordsInAnyOrder", "Milk, then buy bread", "buy milk", true},
                      WordsCase{"EveryWordIsNeeded", "buy bread", "buy milk", false},
                      WordsCase{"CaseOfTheTextIgnored", "BUY MILK", "buy milk", true},
                      WordsCase{"CaseOfTheQueryIgnored", "buy milk", "BUY Milk", true},
                      WordsCase{"WordsArePiecesOfWords", "homework", "work home", true},
                      WordsCase{"EmptyQueryMatchesAll", "anything", "", true},
                      WordsCase{"BlanksOnlyMatchAll", "anything", "   ", true},
                      WordsCase{"DoubleBlankMakesAnEmptyWord", "buy milk", "buy  milk", true},
                      WordsCase{"OnlySingleBlanksSeparate", "buy milk", "buy\tmilk", false},
                      WordsCase{"EmptyTextMatchesOnlyEmptyWords", "", "a", false},
                      WordsCase{"ChineseWords", "去超市买牛奶", "牛奶 买", true},
                      WordsCase{"ChineseWordMissing", "去超市买牛奶", "牛奶 面包", false},
                      WordsCase{"FullWidthLetters", "ＭＩＬＫ茶", "ｍｉｌｋ", true},
                      WordsCase{"LatinOneLetters", "ÄPFEL KAUFEN", "äpfel", true},
                      WordsCase{"CyrillicLetters", "КУПИТЬ МОЛОКО", "молоко", true},
                      WordsCase{"GreekWithTonos", "ΓΆΛΑ", "γάλα", true},
                      WordsCase{"MalformedBytesMatchThemselves",
                                "a\xff"
                                "b",
                                "\xff", true},
                      WordsCase{"MalformedBytesAreNoLetters",
                                "a\xff"
                                "b",
                                "\xfe", false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(LowerCaseTextTest, LowersEachLetterAndKeepsTheRest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, World 123", "hello, world 123"},
      {"ÀÉÎÕÜ×Þ", "àéîõü×þ"},  // × has no case
      {"ĀĹŊŽ", "āĺŋž"},        // the even and the odd runs of Latin Extended-A
      {"İŸıß", "iÿıß"},        // dotted I, Y with diaeresis; dotless i and sharp s stay
      {"ЁЯ", "ёя"},
      {"ΑΩΆΏ", "αωάώ"},
      {"Ｑｕｉｌｌ", "ｑｕｉｌｌ"},
      {"中文不变", "中文不变"},
      {"😀A", "😀a"},
      {"x\xc3", "x\xc3"},  // a sequence cut short stays as it is
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(lowerCaseText(input), expected) << input;
  }
}

// The set is wider than ASCII and includes U+FEFF, which Unicode itself does not class as white
// space. Blanks between words stay, and text made of blanks alone becomes empty.
TEST(TrimWhiteSpaceTest, RemovesUnicodeWhiteSpaceAtBothEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  buy milk  ", "buy milk"},
      {"\t\n\r x \v\f", "x"},
      {"\u3000买牛奶\u00a0", "买牛奶"},
      {"\ufeff\u2003a b\u202f", "a b"},
      {"   ", ""},
      {"", ""},
      {"inner  space", "inner  space"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(trimWhiteSpace(input), expected) << input;
  }
}

TEST(LessByUtf16UnitsTest, OrdersLikeUtf16CodeUnits) {
  EXPECT_TRUE(lessByUtf16Units("B", "a"));  // case-sensitive: capitals first
  EXPECT_FALSE(lessByUtf16Units("a", "B"));
  EXPECT_TRUE(lessByUtf16Units("a", "ab"));
  EXPECT_FALSE(lessByUtf16Units("ab", "a"));
  // Equal strings must give false, as sorting with this function needs a strict order.
  EXPECT_FALSE(lessByUtf16Units("a", "a"));
  EXPECT_TRUE(lessByUtf16Units("z", "学"));
  // A character beyond U+FFFF starts with a surrogate (D800 to DBFF), so it sorts before the
  // full-width forms although its code point is larger.
  EXPECT_TRUE(lessByUtf16Units("😀", "～"));
  EXPECT_FALSE(lessByUtf16Units("～", "😀"));
  // Both characters start with the surrogate D83D, so the second unit decides: DE00 comes before
  // DE01.
  EXPECT_TRUE(lessByUtf16Units("😀", "😁"));
}

// Only exact repeats are dropped: "work" appears once, but "Home" and "home" both stay. The first
// units run 0048, 0068, 0077, 5B66, D83D, FF5E, which explains why the emoji comes before the
// full-width tilde.
TEST(SortedDistinctTest, SortsAndDropsRepeats) {
  EXPECT_THAT(sortedDistinct({"work", "Home", "学习", "home", "work", "😀", "～"}),
              ElementsAre("Home", "home", "work", "学习", "😀", "～"));
  EXPECT_THAT(sortedDistinct({}), ElementsAre());
}

}  // namespace
}  // namespace qm::model
