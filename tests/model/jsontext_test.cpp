/*
 * Holds compactText and JsonObjectText to the output of the JSON library's own serializer, byte
 * for byte and failure for failure. Expected texts are mostly taken from dump() at run time
 * instead of being written out. Named values come first, then malformed UTF-8, objects built key
 * by key, and finally thousands of generated byte strings.
 */
#include "model/jsontext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qm::model {
namespace {

struct TextCase {
  const char* name;
  Json value;
  friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class CompactTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CompactTextTest, IsTheSerializersTextToTheByte) {
  EXPECT_EQ(compactText(GetParam().value), GetParam().value.dump());
}

std::string allControlCharacters() {
  std::string text;
  // Gives the 31 control characters from 1 to 0x1f, and 0x7f is added after them as a control
  // character that JSON does not require to be escaped.
  for (char c = 1; c < 0x20; ++c) {
    text += c;
  }
  return text + "\x7f";
}

Json nested() {
  Json value = Json::parse(R"({"desc":["plan 1 a","b"],"index":1,"trigger":[{"pattern":"DateRP",
      "every":"农历11-7"}],"match":null,"tag":["t1"],"style":{"color":"#ff0000"},"off":false,
      "assign":{"to":[],"weight":0.5},"comment":"","empty":{},"list":[[],[{}]]})");
  return value;
}

// Several values sit at an edge of number writing: the smallest integer has no positive
// counterpart in 64 bits, the largest unsigned one does not fit a signed type, -0.0 keeps its
// sign, and NaN, which JSON cannot express, is written as null by the library.
INSTANTIATE_TEST_SUITE_P(
    Values, CompactTextTest,
    ::testing::Values(TextCase{"Null", Json()}, TextCase{"True", Json(true)},
                      TextCase{"False", Json(false)}, TextCase{"Zero", Json(0)},
                      TextCase{"SmallestInteger", Json(std::numeric_limits<std::int64_t>::min())},
                      TextCase{"LargestUnsigned", Json(std::numeric_limits<std::uint64_t>::max())},
                      TextCase{"Floats", Json::array({1.0, 0.1, -0.0, 1e300, 2.5e-8,
                                                      std::numeric_limits<double>::quiet_NaN()})},
                      TextCase{"Escapes", Json("quote \" backslash \\ slash / tab\t")},
                      TextCase{"ControlCharacters", Json(allControlCharacters())},
                      TextCase{"Unicode", Json("冬至 é 😀 \xEF\xBF\xBF")},
                      TextCase{"EmptyContainers", Json::array({Json::object(), Json::array(), ""})},
                      TextCase{"KeysAreEscapedAndKeepTheirOrder",
                               Json::parse(R"({"z":1,"a\n":2,"中":[3]})")},
                      TextCase{"Nested", nested()}),
    [](const ::testing::TestParamInfo<TextCase>& testCase) {
      return std::string(testCase.param.name);
    });

TEST(CompactText, TextThatIsNotUtf8FailsAsTheSerializerFails) {
  // Each text breaks UTF-8 in a different way, so a check that only looks for stray lead bytes
  // would not pass.
  const std::vector<std::string> broken = {
      "\xff",              // no lead byte
      "a\xc3",             // cut short
      "\xc0\xaf",          // overlong
      "\xed\xa0\x80",      // surrogate
      "\xf4\x90\x80\x80",  // beyond U+10FFFF
  };
  for (const std::string& text : broken) {
    EXPECT_THROW(compactText(Json(text)), Json::type_error) << text.size();
    // The same bytes are tried deep inside containers and then as a key, since both must be
    // checked like a top-level text.
    EXPECT_THROW(compactText(Json::object({{"k", Json::array({text})}})), Json::type_error);
    EXPECT_THROW(compactText(Json::object({{text, 1}})), Json::type_error);
  }
}

TEST(JsonObjectText, IsTheTextOfTheObjectBuiltKeyByKey) {
  const Json values[] = {Json(), Json("a\"b"), nested(), Json::array({1, "冬至"}), Json(2.5)};
  // Built with 4 but given five members, so the result must be whole beyond that number.
  JsonObjectText text(4);
  Json object = Json::object();
  // The keys have to stay distinct, because `object[key]` would replace an earlier value while the
  // comparison expects one member per add(). One key needs escaping and one is empty.
  const char* keys[] = {"z", "a\n", "中", "", "k"};
  for (std::size_t i = 0; i < 5; ++i) {
    text.add(keys[i], values[i]);
    object[keys[i]] = values[i];
  }
  EXPECT_EQ(text.build(), object.dump());
  EXPECT_EQ(JsonObjectText().build(), "{}");
  EXPECT_THROW(JsonObjectText().add("k", Json("\xff")), Json::type_error);
  EXPECT_THROW(JsonObjectText().add("\xff", Json(1)), Json::type_error);
}

// Short texts drawn from bytes that make and break UTF-8 sequences: the writer agrees with the
// serializer on every one, by text or by failing.
TEST(CompactText, AgreesWithTheSerializerOnMixedBytes) {
  // The bytes lie at the edges of the UTF-8 ranges. After 0xed, for example, 0x9f continues a
  // valid sequence while 0xa0 would begin a surrogate.
  const unsigned char pieces[] = {'a',  '"',  '\\', 0x01, 0x7f, 0x80, 0x9f, 0xa0, 0xbf,
                                  0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  // A fixed seed makes every run test the same texts, so a reported round number can be
  // reproduced.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = 0; i < 1 + round % 5; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The unsigned arithmetic wraps by definition, and the upper bits are used because the low
      // bits of such a generator repeat after short periods. The elements are single bytes, so
      // sizeof is their count, 18.
      text += static_cast<char>(pieces[(seed >> 16) % sizeof(pieces)]);
    }
    const Json value(text);
    std::string expected;
    // The serializer's outcome is recorded first; compactText must then throw or return in the
    // same way.
    bool fails = false;
    try {
      expected = value.dump();
    } catch (const Json::type_error&) {
      fails = true;
    }
    if (fails) {
      EXPECT_THROW(compactText(value), Json::type_error) << round;
    } else {
      EXPECT_EQ(compactText(value), expected) << round;
    }
  }
}

}  // namespace
}  // namespace qm::model
