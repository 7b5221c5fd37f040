/*
 * Pins a text limit that is counted in characters rather than bytes: which texts are overlong, how
 * one is cut to fit, which JSON key is reported and how the messages read in English and Chinese.
 * Most inputs are built from kMaxTextChars, at the bound or just past it, so byte counting or an
 * off-by-one comparison fails a case.
 */
#include "services/textlimits.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "services/applocalizations.h"

namespace qm::services {
namespace {

// The fill constructor of std::string repeats a single char, so characters of several bytes are
// repeated here as whole strings.
std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

TEST(TextLimits, TheBoundCountsCharactersNotBytes) {
  struct Case {
    const char* what;
    std::string text;
    bool overlong;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"exactly the bound in ASCII", std::string(kMaxTextChars, 'a'), false},
      {"one past the bound in ASCII", std::string(kMaxTextChars + 1, 'a'), true},
      {"the bound in three-byte characters", repeated("字", kMaxTextChars), false},
      {"one past in three-byte characters", repeated("字", kMaxTextChars + 1), true},
      {"the bound in four-byte characters", repeated("😀", kMaxTextChars), false},
      {"one past in four-byte characters", repeated("😀", kMaxTextChars + 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isOverlongText(c.text), c.overlong) << c.what;
  }
  // These characters take 1 + 3 + 4 = 8 bytes but count as 3.
  EXPECT_EQ(characterCount("a字😀"), 3U);
}

// In the mixed case the leading "a" uses up one place, so kMaxTextChars - 1 of the three-byte
// characters remain.
TEST(TextLimits, AFittedTextKeepsItsFirstCharactersUpToTheBound) {
  struct Case {
    const char* what;
    std::string text;
    std::string fitted;
  };
  const Case cases[] = {
      {"short", "Clone - a", "Clone - a"},
      {"exactly the bound", std::string(kMaxTextChars, 'a'), std::string(kMaxTextChars, 'a')},
      {"past the bound in ASCII", std::string(kMaxTextChars + 8, 'a'),
       std::string(kMaxTextChars, 'a')},
      // Cut between characters, never inside one.
      {"past in three-byte characters", "a" + repeated("字", kMaxTextChars),
       "a" + repeated("字", kMaxTextChars - 1)},
      {"past in four-byte characters", repeated("😀", kMaxTextChars + 1),
       repeated("😀", kMaxTextChars)},
  };
  for (const Case& c : cases) {
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
    EXPECT_TRUE(fitTextBound(c.text) == c.fitted) << c.what;
  }
}

TEST(TextLimits, TheFirstOverlongJsonTextIsNamedByItsKey) {
  const std::string past(kMaxTextChars + 1, 'x');
  // Two members are too long. "comment" sorts before "desc", so the expected answer relies on
  // document order, and the text inside the array is named by the array's key.
  const model::Json value = model::Json::parse(R"({"desc":["short",")" + past +
                                               R"("],"comment":")" + past + R"(","n":1})");
  EXPECT_EQ(firstOverlongJsonText(value, "json"), "desc");
  // A bare string has no key, so the name passed in is returned.
  EXPECT_EQ(firstOverlongJsonText(model::Json(past), "content"), "content");
  EXPECT_EQ(firstOverlongJsonText(model::Json::parse(R"({"a":["b",{"c":"d"}]})"), "json"),
            std::nullopt);
}

TEST(TextLimits, TheMessageNamesTheFieldInEitherLanguage) {
  EXPECT_EQ(overlongTextMessage(lookupAppLocalizations("en"), "desc"),
            "\"desc\" is longer than 100,000 characters");
  EXPECT_EQ(overlongTextMessage(lookupAppLocalizations("zh"), "描述"), "“描述”超过 100,000 个字符");
  EXPECT_EQ(overlongEntryMessage(lookupAppLocalizations("en")),
            "A text can hold at most 100,000 characters; this input was not inserted");
  EXPECT_EQ(overlongEntryMessage(lookupAppLocalizations("zh")),
            "一段文本最多 100,000 个字符，本次输入未插入");
}

}  // namespace
}  // namespace qm::services
