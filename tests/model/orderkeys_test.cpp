/*
 * Checks generated order keys: evenly spaced numbers, each moved by a small even jitter. Most
 * tests pass their own seeded generator to get repeatable keys, and remove the nominal position to
 * look at the jitter alone.
 */
#include "model/orderkeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>

namespace qm::model {
namespace {

constexpr std::int64_t kTwo30 = std::int64_t{1} << 30;

TEST(GenerateOrderKeys, NoCountGivesNoKeys) {
  std::mt19937_64 random(1);
  EXPECT_TRUE(generateOrderKeys(0, 0, random).empty());
  // A negative count is treated like zero and does not throw.
  EXPECT_TRUE(generateOrderKeys(-3, 0, random).empty());
  EXPECT_TRUE(generateOrderKeys(0).empty());
}

TEST(GenerateOrderKeys, KeysSitOnPowerOfTwoSpacingWithinTheJitter) {
  struct Case {
    std::int64_t count;
    std::int64_t spacing;
  };
  // 2^31 / 1001 is about 2.15 million; the power of two below it is 2^21.
  for (const Case c : {Case{1, kTwo30}, Case{3, kTwo30 / 2}, Case{1000, std::int64_t{1} << 21}}) {
    // The range of 2^31 is split into count + 1 parts and the part rounded down to a power of two.
    // Three keys give 2^31 / 4 = 2^29, so the first key lies within 16 of 2^29.
    SCOPED_TRACE(c.count);
    std::mt19937_64 random(7);
    const auto keys = generateOrderKeys(c.count, 0, random);
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(c.count));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::int64_t jitter = keys[i] - c.spacing * static_cast<std::int64_t>(i + 1);
      EXPECT_LE(jitter, 16);
      EXPECT_GE(jitter, -16);
      EXPECT_EQ(jitter % 2, 0);
      if (i > 0) {
        EXPECT_LT(keys[i - 1], keys[i]);
      }
    }
    // Even the last of 1000 keys, near 1000 * 2^21 = 2,097,152,000, stays below 2^31.
    EXPECT_LT(keys.back(), std::int64_t{1} << 31);
  }
}

TEST(GenerateOrderKeys, JitterCoversAllSeventeenEvenSteps) {
  std::mt19937_64 random(2024);
  std::set<std::int64_t> jitters;
  // A thousand keys give each of the 17 steps about 59 chances, and the fixed seed keeps the
  // outcome the same.
  const auto keys = generateOrderKeys(1000, 0, random);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    jitters.insert(keys[i] - (std::int64_t{1} << 21) * static_cast<std::int64_t>(i + 1));
  }
  EXPECT_EQ(jitters, (std::set<std::int64_t>{-16, -14, -12, -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10,
                                             12, 14, 16}));
}

TEST(GenerateOrderKeys, StartShiftsEveryKeyAndTheSameSeedGivesTheSameRun) {
  std::mt19937_64 a(99);
  // A second generator is needed, since the first call advances the one it uses.
  std::mt19937_64 b(99);
  const auto plain = generateOrderKeys(50, 0, a);
  const auto shifted = generateOrderKeys(50, 5000, b);
  ASSERT_EQ(plain.size(), shifted.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(shifted[i], plain[i] + 5000);
  }
}

TEST(GenerateOrderKeys, AStartTooCloseToTheTopFails) {
  std::mt19937_64 random(1);
  // Only 10 remains above this start, far less than the spacing of two keys, so the sum must be
  // refused instead of wrapping.
  EXPECT_THROW(generateOrderKeys(2, INT64_MAX - 10, random), std::overflow_error);
}

TEST(GenerateOrderKeys, TheSharedGeneratorGivesKeysInTheSameBounds) {
  const auto keys = generateOrderKeys(1);
  ASSERT_EQ(keys.size(), 1U);
  EXPECT_LE(std::abs(keys[0] - kTwo30), 16);
}

}  // namespace
}  // namespace qm::model
