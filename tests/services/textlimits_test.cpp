#include "services/textlimits.h"

#include <gtest/gtest.h>

#include <string>

#include "services/applocalizations.h"

namespace qm::services {
namespace {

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
  EXPECT_EQ(characterCount("a字😀"), 3U);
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
