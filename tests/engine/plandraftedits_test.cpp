/*
 * Checks the small pure functions that turn one editor action into a new value for a plan draft.
 * Counts, tags and condition lists each take the old value and return the changed one. The last
 * two tests cover the text of a time of day, first written from a clock or a word and then read
 * back as a clock.
 */
#include "engine/plandraftedits.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/datefunctions.h"
#include "model/datetime.h"

namespace qm::engine {
namespace {

using Tags = std::vector<std::string>;

// None counts as 0, so one step down from it gives -1. At either end of the int64 range the value
// stays put instead of overflowing.
TEST(PlanDraftEdits, CountsStepFromNoneAndHoldAtTheEnds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(steppedCount(std::nullopt, 1), 1);
  EXPECT_EQ(steppedCount(3, -1), 2);
  EXPECT_EQ(steppedCount(std::nullopt, -1), -1);
  EXPECT_EQ(steppedCount(kMax, 1), kMax);
  EXPECT_EQ(steppedCount(kMin, -1), kMin);
}

TEST(PlanDraftEdits, TagsAreAddedOnceAndRemovedEverywhere) {
  EXPECT_EQ(withTag({"a"}, "b"), (Tags{"a", "b"}));
  EXPECT_EQ(withTag({"a", "b"}, "a"), (Tags{"a", "b"}));
  // Only the exact text counts as already there.
  EXPECT_EQ(withTag({"a"}, "A"), (Tags{"a", "A"}));
  EXPECT_EQ(withoutTag({"a", "b", "a"}, "a"), (Tags{"b"}));
  EXPECT_EQ(withoutTag({"a"}, "a"), Tags{});
}

// Unlike tags, a condition list tells none from empty: taking out the last entry gives none, not
// an empty list. Duplicates of the removed text go together, so two "Wed" entries also end as
// none.
TEST(PlanDraftEdits, ConditionListsStartFromNoneAndGoBackToNoneWhenEmptied) {
  EXPECT_EQ(withCondition(std::nullopt, "Wed"), std::optional<Tags>(Tags{"Wed"}));
  EXPECT_EQ(withCondition(Tags{"Wed"}, "Wed"), std::optional<Tags>(Tags{"Wed"}));
  EXPECT_EQ(withoutCondition(Tags{"Wed", "Wed"}, "Wed"), std::nullopt);
  EXPECT_EQ(withoutCondition(Tags{"Wed", "Fri"}, "Wed"), std::optional<Tags>(Tags{"Fri"}));
  EXPECT_EQ(withoutCondition(std::nullopt, "Wed"), std::nullopt);
}

// Only the time of day is kept, padded to two digits and with seconds. Words are trimmed,
// including the wide space U+3000, and a text with nothing left becomes none.
TEST(PlanDraftEdits, AtTextsOfClocksAndWords) {
  EXPECT_EQ(atOfClock(model::DateTime::local(2026, 3, 1, 7, 5)), "07:05:00");
  EXPECT_EQ(atOfClock(std::nullopt), std::nullopt);
  EXPECT_EQ(atOfWord(std::string(" sunset+30m ")), "sunset+30m");
  EXPECT_EQ(atOfWord(std::string("\u3000 ")), std::nullopt);
  EXPECT_EQ(atOfWord(std::nullopt), std::nullopt);
}

// Seconds may be left out and the hour may have one digit, so "7:05:09" reads as 07:05:09. Words,
// offsets and none give no clock.
TEST(PlanDraftEdits, OnlyAClockTextReadsAsAClockTime) {
  struct Case {
    std::optional<std::string> at;
    std::optional<std::string> clock;
  };
  const Case cases[] = {{"08:30", "08:30:00"},       {"7:05:09", "07:05:09"},
                        {"00:00", "00:00:00"},       {"sunset", std::nullopt},
                        {"once", std::nullopt},      {"dawn+30m", std::nullopt},
                        {"after_gym", std::nullopt}, {std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<model::DateTime> clock = clockOfAt(c.at);
    // Comparing the formatted time leaves out the date part of the DateTime, which the text does
    // not fix.
    EXPECT_EQ(clock ? std::optional<std::string>(model::formatHms(*clock)) : std::nullopt, c.clock)
        << c.at.value_or("none");
  }
}

}  // namespace
}  // namespace qm::engine
