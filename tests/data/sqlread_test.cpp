/*
 * Checks how a single stored value is turned into the C++ type a row field wants, and when the
 * conversion is refused. A table of integer cases runs through one parameterized body; single
 * tests cover truth values, texts, bytes and reals. Each case views an SqlValue and hands the
 * reader a column name, which the RowReadError must carry in its message.
 */
#include "data/sqlread.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/errors.h"

namespace qm::data {
namespace {

struct IntegerCase {
  const char* name;
  SqlValue stored;
  std::optional<std::int64_t> expected;  // none: the read fails
  // GoogleTest finds this through argument-dependent lookup and prints a failing case by its name
  // instead of its raw bytes.
  friend void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.name; }
};

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsOrRefuses) {
  const IntegerCase& c = GetParam();
  const SqlValueView view = SqlValueView::of(c.stored);
  if (c.expected) {
    EXPECT_EQ(readInteger(view, "col"), *c.expected);
  } else {
    EXPECT_THROW(readInteger(view, "col"), RowReadError);
  }
}

// -9223372036854775808 is the smallest 64-bit value and is read; 9223372036854775808 is one above
// the largest and is refused. 9.3e18 is refused too, as the largest is about 9.22e18. The lambda
// turns each name into a test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    WholeNumbers, ReadIntegerTest,
    ::testing::Values(
        IntegerCase{"anIntegerAsItIs", SqlValue(std::int64_t{-42}), -42},
        IntegerCase{"aRealTruncatedTowardZero", SqlValue(-2.9), -2},
        IntegerCase{"aDecimalText", SqlValue("123"), 123},
        IntegerCase{"aSignedText", SqlValue("-9223372036854775808"),
                    std::numeric_limits<std::int64_t>::min()},
        IntegerCase{"aTextBeyond64Bits", SqlValue("9223372036854775808"), std::nullopt},
        IntegerCase{"aTextThatIsNoInteger", SqlValue("12a"), std::nullopt},
        IntegerCase{"anEmptyText", SqlValue(""), std::nullopt},
        IntegerCase{"aTextWithBlanks", SqlValue(" 1"), std::nullopt},
        IntegerCase{"aRealBeyond64Bits", SqlValue(9.3e18), std::nullopt},
        IntegerCase{"aNaN", SqlValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        IntegerCase{"NULL", SqlValue(), std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// NULL is neither true nor false: the plain reader refuses it, and the optional one gives none.
TEST(ReadValues, TruthValuesAreFalseOnlyForZero) {
  EXPECT_FALSE(readBool(SqlValueView::of(SqlValue(std::int64_t{0})), "c"));
  EXPECT_TRUE(readBool(SqlValueView::of(SqlValue(std::int64_t{1})), "c"));
  EXPECT_TRUE(readBool(SqlValueView::of(SqlValue(std::int64_t{2})), "c"));
  EXPECT_TRUE(readBool(SqlValueView::of(SqlValue(-1.5)), "c"));
  EXPECT_THROW(readBool(SqlValueView::of(SqlValue()), "c"), RowReadError);
  EXPECT_EQ(readOptionalBool(SqlValueView::of(SqlValue()), "c"), std::nullopt);
}

TEST(ReadValues, TextsAndBytesConvertIntoEachOther) {
  EXPECT_EQ(readText(SqlValueView::of(SqlValue(std::int64_t{7})), "c"), "7");
  EXPECT_EQ(readText(SqlValueView::of(SqlValue(SqlValue::Blob{'h', 'i'})), "c"), "hi");
  EXPECT_EQ(readBytes(SqlValueView::of(SqlValue("hi")), "c"),
            (std::vector<std::uint8_t>{'h', 'i'}));
  EXPECT_EQ(readReal(SqlValueView::of(SqlValue(std::int64_t{3})), "c"), 3.0);
  EXPECT_EQ(readReal(SqlValueView::of(SqlValue("2.5")), "c"), 2.5);
  EXPECT_THROW(readReal(SqlValueView::of(SqlValue("x")), "c"), RowReadError);
}

TEST(ReadValues, TheErrorNamesTheColumn) {
  try {
    readInteger(SqlValueView::of(SqlValue()), "plan_infos.seq");
    FAIL();
  } catch (const RowReadError& error) {
    EXPECT_NE(std::string(error.what()).find("plan_infos.seq"), std::string::npos);
  }
}

}  // namespace
}  // namespace qm::data
